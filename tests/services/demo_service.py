"""A small SOAP 1.1 service to try the program on, served on 127.0.0.1 (scripts/demo-service).

Prints its address as its first line, then serves until Ctrl+C. Besides the SOAP endpoint it
answers GET ?wsdl with its WSDL, and GET / with a description page that shows, for each
operation, the SOAP action and a sample request with the word "string" where each value goes:
what the program's help windows point at on such a page.
"""

import html
import logging
import signal
import sys
from wsgiref.simple_server import WSGIRequestHandler, make_server

from spyne import Application, ComplexModel, Fault, Integer, ServiceBase, Unicode, rpc
from spyne.protocol.soap import Soap11
from spyne.server.wsgi import WsgiApplication

NAMESPACE = "urn:wscliente.demo"


class Person(ComplexModel):
    __namespace__ = NAMESPACE
    Id = Integer
    Name = Unicode
    City = Unicode


PEOPLE = {1: ("Ana", "Oslo"), 2: ("Bruno", "Lisbon"), 3: ("Chen", "Taipei")}


class DemoService(ServiceBase):
    @rpc(Integer, Integer, _returns=Integer)
    def Add(ctx, a, b):
        return a + b

    @rpc(Unicode, _returns=Unicode)
    def Echo(ctx, text):
        return text

    @rpc(Integer, _returns=Person)
    def GetPerson(ctx, id):
        if id not in PEOPLE:
            raise Fault("Client.NoSuchPerson", "There is no person %s: try 1, 2 or 3." % id)
        name, city = PEOPLE[id]
        return Person(Id=id, Name=name, City=city)

    @rpc(Unicode, _returns=Unicode)
    def Fail(ctx, reason):
        raise Fault("Server.DemoFault", reason or "This operation always answers a fault.")


# Each operation's parameters in order, as its sample request lists them.
OPERATIONS = [("Add", ["a", "b"]), ("Echo", ["text"]), ("GetPerson", ["id"]), ("Fail", ["reason"])]


def sample_request(operation, parameters):
    values = "".join("      <%s>string</%s>\n" % (p, p) for p in parameters)
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<soap:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
            'xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            'xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">\n'
            "  <soap:Body>\n"
            '    <%s xmlns="%s">\n%s    </%s>\n'
            "  </soap:Body>\n"
            "</soap:Envelope>" % (operation, NAMESPACE, values, operation))


def description_page(host):
    parts = ["<!DOCTYPE html><html><head><meta charset='utf-8'><title>DemoService</title></head>"
             "<body><h1>DemoService</h1><p>A SOAP 1.1 service to try Ws Cliente on. "
             "Its WSDL: <a href='?wsdl'>?wsdl</a>.</p>"]
    for operation, parameters in OPERATIONS:
        request = ("POST / HTTP/1.1\nHost: %s\nContent-Type: text/xml; charset=utf-8\n"
                   "Content-Length: length\nSOAPAction: \"%s\"\n\n%s"
                   % (host, operation, sample_request(operation, parameters)))
        parts.append("<h2>%s</h2><p>Each word string is where one value goes.</p>"
                     "<pre>%s</pre>" % (operation, html.escape(request)))
    parts.append("</body></html>")
    return "".join(parts).encode("utf-8")


def with_description_page(soap):
    def application(environ, start_response):
        if environ["REQUEST_METHOD"] == "GET" and not environ.get("QUERY_STRING"):
            body = description_page(environ.get("HTTP_HOST", "127.0.0.1"))
            start_response("200 OK", [("Content-Type", "text/html; charset=utf-8"),
                                      ("Content-Length", str(len(body)))])
            return [body]
        return soap(environ, start_response)
    return application


class Handler(WSGIRequestHandler):
    # One line a request on standard error, so that the user sees each press arrive.
    def log_message(self, format, *args):
        sys.stderr.write("demo-service: %s\n" % (format % args))


def main():
    # A fault is an answer here, not an error of the service: no traceback for it.
    logging.getLogger("spyne").setLevel(logging.CRITICAL)
    application = Application([DemoService], tns=NAMESPACE, name="DemoService",
                              in_protocol=Soap11(validator="lxml"), out_protocol=Soap11())
    server = make_server("127.0.0.1", 0, with_description_page(WsgiApplication(application)),
                         handler_class=Handler)
    url = "http://127.0.0.1:%d/" % server.server_port
    print("Demo SOAP 1.1 service at %s (Ctrl+C stops it)" % url)
    print("  WSDL:        %s?wsdl" % url)
    print("  Description: %s in a browser: each operation's SOAP action and sample request" % url)
    print("  Operations:  Add (two integers), Echo (a text), GetPerson (a structure: id 1, 2 or 3),"
          " Fail (answers a SOAP fault)", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        print("\ndemo-service: stopped")


if __name__ == "__main__":
    main()
