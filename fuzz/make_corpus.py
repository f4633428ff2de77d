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

for target, inputs in seeds.items():
    folder = here / 'corpus' / target
    folder.mkdir(parents=True, exist_ok=True)
    for number, data in enumerate(inputs, 1):
        (folder / ('seed-%d' % number)).write_bytes(data)
