// Servers that misbehave: each case is served on 127.0.0.1 by a server the case starts, and for
// each the Result box, the XML response box and a following good exchange are looked at.
#include "support/closed_port.h"
#include "support/loopback_server.h"
#include "support/plain_fields.h"
#include "support/press.h"
#include "support/raw_server.h"
#include "support/soap_fixtures.h"

#include <main_window/request/request_path.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <zlib.h>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

namespace {

const QString& request = SoapFixtures::oneValueRequest;
const QString filledRequest = QString(request).replace(u"string"_s, u"42"_s);

using SoapFixtures::answer;
const QByteArray fault =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
    "<faultcode>soap:Server</faultcode><faultstring>Server was unable to process request."
    "</faultstring></soap:Fault></soap:Body></soap:Envelope>";

constexpr qint64 mebibyte = 1024 * 1024;

QByteArray head(QByteArrayView status, QByteArrayView headers)
{
    return "HTTP/1.1 " + status.toByteArray() + "\r\n" + headers.toByteArray() +
           "Connection: close\r\n\r\n";
}

QByteArray withLength(QByteArrayView body, QByteArrayView contentType = "text/xml; charset=utf-8")
{
    return head("200 OK", "Content-Type: " + contentType.toByteArray() +
                              "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n") +
           body.toByteArray();
}

RawServer::Script replyWith(QByteArray bytes)
{
    return [bytes = std::move(bytes)](RawConnection& connection) { connection.write(bytes); };
}

// A gzip stream of `size` bytes of blanks, made in pieces.
QByteArray gzipOfBlanks(qint64 size)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const QByteArray piece(mebibyte, ' ');
    QByteArray out;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (qint64 left = size; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
            stream.avail_in = uInt(qMin<qint64>(left, piece.size()));
            left -= stream.avail_in;
        }
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH) {
            break;
        }
    }
    deflateEnd(&stream);
    return out;
}

// Streams `size` bytes of blanks in pieces of a mebibyte; stops when the client hangs up.
void streamBlanks(RawConnection& connection, qint64 size)
{
    const QByteArray piece(mebibyte, ' ');
    for (qint64 sent = 0; sent < size; sent += piece.size()) {
        if (!connection.write(piece)) {
            return;
        }
    }
}

struct HostileCase {
    const char* name;
    RawServer::Script script; // none: nothing listens on the port
    QString fields;
    HttpBounds bounds;
    // What the Result box shows: exactly `result`, or text starting with `result` when
    // `resultIsPrefix`, and holding `says`.
    QString result;
    bool resultIsPrefix;
    QString says;
    // The XML response box afterwards: null means it keeps its earlier text.
    QString shown;
    int requests;
    // What the user typed, where a case types something else: the Input Values, the template,
    // the SOAP action, a tail for the URL; and the XML Request box afterwards (null: the
    // template filled with 42).
    QString criterios = u"42"_s;
    QString xmlSoap = request;
    QString soapAction = u"urn:test/GetValue"_s;
    QString urlTail = QString();
    QString kept = QString();
};

HttpBounds shortBounds()
{
    HttpBounds bounds;
    bounds.connect = 5s;
    bounds.idle = 3s;
    return bounds;
}

HttpBounds idleBound(std::chrono::milliseconds idle)
{
    HttpBounds bounds = shortBounds();
    bounds.idle = idle;
    return bounds;
}

QList<HostileCase> userInputCases(const HttpBounds& bounds);
QList<HostileCase> answerCases(const HttpBounds& bounds);

QList<HostileCase> hostileCases()
{
    const HttpBounds bounds = shortBounds();
    const QString unchanged;
    QList<HostileCase> cases = {
        {"connection refused",
         {},
         u"GetValueResult"_s,
         bounds,
         u"Error: 7 - "_s,
         true,
         u"Couldn't connect to server"_s,
         unchanged,
         0},
        {"closed before any reply",
         [](RawConnection&) {},
         u"GetValueResult"_s,
         bounds,
         u"Error: 52 - Empty reply from server"_s,
         false,
         {},
         unchanged,
         1},
        {"reset in the middle of the body",
         [](RawConnection& c) {
             c.write(head("200 OK", "Content-Type: text/xml\r\nContent-Length: 1000\r\n") +
                     answer.first(100));
             c.pause(200ms);
             c.reset();
         },
         u"GetValueResult"_s, bounds, u"Error: 56 - "_s, true, u"reset by peer"_s, unchanged, 1},
        {"reply never comes",
         [](RawConnection& c) { c.waitForClose(); },
         u"GetValueResult"_s,
         idleBound(300ms),
         u"Error: 1003 - Nothing arrived from the server for 0.3 seconds"_s,
         false,
         {},
         unchanged,
         1},
        {"body never comes after the head",
         [](RawConnection& c) {
             c.write(head("200 OK", "Content-Type: text/xml\r\nContent-Length: 10\r\n"));
             c.waitForClose();
         },
         u"GetValueResult"_s,
         idleBound(300ms),
         u"Error: 1003 - The response did not end: 82 bytes arrived, then nothing for 0.3 "
         "seconds"_s,
         false,
         {},
         unchanged,
         1},
        {"drip of a byte a second outlasts the idle bound",
         [](RawConnection& c) {
             const QByteArray body = "<v>1</v>";
             c.write(head("200 OK", "Content-Type: text/xml\r\nContent-Length: 8\r\n") +
                     body.first(3));
             for (qsizetype i = 3; i < body.size(); ++i) {
                 if (!c.pause(1s) || !c.write(body.sliced(i, 1))) {
                     return;
                 }
             }
         },
         u"v"_s,
         idleBound(1500ms),
         u"1"_s,
         false,
         {},
         u"<v>1</v>"_s,
         1},
        {"Content-Length larger than the body",
         [](RawConnection& c) {
             c.write(head("200 OK", "Content-Type: text/xml\r\nContent-Length: 5000\r\n") + answer);
         },
         u"GetValueResult"_s, bounds, u"Error: 18 - "_s, true, u"bytes remaining"_s, unchanged, 1},
        {"broken chunked encoding",
         [](RawConnection& c) {
             c.write(head("200 OK", "Content-Type: text/xml\r\nTransfer-Encoding: chunked\r\n") +
                     "5\r\n<v>1<\r\nzz\r\n/v>\r\n0\r\n\r\n");
         },
         u"v"_s, bounds, u"Error: 56 - "_s, true, u"chunk"_s, unchanged, 1},
        {"chunked body cut off before its last chunk",
         [](RawConnection& c) {
             c.write(head("200 OK", "Content-Type: text/xml\r\nTransfer-Encoding: chunked\r\n") +
                     "5\r\n<v>1<\r\n");
         },
         u"v"_s,
         bounds,
         u"Error: 18 - "_s,
         true,
         {},
         unchanged,
         1},
        {"invalid UTF-8 becomes U+FFFD",
         replyWith(withLength("<v>a\xff\xfe"
                              "b</v><w>\xed\xa0\x80</w>")),
         u"v,w"_s,
         bounds,
         u"a\ufffd\ufffdb,\ufffd\ufffd\ufffd"_s,
         false,
         {},
         u"<v>a\ufffd\ufffdb</v><w>\ufffd\ufffd\ufffd</w>"_s,
         1},
        {"UTF-8 cut off at the end becomes U+FFFD",
         replyWith(withLength("<v>caf\xc3\xa9</v>\xc3")),
         u"v"_s,
         bounds,
         u"café"_s,
         false,
         {},
         u"<v>café</v>\ufffd"_s,
         1},
        {"NUL bytes are kept",
         replyWith(withLength(QByteArray("<v>a\0b</v>\0", 11))),
         u"v"_s,
         bounds,
         QString::fromUtf16(u"a\0b", 3),
         false,
         {},
         QString::fromUtf16(u"<v>a\0b</v>\0", 11),
         1},
        {"unknown charset falls back to UTF-8",
         replyWith(withLength("<v>\xc3\xa9</v>", "text/xml; charset=x-no-such-charset")),
         u"v"_s,
         bounds,
         u"é"_s,
         false,
         {},
         u"<v>é</v>"_s,
         1},
        {"Latin-1 body declared as UTF-8",
         replyWith(withLength("<v>caf\xe9</v>", "text/xml; charset=utf-8")),
         u"v"_s,
         bounds,
         u"caf\ufffd"_s,
         false,
         {},
         u"<v>caf\ufffd</v>"_s,
         1},
        {"ASCII body declared as UTF-16",
         replyWith(withLength("<v>1</v>", "text/xml; charset=utf-16le")),
         u"v"_s,
         bounds,
         u"N/A"_s,
         false,
         {},
         u"\u763c\u313e\u2f3c\u3e76"_s,
         1},
        {"UTF-32 body cut off at the end",
         replyWith(withLength(QByteArray("<\0\0\0v\0\0\0>\0\0\0"
                                         "1\0\0\0<\0\0\0/\0\0\0v\0\0\0>\0\0\0"
                                         "x\0",
                                         34),
                              "text/xml; charset=utf-32le")),
         u"v"_s,
         bounds,
         u"1"_s,
         false,
         {},
         u"<v>1</v>\ufffd"_s,
         1},
        {"UTF-32 units beyond U+10FFFF and surrogates become U+FFFD",
         replyWith(withLength(QByteArray("<\0\0\0v\0\0\0>\0\0\0\xff\xff\xff\xb5\0\xd8\0\0"
                                         "\0\xf6\x01\0<\0\0\0/\0\0\0v\0\0\0>\0\0\0",
                                         40),
                              "text/xml; charset=utf-32le")),
         u"v"_s,
         bounds,
         u"\ufffd\ufffd\U0001f600"_s,
         false,
         {},
         u"<v>\ufffd\ufffd\U0001f600</v>"_s,
         1},
        {"UTF-16 body of a single byte",
         replyWith(withLength("<", "text/xml; charset=utf-16le")),
         u"v"_s,
         bounds,
         u"N/A"_s,
         false,
         {},
         u"\ufffd"_s,
         1},
        {"Shift_JIS with an unreadable byte and a cut-off character",
         replyWith(withLength("<v>\x82\xa0\xff</v>\x82", "text/xml; charset=Shift_JIS")),
         u"v"_s,
         bounds,
         u"あ\ufffd"_s,
         false,
         {},
         u"<v>あ\ufffd</v>\ufffd"_s,
         1},
        {"300 MiB body",
         [](RawConnection& c) {
             const qint64 size = 300 * mebibyte;
             if (c.write(head("200 OK", "Content-Type: text/xml\r\nContent-Length: " +
                                            QByteArray::number(size) + "\r\n"))) {
                 streamBlanks(c, size);
             }
         },
         u"v"_s,
         bounds,
         u"Error: 1004 - The response is larger than 256 MiB"_s,
         false,
         {},
         unchanged,
         1},
        {"300 MiB body without a length",
         [](RawConnection& c) {
             if (c.write(head("200 OK", "Content-Type: text/xml\r\n"))) {
                 streamBlanks(c, 300 * mebibyte);
             }
         },
         u"v"_s,
         bounds,
         u"Error: 1004 - The response is larger than 256 MiB"_s,
         false,
         {},
         unchanged,
         1},
        {"redirect loop",
         replyWith(head("302 Found", "Location: /loop\r\nContent-Length: 0\r\n")),
         u"GetValueResult"_s,
         bounds,
         u"Error: 47 - Maximum (10) redirects followed"_s,
         false,
         {},
         unchanged,
         11},
        {"redirect to a file: address",
         replyWith(head("302 Found", "Location: file:///etc/passwd\r\nContent-Length: 0\r\n")),
         u"GetValueResult"_s, bounds, u"Error: 1006 - "_s, true, u"file"_s, unchanged, 1},
        {"redirect to an ftp: address",
         replyWith(head("301 Moved", "Location: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n")),
         u"GetValueResult"_s, bounds, u"Error: 1006 - "_s, true, u"ftp"_s, unchanged, 1},
        {"endless header lines",
         [](RawConnection& c) {
             if (!c.write("HTTP/1.1 200 OK\r\n")) {
                 return;
             }
             const QByteArray lines =
                 QByteArray("X-Filler: 0123456789012345678901234567890\r\n").repeated(1000);
             for (int i = 0; i < 20000 && c.write(lines); ++i) {
             }
         },
         u"v"_s,
         bounds,
         u"Error: 56 - Too large response headers"_s,
         true,
         {},
         unchanged,
         1},
        {"endless interim responses",
         [](RawConnection& c) {
             const QByteArray interim = QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(1000);
             for (int i = 0; i < 20000 && c.write(interim); ++i) {
             }
         },
         u"v"_s,
         bounds,
         u"Error: 56 - Too large response headers"_s,
         true,
         {},
         unchanged,
         1},
        {"HTTP 500 with a SOAP fault is shown and processed",
         replyWith(head("500 Internal Server Error",
                        "Content-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                            QByteArray::number(fault.size()) + "\r\n") +
                   fault),
         u"faultcode,faultstring,GetValueResult"_s,
         bounds,
         u"soap:Server,Server was unable to process request.,N/A"_s,
         false,
         {},
         QString::fromUtf8(fault),
         1},
    };
    cases += userInputCases(bounds);
    cases += answerCases(bounds);
    return cases;
}

// Answers that end badly or say something the exchange must not misread.
QList<HostileCase> answerCases(const HttpBounds& bounds)
{
    const QString unchanged;
    QList<HostileCase> cases;
    for (const char* status : {"500 Internal Server Error", "401 Unauthorized", "404 Not Found",
                               "503 Service Unavailable"}) {
        const QByteArray line(status);
        HostileCase c{nullptr,
                      replyWith(head(line, "Content-Length: 0\r\n")),
                      u"GetValueResult"_s,
                      bounds,
                      u"Error: "_s + QString::fromLatin1(line.first(3)) + u" - "_s +
                          QString::fromLatin1(line.sliced(4)) + u" (the response was empty)"_s,
                      false,
                      {},
                      unchanged,
                      1};
        c.name = status[0] == '5' && status[2] == '0'   ? "HTTP 500 with an empty body is an error"
                 : status[0] == '4' && status[2] == '1' ? "HTTP 401 with an empty body is an error"
                 : status[0] == '4'                     ? "HTTP 404 with an empty body is an error"
                                                        : "HTTP 503 with an empty body is an error";
        cases.append(c);
    }
    cases += {
        {"HTTP/0.9 answer without a status line",
         replyWith("<v>1</v>"),
         u"v"_s,
         bounds,
         u"Error: 1013 - The server's answer is not HTTP/1.x"_s,
         true,
         {},
         unchanged,
         1},
        {"302 whose body streams on a kept-alive connection",
         [](RawConnection& c) {
             c.write("HTTP/1.1 302 Found\r\nLocation: /loop\r\nTransfer-Encoding: chunked\r\n"
                     "\r\n5\r\nhello\r\n");
             c.waitForClose();
         },
         u"v"_s, idleBound(300ms), u"Error: 1003 - The response did not end: "_s, true,
         u"bytes arrived, then nothing for 0.3 seconds"_s, unchanged, 1},
        {"body without a length on a held connection",
         [](RawConnection& c) {
             c.write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<v>1");
             c.waitForClose();
         },
         u"v"_s,
         idleBound(300ms),
         u"Error: 1003 - The response did not end: 47 bytes arrived, then nothing for 0.3 "
         "seconds"_s,
         false,
         {},
         unchanged,
         1},
        {"UTF-7 cut off after a +",
         replyWith(withLength("<v>1</v>+", "text/xml; charset=utf-7")),
         u"v"_s,
         bounds,
         u"1"_s,
         false,
         {},
         u"<v>1</v>\ufffd"_s,
         1},
        {"HZ cut off after a shift",
         replyWith(withLength("<v>1</v>~{", "text/xml; charset=HZ-GB-2312")),
         u"v"_s,
         bounds,
         u"1"_s,
         false,
         {},
         u"<v>1</v>\ufffd"_s,
         1},
        {"SCSU cut off after a switch to Unicode",
         replyWith(withLength("<v>1</v>\x0f", "text/xml; charset=SCSU")),
         u"v"_s,
         bounds,
         u"1"_s,
         false,
         {},
         u"<v>1</v>\ufffd"_s,
         1},
        {"compound text named by the charset, cut off after an escape",
         replyWith(withLength("<v>1</v>\x1b", "text/xml; charset=x11-compound-text")),
         u"v"_s,
         bounds,
         u"1"_s,
         false,
         {},
         u"<v>1</v>\ufffd"_s,
         1},
        {"compound text named only by the XML declaration",
         replyWith(
             withLength("<?xml version=\"1.0\" encoding=\"COMPOUND_TEXT\"?><v>1</v>", "text/xml")),
         u"v"_s,
         bounds,
         u"1"_s,
         false,
         {},
         u"<?xml version=\"1.0\" encoding=\"COMPOUND_TEXT\"?><v>1</v>"_s,
         1},
        {"a chunked trailer's Content-Type leaves the charset alone",
         replyWith(head("200 OK", "Content-Type: text/xml; charset=utf-8\r\nTrailer: "
                                  "Content-Type\r\nTransfer-Encoding: chunked\r\n") +
                   "c\r\n<v>caf\xc3\xa9</v>\r\n0\r\nContent-Type: text/xml; "
                   "charset=iso-8859-1\r\n\r\n"),
         u"v"_s,
         bounds,
         u"café"_s,
         false,
         {},
         u"<v>café</v>"_s,
         1},
    };
    return cases;
}

// What the user typed, where it makes the exchange fail or must not.
QList<HostileCase> userInputCases(const HttpBounds& bounds)
{
    const QString unchanged;
    const QChar high(0xd800);
    const QChar low(0xdc00);
    // Value k holds placeholder k + 1 twice: the request would double at every value.
    QStringList doubling;
    for (int k = 1; k <= 40; ++k) {
        doubling << u"@Parametro%1 @Parametro%1 "_s.arg(k + 1);
    }
    const QString deep = QString(request).replace(u"<id>string</id>"_s,
                                                  u"<d>"_s.repeated(300) + u"<id>string</id>"_s +
                                                      u"</d>"_s.repeated(300));
    const QString longName = u"n"_s.repeated(60000);
    const QString bigText = QString(request).replace(
        u"<id>string</id>"_s,
        u"<id>string</id><t>"_s + u"x"_s.repeated(11 * 1000 * 1000) + u"</t>"_s);
    const QString named = QString(request).replace(
        u"<id>string</id>"_s, u"<id>string</id><"_s + longName +
                                  u" a=\"1\"><![CDATA[c]]><!-- c --></"_s + longName + u'>');
    // "<!DOCTYPE" that is no document type declaration: a value, a comment in the prolog.
    const QString doctypeInValue = QString(bigText).replace(
        u"<id>string</id>"_s, u"<id>string</id><h><![CDATA[<!DOCTYPE html><html></html>]]></h>"_s);
    const QString doctypeInComment = QString(bigText).replace(
        u"?>\r\n"_s, u"?>\r\n<!-- <!DOCTYPE a> --><?pi <!DOCTYPE b?>\r\n"_s);
    // A real one, after a comment: libxml2's limits hold, and the text says which one passed.
    const QString doctypeInProlog = QString(bigText).replace(
        u"?>\r\n"_s, u"?>\r\n<!-- c -->\r\n<!DOCTYPE soap:Envelope>\r\n"_s);
    auto answering = replyWith(withLength(answer));
    // A request beyond libxml2's default limits: sent filled, answered and searched as any other.
    const auto sentWhole = [&](const char* name, const QString& xml) {
        return HostileCase{name,
                           answering,
                           u"GetValueResult"_s,
                           bounds,
                           u"7"_s,
                           false,
                           {},
                           QString::fromUtf8(answer),
                           1,
                           u"42"_s,
                           xml,
                           u"urn:test/GetValue"_s,
                           {},
                           QString(xml).replace(u"string"_s, u"42"_s)};
    };
    QList<HostileCase> cases{
        {"values that double the request are refused before it is built",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1009 - The filled XML Request would be larger than 256 MiB: at least "_s,
         true,
         {},
         unchanged,
         0,
         doubling.join(u','),
         request,
         u"urn:test/GetValue"_s,
         {},
         request},
        {"a lone surrogate in a value is refused",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1010 - The XML Request holds a lone surrogate (U+D800) at position 158, which "
         "UTF-8 cannot carry"_s,
         false,
         {},
         unchanged,
         0,
         u"4"_s + high,
         request,
         u"urn:test/GetValue"_s,
         {},
         QString(request).replace(u"string"_s, u"4"_s + high)},
        {"a lone surrogate in the SOAP action is refused",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1010 - The SOAPAction header holds a lone surrogate (U+DC00) at position 4, "
         "which UTF-8 cannot carry"_s,
         false,
         {},
         unchanged,
         0,
         u"42"_s,
         request,
         u"urn"_s + low,
         {}},
        {"a lone surrogate in the URL is refused",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1010 - The URL holds a lone surrogate (U+DC00) at position "_s,
         true,
         {},
         unchanged,
         0,
         u"42"_s,
         request,
         u"urn:test/GetValue"_s,
         u"?"_s + low},
        {"a URL of 1 MiB is too long",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1012 - The URL is too long to send: "_s,
         true,
         {},
         unchanged,
         0,
         u"42"_s,
         request,
         u"urn:test/GetValue"_s,
         u"?"_s + u"a"_s.repeated(1024 * 1024)},
        {"a URL of 9 MB is too long",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1012 - The URL is too long to send: "_s,
         true,
         {},
         unchanged,
         0,
         u"42"_s,
         request,
         u"urn:test/GetValue"_s,
         u"?"_s + u"a"_s.repeated(9 * 1000 * 1000)},
        {"a SOAP action of 1 MiB is too long",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1012 - The SOAPAction header is too long to send: "_s,
         true,
         {},
         unchanged,
         0,
         u"42"_s,
         request,
         u"a"_s.repeated(1024 * 1024),
         {}},
        sentWhole("nesting deeper than 256 is sent", deep),
        sentWhole("a text node over 10 MB is sent", bigText),
        sentWhole("a name of 60,000 characters is sent", named),
        sentWhole("a CDATA value holding <!DOCTYPE and a text over 10 MB are sent", doctypeInValue),
        sentWhole("a comment before the root holding <!DOCTYPE and a text over 10 MB are sent",
                  doctypeInComment),
        {"a document type declaration and a text over 10 MB name the limit",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1001 - The XML Request has a document type declaration (<!DOCTYPE), so the XML "
         "parser's size limits apply to it, and it passes one: a text of over 10,000,000 bytes "
         "(line 5, column "_s,
         true,
         {},
         unchanged,
         0,
         u"42"_s,
         doctypeInProlog,
         u"urn:test/GetValue"_s,
         {},
         QString(doctypeInProlog).replace(u"string"_s, u"42"_s)},
    };
    return cases;
}

// The cases, made once: some carry texts of megabytes.
const QList<HostileCase>& allCases()
{
    static const QList<HostileCase> cases = hostileCases();
    return cases;
}

// Records the input events that reach it.
class InputProbe : public QObject {
public:
    int keys = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            ++keys;
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace

class HostileServersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void press_hostileServer_data();
    void press_hostileServer();
    void press_gzipBomb_endsAtTheSizeBound();
    void press_connectionNeverAccepted_endsAtTheConnectBound();

private:
    void checkAnswersAgain(PlainFields& fields);
};

void HostileServersTest::press_hostileServer_data()
{
    QTest::addColumn<int>("index");
    const QList<HostileCase>& cases = allCases();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        QTest::newRow(cases[i].name) << int(i);
    }
}

// The press goes on as usual after a failure: a good exchange right after it gives its result,
// and input reaches the program again.
void HostileServersTest::checkAnswersAgain(PlainFields& fields)
{
    InputProbe probe;
    QEvent key(QEvent::KeyPress);
    QCoreApplication::sendEvent(&probe, &key);
    QCOMPARE(probe.keys, 1);

    LoopbackServer good;
    good.handle("/svc", LoopbackServer::reply(LoopbackServer::response(200, answer)));
    fields.url = good.url(u"/svc"_s);
    fields.campos = u"GetValueResult"_s;
    pressAndWait(fields);
    QCOMPARE(good.requests().size(), 1);
    QCOMPARE(fields.result, u"7"_s);
    QCOMPARE(fields.wsResponse, QString::fromUtf8(answer));
}

void HostileServersTest::press_hostileServer()
{
    QFETCH(int, index);
    const HostileCase& c = allCases().at(index);

    std::unique_ptr<RawServer> server;
    const ClosedPort closed;
    QString url;
    if (c.script) {
        server = std::make_unique<RawServer>(c.script);
        url = server->url(u"/loop"_s);
    } else {
        QVERIFY(closed.port() != 0);
        url = u"http://127.0.0.1:%1/svc"_s.arg(closed.port());
    }

    PlainFields fields;
    fields.url = url + c.urlTail;
    fields.soapAction = c.soapAction;
    fields.xmlSoap = c.xmlSoap;
    fields.criterios = c.criterios;
    fields.campos = c.fields;
    fields.wsResponse = u"earlier response"_s;

    QElapsedTimer clock;
    clock.start();
    pressAndWait(fields, c.bounds);
    qInfo("%s: %s (%lld ms)", c.name, qPrintable(fields.result.left(200)), qint64(clock.elapsed()));

    if (c.resultIsPrefix) {
        QVERIFY2(fields.result.startsWith(c.result), qPrintable(fields.result));
    } else {
        QCOMPARE(fields.result, c.result);
    }
    QVERIFY2(fields.result.contains(c.says), qPrintable(fields.result));
    QCOMPARE(fields.wsResponse, c.shown.isNull() ? u"earlier response"_s : c.shown);
    QVERIFY(fields.messages.isEmpty());
    // What the user typed is kept: the box holds the filled request, nothing else changed.
    QVERIFY(fields.xmlSoap == (c.kept.isNull() ? filledRequest : c.kept));
    if (server) {
        QCOMPARE(server->requestCount(), c.requests);
        server.reset();
    }

    fields.xmlSoap = request;
    fields.soapAction = u"urn:test/GetValue"_s;
    fields.criterios = u"42"_s;
    checkAnswersAgain(fields);
}

void HostileServersTest::press_gzipBomb_endsAtTheSizeBound()
{
    const QByteArray bomb = gzipOfBlanks(300 * mebibyte);
    QVERIFY2(bomb.size() < 2 * mebibyte, QByteArray::number(bomb.size()).constData());
    RawServer server(replyWith(head("200 OK", "Content-Type: text/xml\r\nContent-Encoding: gzip\r\n"
                                              "Content-Length: " +
                                                  QByteArray::number(bomb.size()) + "\r\n") +
                               bomb));
    PlainFields fields;
    fields.url = server.url(u"/svc"_s);
    fields.soapAction = u"urn:test/GetValue"_s;
    fields.xmlSoap = request;
    fields.criterios = u"42"_s;
    fields.campos = u"v"_s;
    pressAndWait(fields, shortBounds());
    QCOMPARE(fields.result, u"Error: 1004 - The response is larger than 256 MiB"_s);
    QCOMPARE(fields.wsResponse, u"waiting...\r\n"_s);
    QCOMPARE(server.requestCount(), 1);
    checkAnswersAgain(fields);
}

void HostileServersTest::press_connectionNeverAccepted_endsAtTheConnectBound()
{
    // A server whose queue of connections is full: the handshake of one more never completes.
    QTcpServer server;
    server.setListenBacklogSize(0);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    server.pauseAccepting();
    QTcpSocket filler;
    filler.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(filler.waitForConnected(2000));

    HttpBounds bounds = shortBounds();
    bounds.connect = 500ms;
    PlainFields fields;
    fields.url = u"http://127.0.0.1:%1/svc"_s.arg(server.serverPort());
    fields.soapAction = u"urn:test/GetValue"_s;
    fields.xmlSoap = request;
    fields.criterios = u"42"_s;
    fields.campos = u"v"_s;
    QElapsedTimer clock;
    clock.start();
    pressAndWait(fields, bounds);
    QCOMPARE(fields.result, u"Error: 1002 - No connection to the server within 0.5 seconds"_s);
    QVERIFY(clock.elapsed() < 3000);
    QCOMPARE(fields.wsResponse, u"waiting...\r\n"_s);
    checkAnswersAgain(fields);
}

QTEST_GUILESS_MAIN(HostileServersTest)
#include "test_hostile_servers.moc"
