"""A SOAP 1.1 service for the tests, served on 127.0.0.1; with the argument "soap12", the same
service over SOAP 1.2 only (its WSDL has a SOAP 1.2 binding alone).

Prints the port it listens on as its first line, then serves until it is killed or its
standard input closes.
"""

import sys
import threading
from wsgiref.simple_server import WSGIRequestHandler, make_server

from spyne import Application, Integer, ServiceBase, Unicode, rpc
from spyne.protocol.soap import Soap11, Soap12
from spyne.server.wsgi import WsgiApplication

NAMESPACE = "urn:wscliente.test"


class GreetingService(ServiceBase):
    @rpc(Unicode, Unicode, _returns=Unicode)
    def GetGreeting(ctx, name, city):
        return "Hello, %s from %s!" % (name, city)

    @rpc(Integer, Integer, _returns=Integer)
    def Add(ctx, a, b):
        return a + b

    # Twelve parameters, answered in the order they came.
    @rpc(*([Unicode] * 12), _returns=Unicode)
    def Join12(ctx, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12):
        return "-".join([p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12])


class QuietHandler(WSGIRequestHandler):
    def log_message(self, *args):
        pass


def main():
    protocol = Soap12 if sys.argv[1:] == ["soap12"] else Soap11
    application = Application([GreetingService], tns=NAMESPACE,
                              in_protocol=protocol(validator="lxml"), out_protocol=protocol())
    server = make_server("127.0.0.1", 0, WsgiApplication(application), handler_class=QuietHandler)
    print(server.server_port, flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # The test ends the service by closing our standard input (or killing us).
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
