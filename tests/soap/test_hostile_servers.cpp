// Servers that misbehave in how they connect, frame, size, redirect and head their answers.
#include "hostile_cases.h"
#include "support/plain_fields.h"
#include "support/press.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <zlib.h>

using namespace Qt::StringLiterals;
using namespace Hostile;

namespace {

// A gzip stream of `size` bytes of blanks, made in pieces.
QByteArray gzipOfBlanks(qint64 size)
{
    // Adding 16 to the largest window, 15, makes zlib write a gzip header and trailer instead of
    // its own, as the Content-Encoding: gzip of the test needs. The same mebibyte of blanks is fed
    // again and again, so the memory used stays small whatever the size. A size of 0 never enters
    // the loop and gives an empty array, not an empty gzip stream.
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const QByteArray piece(mebibyte, ' ');
    QByteArray out;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (qint64 left = size; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            // The cast is needed because zlib declares its input pointer without const; deflate
            // does not write through it.
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
            stream.avail_in = uInt(qMin<qint64>(left, piece.size()));
            left -= stream.avail_in;
        }
        // `left` has already been lowered by the piece just handed over, so it reaches 0 together
        // with the last piece, and that piece is the one compressed with Z_FINISH. For 300 MiB
        // that is the 300th round.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means that deflate may hold more, so it is called again until it
        // leaves room. After that the input is used up, and the next round can point next_in at
        // the piece again.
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
    // What goes out is whole pieces, so a size that is not a multiple of a mebibyte is rounded up.
    // The callers pass 300 mebibytes, which comes out exactly and matches the Content-Length that
    // one of them announces.
    const QByteArray piece(mebibyte, ' ');
    for (qint64 sent = 0; sent < size; sent += piece.size()) {
        if (!connection.write(piece)) {
            return;
        }
    }
}

// An answer of a few mebibytes, characters of several bytes all through it: read on a thread
// of its own while it arrives, it must give what the whole body gives.
const QByteArray& largeAnswer()
{
    // Built on the first call and shared from then on. The repeated element is 37 bytes long and
    // 1000 leaves a remainder of 1 when divided by 37, so cuts at every 1000 bytes move through
    // the element one byte at a time and also fall inside the two-byte and four-byte characters. A
    // reader that decodes the pieces separately would garble them.
    static const QByteArray body = [] {
        QByteArray bytes = "<?xml version=\"1.0\" encoding=\"utf-8\"?><r>";
        while (bytes.size() < 3 * mebibyte) {
            bytes += "<p>caf\xc3\xa9 \xf0\x9f\x98\x80 <v>not this one</v></p>";
        }
        // This last <v> holds another text than all those before it, so a search that picked the
        // last match would give 7 and fail the case.
        return bytes + "<v>7</v></r>";
    }();
    return body;
}

// The case of the large answer sent by script: the result is the first <v>'s text, the
// response box shows the whole answer.
HostileCase largeAnswerCase(const char* name, const HttpBounds& bounds, RawServer::Script script)
{
    // The script is moved into the row. The final 1 is the number of requests the server should
    // see: one press, no retry and no redirect.
    return {name,
            std::move(script),
            u"v"_s,
            bounds,
            u"not this one"_s,
            false,
            {},
            QString::fromUtf8(largeAnswer()),
            1};
}

// Answers that end badly or say something the exchange must not misread.
QList<HostileCase> answerCases(const HttpBounds& bounds)
{
    // A null string, given in the place where largeAnswerCase puts the whole answer expected in
    // the response box.
    const QString unchanged;
    QList<HostileCase> cases;
    for (const char* status : {"500 Internal Server Error", "401 Unauthorized", "404 Not Found",
                               "503 Service Unavailable"}) {
        const QByteArray line(status);
        // The expected message is cut from the status line itself: "404 Not Found" gives "404"
        // from first(3) and "Not Found" from sliced(4), hence "Error: 404 - Not Found (the
        // response was empty)". The name starts as nullptr and is set just below.
        HostileCase c{nullptr,
                      replyWith(httpHead(line, "Content-Length: 0\r\n")),
                      u"GetValueResult"_s,
                      bounds,
                      u"Error: "_s + QString::fromLatin1(line.first(3)) + u" - "_s +
                          QString::fromLatin1(line.sliced(4)) + u" (the response was empty)"_s,
                      false,
                      {},
                      unchanged,
                      1};
        // Picks a literal by the first and third digit of the status, so the pointer stays valid
        // for the whole run. The order matters: 401 has to be tested before the general branch for
        // 4xx. A status added to the list above needs a branch here too; 403, for one, would get
        // the name of the 404 case.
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
             // One chunk of 5 bytes and never the closing chunk of size 0. The redirect must not
             // be followed while its body is still open, so one request is expected, and the idle
             // bound of 300 ms ends the wait.
             c.write("HTTP/1.1 302 Found\r\nLocation: /loop\r\nTransfer-Encoding: chunked\r\n"
                     "\r\n5\r\nhello\r\n");
             c.waitForClose();
         },
         u"v"_s, idleBound(300ms), u"Error: 1003 - The response did not end: "_s, true,
         u"bytes arrived, then nothing for 0.3 seconds"_s, unchanged, 1},
        {"body without a length on a held connection",
         [](RawConnection& c) {
             // With neither a length nor chunks, only the close of the connection marks the end of
             // this body, and the script holds it open. The 47 bytes in the expected message count
             // the head as well: 17 for the status line, 24 for Content-Type, 2 for the blank line
             // and 4 for "<v>1".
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
    };
    return cases;
}

// Heads and trailers that pass what a head may hold.
QList<HostileCase> headCases(const HttpBounds& bounds)
{
    const QString unchanged;
    // The 8-byte body is complete and the chunk of size 0 has been sent, but not the blank line
    // that ends the message. Whatever a case appends is therefore read as trailer lines.
    const QByteArray chunked =
        httpHead("200 OK", "Content-Type: text/xml\r\nTransfer-Encoding: chunked\r\n") +
        "8\r\n<v>1</v>\r\n0\r\n";
    // About 200,000 bytes in one line: over the 100 KiB (102,400 bytes) allowed for a line, yet
    // under the 300 KiB allowed for all of them, so the error has to come from the bound on the
    // single line.
    const QByteArray longLine = "X-Long: " + QByteArray(200 * 1000, 'a') + "\r\n";
    return {
        {"endless trailer lines after a chunked body",
         [chunked](RawConnection& c) {
             if (!c.write(chunked)) {
                 return;
             }
             // Each trailer line is 44 bytes with its line end, so one write carries 44,000 bytes
             // and the seventh takes the total past 300 KiB (307,200 bytes).
             const QByteArray lines =
                 QByteArray("X-Trailer: 0123456789012345678901234567890\r\n").repeated(1000);
             // The work is done in the loop's condition: it ends as soon as a write fails because
             // the client hung up. The limit of 20000 rounds, about 880 MB, keeps the script
             // finite against a client that never stops reading.
             for (int i = 0; i < 20000 && c.write(lines); ++i) {
             }
         },
         u"v"_s,
         bounds,
         u"Error: 1016 - The trailer lines after the chunked body are larger than 300 KiB, the "
         "most a response's header lines may take"_s,
         false,
         {},
         unchanged,
         1},
        {"a header line over 100 KB",
         replyWith("HTTP/1.1 200 OK\r\n" + longLine + "Content-Length: 8\r\n\r\n<v>1</v>"),
         u"v"_s,
         bounds,
         u"Error: 1016 - A header line of the response is longer than 100 KiB"_s,
         false,
         {},
         unchanged,
         1},
        {"a trailer line over 100 KB",
         replyWith(chunked + longLine + "\r\n"),
         u"v"_s,
         bounds,
         u"Error: 1016 - A trailer line after the chunked body is too long"_s,
         false,
         {},
         unchanged,
         1},
    };
}

// A request of 20 MB that the server reads slowly but steadily, or stops reading.
QList<HostileCase> uploadCases()
{
    const QString unchanged;
    // replace() works in place, so it is given a copy and the shared request stays as it is. The
    // element added holds 20 million characters.
    const QString large = QString(request).replace(
        u"<id>string</id>"_s,
        u"<id>string</id><t>"_s + u"x"_s.repeated(20 * 1000 * 1000) + u"</t>"_s);
    // The same text after the value 42 has taken the place of "string", which is what the server
    // should be sent. The long run of x does not contain that word and is left alone.
    const QString largeFilled = QString(large).replace(u"string"_s, u"42"_s);
    HostileCase steady{
        "a server reading a 20 MB request slowly but steadily is not cut off",
        [](RawConnection& c) {
            // `read` counts from the first byte of the request, head included, and `needed` stays
            // at -1 until the head is complete. The script must read the whole request before it
            // answers.
            qsizetype read = 0;
            qsizetype needed = -1;
            QByteArray head;
            while (needed < 0 || read < needed) {
                const QByteArray bytes = c.receive(128 * 1024);
                if (bytes.isEmpty()) {
                    return;
                }
                read += bytes.size();
                if (needed < 0) {
                    head += bytes;
                    const qsizetype end = head.indexOf("\r\n\r\n");
                    const qsizetype at = head.toLower().indexOf("content-length:");
                    if (end >= 0 && at >= 0) {
                        // Total size of the request: the offset of the blank line, its 4 bytes,
                        // then the announced length. With the blank line at 200 and a length of
                        // 1000, needed is 1204. The 15 skips "content-length:", which was searched
                        // in lower case because the case of header names is free.
                        needed = end + 4 +
                                 head.sliced(at + 15).split('\r').first().trimmed().toLongLong();
                    }
                }
                // At 128 KiB a round, 20 MB takes about 153 rounds, so the pauses alone add up to
                // some 1.5 seconds. That is three times the idle bound of 500 ms, while a single
                // pause is far below it: the upload passes only if progress restarts the bound.
                if (!c.pause(10ms)) {
                    return;
                }
            }
            c.write(httpResponse(200, answer));
        },
        u"GetValueResult"_s,
        idleBound(500ms),
        u"7"_s,
        false,
        {},
        QString::fromUtf8(answer),
        1,
        u"42"_s,
        large,
        u"urn:test/GetValue"_s,
        {},
        largeFilled,
        RawServer::Reading::ByScript};
    // The script reads nothing, so the upload stops once the socket buffers are full. How many
    // bytes they take depends on the system, so the expected message is given in two parts around
    // that number. The pause of 10 seconds is far longer than the idle bound of 300 ms.
    HostileCase stalled{"a stalled upload ends at the idle bound",
                        [](RawConnection& c) { c.pause(10s); },
                        u"GetValueResult"_s,
                        idleBound(300ms),
                        u"Error: 1003 - The upload stalled: the server took "_s,
                        true,
                        u" bytes of the request, then nothing for 0.3 seconds"_s,
                        unchanged,
                        1,
                        u"42"_s,
                        large,
                        u"urn:test/GetValue"_s,
                        {},
                        largeFilled,
                        RawServer::Reading::ByScript};
    return {steady, stalled};
}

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
             c.write(httpHead("200 OK", "Content-Type: text/xml\r\nContent-Length: 1000\r\n") +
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
             c.write(httpHead("200 OK", "Content-Type: text/xml\r\nContent-Length: 10\r\n"));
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
             c.write(httpHead("200 OK", "Content-Type: text/xml\r\nContent-Length: 8\r\n") +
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
             c.write(httpHead("200 OK", "Content-Type: text/xml\r\nContent-Length: 5000\r\n") +
                     answer);
         },
         u"GetValueResult"_s, bounds, u"Error: 18 - "_s, true, u"bytes remaining"_s, unchanged, 1},
        {"Content-Length beyond 64 bits with a short body",
         replyWith(httpHead("200 OK", "Content-Type: text/xml\r\n"
                                      "Content-Length: 99999999999999999999999\r\n") +
                   answer.first(100)),
         u"GetValueResult"_s,
         bounds,
         u"Error: 1018 - The Content-Length of the response cannot be read"_s,
         false,
         {},
         unchanged,
         1},
        {"Content-Length that is not a number",
         replyWith(httpHead("200 OK", "Content-Type: text/xml\r\nContent-Length: 12abc\r\n") +
                   answer),
         u"GetValueResult"_s,
         bounds,
         u"Error: 1018 - The Content-Length of the response cannot be read"_s,
         false,
         {},
         unchanged,
         1},
        {"negative Content-Length",
         replyWith(httpHead("200 OK", "Content-Type: text/xml\r\nContent-Length: -1\r\n") + answer),
         u"GetValueResult"_s,
         bounds,
         u"Error: 1018 - The Content-Length of the response cannot be read"_s,
         false,
         {},
         unchanged,
         1},
        {"broken chunked encoding",
         [](RawConnection& c) {
             c.write(
                 httpHead("200 OK", "Content-Type: text/xml\r\nTransfer-Encoding: chunked\r\n") +
                 "5\r\n<v>1<\r\nzz\r\n/v>\r\n0\r\n\r\n");
         },
         u"v"_s, bounds, u"Error: 56 - "_s, true, u"chunk"_s, unchanged, 1},
        {"chunked body cut off before its last chunk",
         [](RawConnection& c) {
             c.write(
                 httpHead("200 OK", "Content-Type: text/xml\r\nTransfer-Encoding: chunked\r\n") +
                 "5\r\n<v>1<\r\n");
         },
         u"v"_s,
         bounds,
         u"Error: 18 - "_s,
         true,
         {},
         unchanged,
         1},
        {"300 MiB body",
         [](RawConnection& c) {
             const qint64 size = 300 * mebibyte;
             if (c.write(httpHead("200 OK", "Content-Type: text/xml\r\nContent-Length: " +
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
             if (c.write(httpHead("200 OK", "Content-Type: text/xml\r\n"))) {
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
        largeAnswerCase(
            "a large answer in writes of a kilobyte, read as it arrives", bounds,
            [](RawConnection& c) {
                const QByteArray& body = largeAnswer();
                if (!c.write(httpHead("200 OK", "Content-Type: text/xml; charset=utf-8\r\n"
                                                "Content-Length: " +
                                                    QByteArray::number(body.size()) + "\r\n"))) {
                    return;
                }
                for (qsizetype at = 0; at < body.size(); at += 1000) {
                    if (!c.write(body.sliced(at, qMin<qsizetype>(1000, body.size() - at)))) {
                        return;
                    }
                }
            }),
        largeAnswerCase(
            "a large chunked answer without a length, read as it arrives", bounds,
            [](RawConnection& c) {
                const QByteArray& body = largeAnswer();
                if (!c.write(httpHead("200 OK", "Content-Type: text/xml; charset=utf-8\r\n"
                                                "Transfer-Encoding: chunked\r\n"))) {
                    return;
                }
                for (qsizetype at = 0; at < body.size(); at += 70000) {
                    const QByteArray chunk =
                        body.sliced(at, qMin<qsizetype>(70000, body.size() - at));
                    if (!c.write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n")) {
                        return;
                    }
                }
                c.write("0\r\n\r\n");
            }),
        {"redirect loop",
         replyWith(httpHead("302 Found", "Location: /loop\r\nContent-Length: 0\r\n")),
         u"GetValueResult"_s,
         bounds,
         u"Error: 47 - Maximum (10) redirects followed"_s,
         false,
         {},
         unchanged,
         11},
        {"redirect to a file: address",
         replyWith(httpHead("302 Found", "Location: file:///etc/passwd\r\nContent-Length: 0\r\n")),
         u"GetValueResult"_s, bounds, u"Error: 1006 - "_s, true, u"file"_s, unchanged, 1},
        {"redirect to an ftp: address",
         replyWith(httpHead("301 Moved", "Location: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n")),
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
         replyWith(httpHead("500 Internal Server Error",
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
    cases += headCases(bounds);
    cases += uploadCases();
    cases += answerCases(bounds);
    return cases;
}

// The cases, made once: some carry texts of megabytes.
const QList<HostileCase>& allCases()
{
    // The data function and the test both go through this list, and a row is found again by its
    // index, so the list must not be rebuilt or reordered between the two.
    static const QList<HostileCase> cases = hostileCases();
    return cases;
}

} // namespace

class HostileServersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void press_hostileServer_data() { addRows(allCases()); }
    void press_hostileServer();
    void press_gzipBomb_endsAtTheSizeBound();
    void press_connectionNeverAccepted_endsAtTheConnectBound();
};

void HostileServersTest::press_hostileServer()
{
    // The row carries just the position of its case; the case itself, which may hold megabytes, is
    // read from the shared list.
    QFETCH(int, index);
    pressCase(allCases().at(index));
}

void HostileServersTest::press_gzipBomb_endsAtTheSizeBound()
{
    // Content-Length gives the compressed size, which is far below the bound, so the error can
    // come only from counting the bytes after they are unpacked.
    const QByteArray bomb = gzipOfBlanks(300 * mebibyte);
    // Guards the premise of the test: a stream that was itself near the bound would give the same
    // error without showing that unpacked bytes are counted.
    QVERIFY2(bomb.size() < 2 * mebibyte, QByteArray::number(bomb.size()).constData());
    RawServer server(
        replyWith(httpHead("200 OK", "Content-Type: text/xml\r\nContent-Encoding: gzip\r\n"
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
    // Has to come before listen(), which hands the size of the queue to the system.
    server.setListenBacklogSize(0);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // Otherwise Qt would accept the filler as soon as events are processed, and its place in the
    // queue would be free again.
    server.pauseAccepting();
    QTcpSocket filler;
    filler.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // The filler must hold its place before the press begins, and it stays connected until the end
    // of the test.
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
    // The system's own limit for a connection is usually much longer, so the message alone would
    // not show that the wait was short. The 3 seconds leave room for a slow machine.
    QVERIFY(clock.elapsed() < 3000);
    QCOMPARE(fields.wsResponse, u"waiting...\r\n"_s);
    checkAnswersAgain(fields);
}

QTEST_GUILESS_MAIN(HostileServersTest)
#include "test_hostile_servers.moc"
