#!/usr/bin/python3
"""Writes the seed corpus of each fuzzer from the project's own test fixtures.

Parts of an input are separated by a backslash and a newline (see fuzz_text.h); values taken
from the end of an input (a flag, a number) are appended last.
"""
import os
import pathlib

here = pathlib.Path(__file__).resolve().parent

request = (
    '<?xml version="1.0" encoding="utf-8"?>\r\n'
    '<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">\r\n'
    '  <soap:Body>\r\n'
    '    <GetValue xmlns="urn:test"><id>string</id><name>string</name></GetValue>\r\n'
    '  </soap:Body>\r\n'
    '</soap:Envelope>')
twelve = ('<?xml version="1.0"?><soap:Envelope><soap:Body><m>'
          + ''.join('<p%d>string</p%d>' % (i, i) for i in range(12))
          + '<stringValue>String</stringValue></m></soap:Body></soap:Envelope>')
answer = (
    '<?xml version="1.0" encoding="utf-8"?><soap:Envelope '
    'xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><GetValueResponse '
    'xmlns="urn:test"><GetValueResult>7</GetValueResult></GetValueResponse></soap:Body>'
    '</soap:Envelope>')
fault = ('<soap:Envelope><soap:Body><soap:Fault><faultcode>soap:Server</faultcode>'
         '<faultstring>boom</faultstring></soap:Fault></soap:Body></soap:Envelope>')
header_first = ('<soap:Envelope><soap:Header><h>1</h></soap:Header><soap:Body><XResult>5'
                '</XResult></soap:Body></soap:Envelope>')


def part(text):
    data = text.encode('utf-8') if isinstance(text, str) else text
    return data.replace(b'\\', b'\\\\') + b'\\\n'


def last(text):
    return text.encode('utf-8') if isinstance(text, str) else text


seeds = {
    'fuzz_request_preparation': [
        part('42,Zoë') + last(request) + b'\x01',
        part('1,2,3,4,5,6,7,8,9,10,11,12') + last(twelve) + b'\x01',
        part('a, b,,<&>') + last('\n  ' + request.replace('string', '@Parametro1', 1)) + b'\x00',
        part('') + last('<?xml?><soap:Envelope><soap:Body attr="1">string</soap:Body>') + b'\x01',
    ],
    'fuzz_extraction': [
        part('<GETVALUERESULT>') + part('GetValueResult,missing') + last(answer) + b'\x00\x00\x00',
        part('</') + part('faultstring') + last(fault) + b'\x00\x00\x05',
        part('ß') + part('') + last(header_first) + b'\x00\x00\x00',
        part('<ID>') + part('id,ID,Id') + last('<Id a="1">1</Id><ID>2</id><ıd>ǆ</ıd>') + b'\x00\x00\x00',
    ],
    'fuzz_response_decoding': [
        part('text/xml; charset=utf-8') + last(answer),
        part('text/xml; charset=windows-1252') + last(b'<v>caf\xe9</v>'),
        part('text/xml') + last(b"<?xml version='1.0' encoding='ISO-8859-1'?><v>\xe9</v>"),
        part('text/xml; charset="Shift_JIS"') + last(b'<v>\x82\xa0</v>'),
        part('text/xml') + last(b'\xef\xbb\xbf<v>a\xff' + b'b\x00</v>'),
        part('text/plain; charset=no-such-charset; x=y') + last('\ufeff<v>x</v>'.encode('utf-16-le')),
    ],
    # The answer's bytes, then (taken from the end) the status less 200 in two bytes and the mode:
    # 0 the bytes as they are, 1 the same on a held connection, 2 the bytes as a framed body,
    # 3 an empty body under the status.
    'fuzz_http_response': [
        last('HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: %d\r\n'
             '\r\n%s' % (len(answer), answer)) + b'\x00\x00\x00',
        last(answer) + b'\x00\x00\x02',
        last('HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n<v>1<\r\n') + b'\x00\x00\x01',
        last('HTTP/1.1 302 Found\r\nLocation: /svc\r\nContent-Length: 0\r\n\r\n') + b'\x00\x00\x00',
        last('') + b'\x2c\x01\x03',
        last('<v>1</v>') + b'\x00\x00\x00',
        last('HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n<v>1</v>')
        + b'\x00\x00\x00',
        last('HTTP/1.1 200 \u202eKO rorrE\x07\x1b\r\nContent-Length: 8\r\n\r\n<v>1</v>')
        + b'\x00\x00\x00',
        last('HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm="a, \\"b\\"", '
             'nonce="1", Basic realm=x\r\nWWW-Authenticate: Negotiate oYH0==, NTLM\r\n'
             'Proxy-Authenticate: Basic realm="p"\r\nContent-Length: 0\r\n\r\n')
        + b'\x00\x00\x00',
    ],
    'fuzz_xml_document': [
        last(request),
        last('\r\n  ' + twelve),
        last('<?xml version="1.0"?>\n<a><b></a>'),
        last('<!DOCTYPE a [<!ENTITY e SYSTEM "file:///etc/passwd">]><a>&e;&#xa0;</a>'),
        last(answer),
    ],
    # Read by FuzzedDataProvider: numbers from the end, so any bytes make a text, edits and a
    # width; these begin with runs of blanks, tabs and marks, and with line feeds.
    'fuzz_text_lines': [
        bytes(range(256)),
        b'\x03\x04\x0a\xff\x10' * 40,
        b'\x00\x01\x02\x0b\x0c\x11\xfe\xfd' * 30,
        b'\x07\x06\x05' * 100 + b'\x80\x90\xa0',
    ],
    # A text (the first part when the last byte is odd, pieces otherwise), then edits, slices of
    # the scan and screenfuls asked for, all read from the end.
    'fuzz_xml_colouring': [
        part(request) + bytes(range(256)) + b'\x01',
        part(answer) + b'\x02\x80\x10\x00' * 60 + b'\x01',
        part('<!-- <![CDATA[ x ]]> --><?pi ?><a b="&amp;">t</a>') + b'\x05\x80\x02' * 50 + b'\x01',
        bytes(range(256)) * 2,
    ],
}


def definitions(body, extra=''):
    return ('<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" '
            'xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" '
            'xmlns:soap12="http://schemas.xmlsoap.org/wsdl/soap12/" '
            'xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            'xmlns:soapenc="http://schemas.xmlsoap.org/soap/encoding/" '
            'xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" '
            'xmlns:tns="urn:t" targetNamespace="urn:t"%s>%s</definitions>' % (extra, body))


def service(inputs, outputs, style='document', use='literal', header=''):
    return ('<message name="OpRequest">%s</message><message name="OpResponse">%s</message>'
            '<portType name="PT"><operation name="Op"><input message="tns:OpRequest"/>'
            '<output message="tns:OpResponse"/></operation></portType>'
            '<binding name="B" type="tns:PT"><soap:binding style="%s" '
            'transport="http://schemas.xmlsoap.org/soap/http"/><operation name="Op">'
            '<soap:operation soapAction="urn:t/Op"/><input><soap:body use="%s" '
            'namespace="urn:rpc"/>%s</input><output><soap:body use="%s"/></output></operation>'
            '</binding><service name="S"><port name="P" binding="tns:B">'
            '<soap:address location="http://h/svc"/></port></service>'
            % (inputs, outputs, style, use, header, use))


def schema(content, attributes=' elementFormDefault="qualified"'):
    return '<types><xsd:schema targetNamespace="urn:t"%s>%s</xsd:schema></types>' % (
        attributes, content)


wrapped = ('<xsd:element name="Op"><xsd:complexType><xsd:sequence>'
           '<xsd:element name="a" type="xsd:int"/><xsd:element name="b" type="xsd:int" '
           'maxOccurs="unbounded"/></xsd:sequence><xsd:attribute name="id" use="required"/>'
           '</xsd:complexType></xsd:element><xsd:element name="OpResponse"><xsd:complexType>'
           '<xsd:sequence><xsd:element name="OpResult" type="xsd:int"/></xsd:sequence>'
           '</xsd:complexType></xsd:element>'
           '<xsd:element name="Auth" type="xsd:string"/>')
shapes = ('<xsd:element name="R" type="tns:T"/><xsd:complexType name="T"><xsd:complexContent>'
          '<xsd:extension base="tns:Base"><xsd:sequence><xsd:choice><xsd:element name="c1" '
          'type="tns:T"/><xsd:element name="c2" type="xsd:int"/></xsd:choice>'
          '<xsd:group ref="tns:G"/></xsd:sequence><xsd:attributeGroup ref="tns:AG"/>'
          '</xsd:extension></xsd:complexContent></xsd:complexType><xsd:complexType name="Base">'
          '<xsd:all><xsd:element name="stringValue" form="unqualified" type="xsd:int" '
          'minOccurs="0"/></xsd:all></xsd:complexType><xsd:group name="G"><xsd:sequence>'
          '<xsd:element ref="tns:R"/></xsd:sequence></xsd:group><xsd:attributeGroup name="AG">'
          '<xsd:attribute name="q" use="required" form="qualified"/></xsd:attributeGroup>'
          '<xsd:complexType name="S"><xsd:simpleContent><xsd:extension base="xsd:int">'
          '<xsd:attribute name="u" use="required"/></xsd:extension></xsd:simpleContent>'
          '</xsd:complexType>')
array = ('<xsd:complexType name="List"><xsd:complexContent><xsd:restriction '
         'base="soapenc:Array"><xsd:attribute ref="soapenc:arrayType" wsdl:arrayType="xsd:int[]"/>'
         '</xsd:restriction></xsd:complexContent></xsd:complexType>')
seeds['fuzz_wsdl'] = [
    last(definitions(schema(wrapped) + service(
        '<part name="p" element="tns:Op"/>', '<part name="p" element="tns:OpResponse"/>',
        header='<soap:header message="tns:OpRequest" part="h"/>').replace(
            '</message>', '<part name="h" element="tns:Auth"/></message>', 1))),
    last(definitions(schema(shapes, '') + service('<part name="p" element="tns:R"/>', ''))),
    last(definitions(schema(array) + service(
        '<part name="a" type="xsd:int"/><part name="l" type="tns:List"/>',
        '<part name="r" type="xsd:int"/>', 'rpc', 'encoded'))),
    part(definitions('<import namespace="urn:t" location="1"/>' + service(
        '<part name="p" element="x:In"/>', '<part name="p" element="x:Out"/>').split(
            '<portType')[0].replace('<message', '<!--', 0), ' xmlns:x="urn:x"').replace(
        '</definitions>', '<portType' + service('', '').split('<portType')[1] + '</definitions>'))
    + part('<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:x" '
           'xmlns:x="urn:x"><xsd:include schemaLocation="2"/><xsd:element name="In" '
           'type="x:Code"/></xsd:schema>')
    + last('<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema"><xsd:simpleType '
           'name="Code"><xsd:restriction base="xsd:int"/></xsd:simpleType><xsd:element '
           'name="Out" type="xsd:int"/></xsd:schema>'),
    # SOAP 1.2 with WS-Addressing and a security policy, referenced as WCF references it.
    last(definitions(
        '<wsp:Policy wsu:Id="pol"><wsp:ExactlyOne><wsp:All><sp:SymmetricBinding><wsp:Policy>'
        '<sp:ProtectionToken/></wsp:Policy></sp:SymmetricBinding><wsaw:UsingAddressing/>'
        '<wsrm:RMAssertion/></wsp:All></wsp:ExactlyOne></wsp:Policy>' + schema(wrapped)
        + service('<part name="p" element="tns:Op"/>', '<part name="p" element="tns:OpResponse"/>')
        .replace('soap:', 'soap12:').replace('<input message', '<input wsaw:Action="urn:t/In" message')
        .replace('<soap12:binding', '<wsp:PolicyReference URI="#pol"/><soap12:binding'),
        ' xmlns:wsp="http://schemas.xmlsoap.org/ws/2004/09/policy"'
        ' xmlns:wsu="http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"'
        ' xmlns:wsaw="http://www.w3.org/2006/05/addressing/wsdl"'
        ' xmlns:sp="http://schemas.xmlsoap.org/ws/2005/07/securitypolicy"'
        ' xmlns:wsrm="http://schemas.xmlsoap.org/ws/2005/02/rm/policy"')),
]

# The find engine's hostile needles, smaller: the needle, then the text, then (taken from the
# end) the slice of work and whether case matters.
seeds['fuzz_text_search'] = [
    part('x' * 300) + b'x' * 4000 + b'\x05\x01',
    part('a' * 200 + 'ba') + b'a' * 3000 + b'ba' + b'\x03\x00',
    part('abab') + b'abababab ABABAB \xc3\x9f\xe1\xba\x9e' + b'\x07\x00',
    part('\u00e9t\u00e9') + 'un \u00e9t\u00e9 \u00c9T\u00c9'.encode() + b'\x01\x01',
]
seeds['fuzz_wsdl'] += [
    # A port's address with blanks around it, a soapAction holding a quote and a backslash, an
    # operation whose port type is not defined, an unprefixed reference.
    last(definitions(schema(wrapped) + service(
        '<part name="p" element="tns:Op"/>', '<part name="p" element="tns:OpResponse"/>')
        .replace('location="http://h/svc"', 'location=" http://h/svc "')
        .replace('soapAction="urn:t/Op"', "soapAction='urn:a\" X: q\\'")
        .replace('type="tns:PT"', 'type="PT"'))),
    last(definitions(schema(wrapped) + service(
        '<part name="p" element="tns:Op"/>', '<part name="p" element="tns:OpResponse"/>')
        .replace('<portType name="PT">', '<portType name="Other">'))),
]

for target, inputs in seeds.items():
    folder = here / 'corpus' / target
    folder.mkdir(parents=True, exist_ok=True)
    for number, data in enumerate(inputs, 1):
        (folder / ('seed-%d' % number)).write_bytes(data)
