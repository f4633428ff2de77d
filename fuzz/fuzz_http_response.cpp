// The HTTP response path with any bytes from the server: the tests' loopback server answers
// each exchange with the input, closing the connection or holding it open. Whatever comes, the
// exchange ends within its bounds, the response shown stays under the cap, an error
// text has its form and names a cause, and a well-framed answer is shown and searched as sent.
#include "fuzz_text.h"

#include <soap/extraction.h>
#include <soap/response_decoding.h>
#include <soap/xml_request_devi.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <mutex>
#include <support/raw_server.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// What the server answers the next exchange with, and whether it then holds the connection
// open until the client hangs up.
struct Answer {
    std::mutex mutex;
    QByteArray bytes;
    bool hold = false;
};

Answer& answer()
{
    static Answer instance;
    return instance;
}

RawServer& server()
{
    static RawServer instance([](RawConnection& connection) {
        QByteArray bytes;
        bool hold = false;
        {
            Answer& next = answer();
            const std::lock_guard lock(next.mutex);
            bytes = next.bytes;
            hold = next.hold;
        }
        if (connection.write(bytes) && hold) {
            connection.waitForClose();
        }
    });
    return instance;
}

// The exchange runs on an event loop.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz_http_response";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

const QString request =
    u"<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
    "envelope/\"><soap:Body><Get/></soap:Body></soap:Envelope>"_s;
const QString fields = u"v,w"_s;

// "Error: " + a decimal code (maybe negative) + " - " + a description that is not empty.
bool hasErrorForm(const QString& result)
{
    QStringView rest = QStringView(result).sliced(7);
    if (rest.startsWith(u'-')) {
        rest = rest.sliced(1);
    }
    qsizetype digits = 0;
    while (digits < rest.size() && rest[digits].isDigit()) {
        ++digits;
    }
    return digits > 0 && rest.sliced(digits).startsWith(u" - ") &&
           !rest.sliced(digits + 3).trimmed().isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int mode = input.ConsumeIntegralInRange<int>(0, 5);
    const int status = input.ConsumeIntegralInRange<int>(200, 599);
    const QByteArray bytes = lastPart(input);

    HttpBounds bounds;
    bounds.connect = 2s;
    bounds.idle = 150ms;
    bounds.maxBodyBytes = 2048;
    bounds.maxRedirects = 2;

    // 0, 1: the bytes as the whole answer, the connection then closed or held open;
    // 2: the bytes as the body of a well-framed answer; 3: an error status with no body;
    // 4: the bytes as the trailer of a chunked body; 5: the bytes as a trailer line sent again
    // and again, past the bound on a head.
    QByteArray reply = bytes;
    const QByteArray chunked =
        httpHead("200 OK", "Transfer-Encoding: chunked\r\n") + "8\r\n<v>1</v>\r\n0\r\n";
    const bool oneLine = !bytes.isEmpty() && !bytes.contains('\r') && !bytes.contains('\n');
    if (mode == 2) {
        reply = httpResponse(200, bytes, {});
    } else if (mode == 3) {
        reply = httpHead(QByteArray::number(status) + " Reason", "Content-Length: 0\r\n");
    } else if (mode == 4) {
        reply = chunked + bytes + "\r\n";
    } else if (mode == 5 && !bytes.isEmpty()) {
        // Lines of some length: a flood of tiny ones would only be slow.
        QByteArray line = bytes;
        while (line.size() < 256) {
            line += bytes;
        }
        reply = chunked + (line + "\r\n").repeated(400 * 1024 / (line.size() + 2) + 1);
    }
    {
        Answer& next = answer();
        const std::lock_guard lock(next.mutex);
        next.bytes = reply;
        next.hold = mode == 1;
    }

    QString shown;
    int showings = 0;
    XMLRequestDevi exchange(
        [&shown, &showings](const QString& response) {
            shown = response;
            ++showings;
        },
        bounds);
    ensureApplication();
    QString result;
    QEventLoop ended;
    QObject::connect(&exchange, &XMLRequestDevi::finished, &ended,
                     [&result, &ended](const QString& text) {
                         result = text;
                         ended.quit();
                     });
    QElapsedTimer clock;
    clock.start();
    exchange.PostWebservice(fields, server().url(u"/svc"_s), u"urn:a"_s, request);
    ended.exec();
    const qint64 elapsed = clock.elapsed();

    // Each connection (the first and two redirects) ends at the latest one idle bound after its
    // last byte.
    FUZZ_CHECK(elapsed < 3 * (150 + 300) + 500);
    FUZZ_CHECK(showings <= 1);
    FUZZ_CHECK(shown.size() <= 2 * bounds.maxBodyBytes);
    const bool failed = result.startsWith(u"Error: ");
    if (failed) {
        FUZZ_CHECK(hasErrorForm(result));
    }
    if (showings == 0) {
        FUZZ_CHECK(failed);
    }
    if (mode == 2 && bytes.size() <= bounds.maxBodyBytes) {
        FUZZ_CHECK(showings == 1);
        FUZZ_CHECK(shown == decodeResponse(bytes, {}));
        FUZZ_CHECK(result == Extraction::resultOf(fields, shown));
    }
    if (mode == 2 && bytes.size() > bounds.maxBodyBytes) {
        FUZZ_CHECK(result.startsWith(u"Error: 1004 - "));
    }
    if (mode == 3 && status >= 400) {
        FUZZ_CHECK(result == u"Error: %1 - Reason (the response was empty)"_s.arg(status));
    }
    if (mode == 4 && bytes.isEmpty()) {
        FUZZ_CHECK(result == u"1,N/A");
    }
    if (mode == 5 && oneLine) {
        FUZZ_CHECK(failed); // one line of the bytes, again and again: no trailer ends
    }
    if (mode == 3 && status < 300) {
        FUZZ_CHECK(!failed || result == Extraction::resultOf(fields, shown));
    }
    return 0;
}
