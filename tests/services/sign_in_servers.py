#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The servers behind a sign-in, on free ports of 127.0.0.1, for the tests.

Prints one line, "APACHE NTLM NEGOTIATE PROXY" (their ports), and runs until its standard
input closes:
- Debian's apache2, as a process of its own with its configuration in a temporary folder:
  /basic/ behind Basic, /digest/ behind Digest (realm "Test realm"), each a CGI answering a
  SOAP envelope that names REMOTE_USER; users from htpasswd / htdigest files made here;
- a server whose NTLM is checked by winbind's ntlm_auth (squid-2.5-ntlmssp) against a fixed
  user, password and domain, relaying the handshake of each connection to one helper;
- the same server offering "Negotiate, NTLM" (no Kerberos behind it: only NTLM ends at 200);
- a proxy that asks for Basic with 407 and relays what it lets through.
"""

import base64
import hashlib
import http.server
import os
import socket
import subprocess
import sys
import tempfile
import threading
import urllib.error
import urllib.request

USER, PASSWORD, DOMAIN = "alice", "Secret-1", "TESTDOM"
REALM = "Test realm"

ENVELOPE = (
    '<?xml version="1.0" encoding="utf-8"?>'
    '<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
    '<soap:Body><WhoResponse xmlns="urn:wscliente.test"><WhoResult>{user}</WhoResult>'
    "</WhoResponse></soap:Body></soap:Envelope>"
)

# A description behind Digest whose schema, imported, is behind the same realm.
WSDL = (
    '<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" '
    'xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" '
    'xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:t" xmlns:x="urn:x" '
    'targetNamespace="urn:t">'
    '<types><xsd:schema targetNamespace="urn:t"><xsd:import namespace="urn:x" '
    'schemaLocation="types.xsd"/></xsd:schema></types>'
    '<message name="WhoRequest"><part name="p" element="x:Who"/></message>'
    '<message name="WhoResponse"><part name="p" element="x:Who"/></message>'
    '<portType name="PT"><operation name="Who"><input message="tns:WhoRequest"/>'
    '<output message="tns:WhoResponse"/></operation></portType>'
    '<binding name="B" type="tns:PT">'
    '<soap:binding style="document" transport="http://schemas.xmlsoap.org/soap/http"/>'
    '<operation name="Who"><soap:operation soapAction="urn:t/Who"/>'
    '<input><soap:body use="literal"/></input><output><soap:body use="literal"/></output>'
    '</operation></binding>'
    '<service name="S"><port name="P" binding="tns:B">'
    '<soap:address location="http://127.0.0.1/digest/Who"/></port></service></definitions>'
)
SCHEMA = (
    '<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:x">'
    '<xs:element name="Who" type="xs:string"/></xs:schema>'
)

CGI = """#!/bin/sh
printf 'Content-Type: text/xml; charset=utf-8\\r\\n\\r\\n'
cat > /dev/null
printf '%s' '""" + ENVELOPE.replace("{user}", "'\"$REMOTE_USER\"'") + """'
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_apache(folder):
    port = free_port()
    modules = "/usr/lib/apache2/modules"
    os.makedirs(f"{folder}/cgi")
    for area in ("basic", "digest"):
        path = f"{folder}/cgi/{area}"
        with open(path, "w", encoding="utf-8") as out:
            out.write(CGI)
        os.chmod(path, 0o755)
    os.makedirs(f"{folder}/docs")
    for name, text in (("service.wsdl", WSDL), ("types.xsd", SCHEMA)):
        with open(f"{folder}/docs/{name}", "w", encoding="utf-8") as out:
            out.write(text)
    subprocess.run(["htpasswd", "-bc", f"{folder}/passwords", USER, PASSWORD],
                   check=True, capture_output=True)
    # htdigest asks for the password on the terminal: the line it writes is made here instead.
    ha1 = hashlib.md5(f"{USER}:{REALM}:{PASSWORD}".encode()).hexdigest()
    with open(f"{folder}/digests", "w", encoding="utf-8") as out:
        out.write(f"{USER}:{REALM}:{ha1}\n")
    as_root = os.getuid() == 0
    config = f"""
ServerRoot {folder}
ServerName 127.0.0.1
Listen 127.0.0.1:{port}
PidFile {folder}/apache.pid
ErrorLog {folder}/error.log
LogLevel warn
LoadModule mpm_prefork_module {modules}/mod_mpm_prefork.so
LoadModule authn_core_module {modules}/mod_authn_core.so
LoadModule authn_file_module {modules}/mod_authn_file.so
LoadModule authz_core_module {modules}/mod_authz_core.so
LoadModule authz_user_module {modules}/mod_authz_user.so
LoadModule auth_basic_module {modules}/mod_auth_basic.so
LoadModule auth_digest_module {modules}/mod_auth_digest.so
LoadModule alias_module {modules}/mod_alias.so
LoadModule cgi_module {modules}/mod_cgi.so
{"User nobody" if as_root else ""}
{"Group nogroup" if as_root else ""}
StartServers 1
<Directory />
    AllowOverride None
</Directory>
ScriptAliasMatch ^/basic/ {folder}/cgi/basic
ScriptAliasMatch ^/digest/ {folder}/cgi/digest
<Location /basic/>
    AuthType Basic
    AuthName "{REALM}"
    AuthBasicProvider file
    AuthUserFile {folder}/passwords
    Require valid-user
</Location>
Alias /digest-docs/ {folder}/docs/
<Location /digest-docs/>
    AuthType Digest
    AuthName "{REALM}"
    AuthDigestProvider file
    AuthUserFile {folder}/digests
    Require valid-user
</Location>
<Location /digest/>
    AuthType Digest
    AuthName "{REALM}"
    AuthDigestProvider file
    AuthUserFile {folder}/digests
    Require valid-user
</Location>
"""
    with open(f"{folder}/apache.conf", "w", encoding="utf-8") as out:
        out.write(config)
    # As root, apache2 serves as nobody, who must reach the files.
    os.chmod(os.path.dirname(folder), 0o755)
    os.chmod(folder, 0o755)
    os.chmod(f"{folder}/docs", 0o755)
    for name in ("service.wsdl", "types.xsd"):
        os.chmod(f"{folder}/docs/{name}", 0o644)
    for name in ("passwords", "digests"):
        os.chmod(f"{folder}/{name}", 0o644)
    # A session of its own: on its way out apache2 signals its whole process group.
    process = subprocess.Popen(["apache2", "-f", f"{folder}/apache.conf", "-DFOREGROUND"],
                               stdin=subprocess.DEVNULL, start_new_session=True)
    return process, port


class NtlmHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    offered = ["NTLM"]

    def log_message(self, *args):
        pass

    def helper(self):
        # NTLM signs in a connection, not a request: one helper for each.
        if getattr(self, "_helper", None) is None:
            self._helper = subprocess.Popen(
                ["ntlm_auth", "--helper-protocol=squid-2.5-ntlmssp", f"--username={USER}",
                 f"--password={PASSWORD}", f"--domain={DOMAIN}"],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                text=True)
        return self._helper

    def finish(self):
        super().finish()
        if getattr(self, "_helper", None) is not None:
            self._helper.stdin.close()
            self._helper.wait()

    def answer(self, status, body, headers=()):
        data = body.encode()
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def refuse(self, token=None):
        if token is not None:
            headers = [("WWW-Authenticate", "NTLM " + token)]
        else:
            headers = [("WWW-Authenticate", scheme) for scheme in self.offered]
        self.answer(401, "<refused/>", headers)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.rfile.read(length)
        self.do_GET()

    def do_GET(self):
        given = self.headers.get("Authorization", "")
        if not given.startswith("NTLM "):
            self.refuse()
            return
        token = given[5:].strip()
        kind = base64.b64decode(token)[8:9]
        helper = self.helper()
        helper.stdin.write(("YR " if kind == b"\x01" else "KK ") + token + "\n")
        helper.stdin.flush()
        reply = helper.stdout.readline().strip()
        if reply.startswith("TT "):
            self.refuse(reply[3:])
        elif reply.startswith("AF "):
            self.answer(200, ENVELOPE.format(user=reply[3:]))
        else:
            self.refuse()


class NegotiateHandler(NtlmHandler):
    offered = ["Negotiate", "NTLM"]


class ProxyHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def relay(self, method):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else None
        wanted = "Basic " + base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
        if self.headers.get("Proxy-Authorization", "") != wanted:
            data = b"<refused-by-proxy/>"
            self.send_response(407)
            self.send_header("Proxy-Authenticate", f'Basic realm="{REALM}"')
            self.send_header("Content-Type", "text/xml; charset=utf-8")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
            return
        headers = {name: value for name, value in self.headers.items()
                   if name.lower() not in ("proxy-authorization", "proxy-connection", "host")}
        request = urllib.request.Request(self.path, data=body, headers=headers, method=method)
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        try:
            with opener.open(request, timeout=20) as answer:
                status, data, kind = answer.status, answer.read(), answer.headers
        except urllib.error.HTTPError as error:
            status, data, kind = error.code, error.read(), error.headers
        self.send_response(status)
        self.send_header("Content-Type", kind.get("Content-Type", "text/xml"))
        for challenge in kind.get_all("WWW-Authenticate") or []:
            self.send_header("WWW-Authenticate", challenge)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self.relay("GET")

    def do_POST(self):
        self.relay("POST")


def serve(handler):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def main():
    with tempfile.TemporaryDirectory() as folder:
        apache, apache_port = start_apache(folder + "/apache")
        try:
            ports = [apache_port, serve(NtlmHandler), serve(NegotiateHandler), serve(ProxyHandler)]
            # Apache listens once it has read its configuration: wait for its port.
            for _ in range(200):
                try:
                    socket.create_connection(("127.0.0.1", apache_port), timeout=0.1).close()
                    break
                except OSError:
                    if apache.poll() is not None:
                        sys.exit("apache2 ended: " + open(folder + "/apache/error.log").read())
                    threading.Event().wait(0.05)
            print(" ".join(map(str, ports)), flush=True)
            sys.stdin.read()
        finally:
            apache.terminate()
            apache.wait()


if __name__ == "__main__":
    main()
