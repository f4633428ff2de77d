// Servers whose answers hold bytes and charsets the decoding must not misread.
#include "hostile_cases.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Hostile;

namespace {

// Answers whose bytes or charsets the decoding must not misread.
QList<HostileCase> decodingCases()
{
    // Byte strings holding NUL are given a length, as a plain literal would end at the first one:
    // 34 bytes of UTF-32 are eight characters and two bytes left over, hence one U+FFFD at the
    // end. Literals are split where the next character would join the escape before it, as b would
    // after \xfe. In the UTF-16 row, bytes 3c 76 pair up as U+763C, so no tag is left to find. The
    // chunk size c is 12, the byte count of the element with its two-byte é; change both together.
    const HttpBounds bounds = shortBounds();
    return {
        {"invalid UTF-8 becomes U+FFFD",
         replyWith(httpResponse(200, "<v>a\xff\xfe"
                                     "b</v><w>\xed\xa0\x80</w>")),
         u"v,w"_s,
         bounds,
         u"a\ufffd\ufffdb,\ufffd\ufffd\ufffd"_s,
         false,
         {},
         u"<v>a\ufffd\ufffdb</v><w>\ufffd\ufffd\ufffd</w>"_s,
         1},
        {"UTF-8 cut off at the end becomes U+FFFD",
         replyWith(httpResponse(200, "<v>caf\xc3\xa9</v>\xc3")),
         u"v"_s,
         bounds,
         u"café"_s,
         false,
         {},
         u"<v>café</v>\ufffd"_s,
         1},
        {"NUL bytes are kept",
         replyWith(httpResponse(200, QByteArray("<v>a\0b</v>\0", 11))),
         u"v"_s,
         bounds,
         QString::fromUtf16(u"a\0b", 3),
         false,
         {},
         QString::fromUtf16(u"<v>a\0b</v>\0", 11),
         1},
        {"unknown charset falls back to UTF-8",
         replyWith(httpResponse(200, "<v>\xc3\xa9</v>", "text/xml; charset=x-no-such-charset")),
         u"v"_s,
         bounds,
         u"é"_s,
         false,
         {},
         u"<v>é</v>"_s,
         1},
        {"Latin-1 body declared as UTF-8",
         replyWith(httpResponse(200, "<v>caf\xe9</v>", "text/xml; charset=utf-8")),
         u"v"_s,
         bounds,
         u"caf\ufffd"_s,
         false,
         {},
         u"<v>caf\ufffd</v>"_s,
         1},
        {"ASCII body declared as UTF-16",
         replyWith(httpResponse(200, "<v>1</v>", "text/xml; charset=utf-16le")),
         u"v"_s,
         bounds,
         u"N/A"_s,
         false,
         {},
         u"\u763c\u313e\u2f3c\u3e76"_s,
         1},
        {"UTF-32 body cut off at the end",
         replyWith(httpResponse(200,
                                QByteArray("<\0\0\0v\0\0\0>\0\0\0"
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
         replyWith(httpResponse(200,
                                QByteArray("<\0\0\0v\0\0\0>\0\0\0\xff\xff\xff\xb5\0\xd8\0\0"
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
         replyWith(httpResponse(200, "<", "text/xml; charset=utf-16le")),
         u"v"_s,
         bounds,
         u"N/A"_s,
         false,
         {},
         u"\ufffd"_s,
         1},
        {"Shift_JIS with an unreadable byte and a cut-off character",
         replyWith(httpResponse(200, "<v>\x82\xa0\xff</v>\x82", "text/xml; charset=Shift_JIS")),
         u"v"_s,
         bounds,
         u"あ\ufffd"_s,
         false,
         {},
         u"<v>あ\ufffd</v>\ufffd"_s,
         1},
        {"UTF-7 cut off after a +",
         replyWith(httpResponse(200, "<v>1</v>+", "text/xml; charset=utf-7")),
         u"v"_s,
         bounds,
         u"1"_s,
         false,
         {},
         u"<v>1</v>\ufffd"_s,
         1},
        {"HZ cut off after a shift",
         replyWith(httpResponse(200, "<v>1</v>~{", "text/xml; charset=HZ-GB-2312")),
         u"v"_s,
         bounds,
         u"1"_s,
         false,
         {},
         u"<v>1</v>\ufffd"_s,
         1},
        {"SCSU cut off after a switch to Unicode",
         replyWith(httpResponse(200, "<v>1</v>\x0f", "text/xml; charset=SCSU")),
         u"v"_s,
         bounds,
         u"1"_s,
         false,
         {},
         u"<v>1</v>\ufffd"_s,
         1},
        {"compound text named by the charset, cut off after an escape",
         replyWith(httpResponse(200, "<v>1</v>\x1b", "text/xml; charset=x11-compound-text")),
         u"v"_s,
         bounds,
         u"1"_s,
         false,
         {},
         u"<v>1</v>\ufffd"_s,
         1},
        {"compound text named only by the XML declaration",
         replyWith(httpResponse(200, "<?xml version=\"1.0\" encoding=\"COMPOUND_TEXT\"?><v>1</v>",
                                "text/xml")),
         u"v"_s,
         bounds,
         u"1"_s,
         false,
         {},
         u"<?xml version=\"1.0\" encoding=\"COMPOUND_TEXT\"?><v>1</v>"_s,
         1},
        {"a chunked trailer's Content-Type leaves the charset alone",
         replyWith(httpHead("200 OK", "Content-Type: text/xml; charset=utf-8\r\nTrailer: "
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
}

// The cases, made once: some carry texts of megabytes.
const QList<HostileCase>& allCases()
{
    // The list is built on the first call and lives until the program ends. Both slots get a
    // reference to this one list, so an index handed out while the rows are added still names the
    // same case when the row runs.
    static const QList<HostileCase> cases = decodingCases();
    return cases;
}

} // namespace

// The class holds no checks of its own: the cases above say what is sent and expected, and
// pressCase carries one out. To cover another charset, add an entry to decodingCases; no slot has
// to change.
class HostileCharsetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the test slot and then runs that slot for each row added. The
    // rows carry a case's place in the list rather than the case itself.
    void press_hostileServer_data() { addRows(allCases()); }
    void press_hostileServer();
};

void HostileCharsetsTest::press_hostileServer()
{
    // The column must exist under exactly this name and type, or the fetch ends the test program;
    // addRows therefore has to provide an int column called index.
    QFETCH(int, index);
    // at() hands back a reference into the static list, so the case is not copied and stays valid
    // for the whole exchange. The index must be within the list, which holds as long as the rows
    // were made from the same allCases().
    pressCase(allCases().at(index));
}

// Only a QCoreApplication is created, which gives the event loop that Qt's networking relies on
// without needing a display.
QTEST_GUILESS_MAIN(HostileCharsetsTest)
#include "test_hostile_charsets.moc"
