"""An HTTPS service for the tests that requires a client certificate, served on 127.0.0.1.

Arguments: the server's certificate, its key, the authority that client certificates must
come from, and optionally the newest TLS version to speak ("1.2", for the alert that comes in
the handshake rather than after it). Answers every POST with a SOAP envelope naming the client certificate's subject.
Prints the port it listens on as its first line, then serves until its standard input closes.
"""

import ssl
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        subject = dict(pair[0] for pair in self.connection.getpeercert()["subject"])
        body = ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope '
                'xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>'
                '<WhoAmIResponse xmlns="urn:test"><WhoAmIResult>%s</WhoAmIResult>'
                '</WhoAmIResponse></soap:Body></soap:Envelope>' % subject["commonName"])
        data = body.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


def main():
    certificate, key, authority = sys.argv[1:4]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    if sys.argv[4:] == ["1.2"]:
        context.maximum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(certificate, key)
    context.load_verify_locations(authority)
    context.verify_mode = ssl.CERT_REQUIRED
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_port, flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # The test ends the service by closing our standard input (or killing us).
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
