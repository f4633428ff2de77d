#include <soap/ascii_widening.h>
#include <soap/response_decoder.h>
#include <soap/response_decoding.h>
#include <soap/xml_document.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <support/icu_round_trip.h>
#include <unicode/ucnv.h>
#include <vector>

using namespace Qt::StringLiterals;

class AdaptersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void xmlDocument_roundTrip_data();
    void xmlDocument_roundTrip();
    void xmlDocument_externalEntity_isNotRead();
    void xmlDocument_notWellFormed_saysWhereAndIsEmpty();
    void decodeResponse_data();
    void decodeResponse();
    void widenAscii_everyWayAlike();
    void decoder_announcedLengthFarBeyondTheBody_holdsLittle();
    void decodeResponse_everyIcuCharset_data();
    void decodeResponse_everyIcuCharset();
    void charsetOf_data();
    void charsetOf();
};

void AdaptersTest::xmlDocument_roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("serialized");
    const QString head = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"_s;
    QTest::newRow("declaration is written in UTF-8")
        << u"<?xml version=\"1.0\" encoding=\"utf-8\"?><a>é</a>"_s << head + u"<a>é</a>\n"_s;
    QTest::newRow("whitespace-only text is kept")
        << u"<?xml version=\"1.0\"?><a><b>&#xa0;</b><c> </c></a>"_s
        << head + u"<a><b>\u00a0</b><c> </c></a>\n"_s;
    QTest::newRow("attribute order is kept")
        << u"<?xml version=\"1.0\"?><a z=\"1\" b=\"2\" m=\"3\"/>"_s
        << head + u"<a z=\"1\" b=\"2\" m=\"3\"/>\n"_s;
    QTest::newRow("line breaks and indentation are kept")
        << u"<?xml version=\"1.0\"?>\r\n<a>\r\n  <b>x</b>\r\n</a>"_s
        << head + u"<a>\n  <b>x</b>\n</a>\n"_s;
    QTest::newRow("a document type declaration is kept")
        << u"<?xml version=\"1.0\"?><!-- c --><!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"_s
        << head + u"<!-- c -->\n<!DOCTYPE a [\n<!ENTITY e \"x\">\n]>\n<a>&e;</a>\n"_s;
    QTest::newRow("a declaration of another encoding does not change the text")
        << u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>ñ</a>"_s << head + u"<a>ñ</a>\n"_s;
}

void AdaptersTest::xmlDocument_roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, serialized);
    XmlDocument document;
    QVERIFY(document.LoadXml(text));
    QCOMPARE(document.xml(), serialized);
}

void AdaptersTest::xmlDocument_externalEntity_isNotRead()
{
    QTemporaryDir dir;
    QFile secret(dir.filePath(u"secret.txt"_s));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("TOP-SECRET");
    secret.close();
    XmlDocument document;
    document.LoadXml(u"<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file://"_s +
                     secret.fileName() + u"\">]><a>&e;</a>"_s);
    QVERIFY(!document.xml().contains(u"TOP-SECRET"));
}

void AdaptersTest::xmlDocument_notWellFormed_saysWhereAndIsEmpty()
{
    XmlDocument document;
    QVERIFY(!document.LoadXml(u"<?xml version=\"1.0\"?>\n<a>\n<b></a>"_s));
    QCOMPARE(document.parseError().line, 3);
    QVERIFY(!document.parseError().message.isEmpty());
    QCOMPARE(document.xml(), QString());
}

void AdaptersTest::decodeResponse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain UTF-8") << QByteArray("<a>\xc3\xa9</a>") << QByteArray("text/xml")
                                 << u"<a>é</a>"_s;
    QTest::newRow("UTF-8 BOM wins over the charset")
        << QByteArray("\xef\xbb\xbf<a>\xc3\xa9</a>") << QByteArray("text/xml; charset=latin1")
        << u"<a>é</a>"_s;
    QTest::newRow("UTF-16LE BOM") << QByteArray("\xff\xfe<\0a\0>\0", 8) << QByteArray() << u"<a>"_s;
    QTest::newRow("quoted charset")
        << QByteArray("\xe9") << QByteArray("text/xml; charset=\"ISO-8859-1\"") << u"é"_s;
    QTest::newRow("Shift_JIS") << QByteArray("\x82\xa0") << QByteArray("text/xml;charset=Shift_JIS")
                               << u"あ"_s;
    QTest::newRow("unknown charset falls to the declaration")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\x80")
        << QByteArray("text/xml; charset=no-such-thing")
        << u"<?xml version=\"1.0\" encoding=\"windows-1252\"?>€"_s;
    QTest::newRow("unknown everything falls to UTF-8")
        << QByteArray("<?xml version='1.0' encoding='bogus'?>\xc3\xa9")
        << QByteArray("text/xml; charset=bogus") << u"<?xml version='1.0' encoding='bogus'?>é"_s;
    QTest::newRow("NUL bytes are kept")
        << QByteArray("a\0b", 3) << QByteArray() << QString(u"a\0b"_s.constData(), 3);
    QTest::newRow("sequence cut short at the end is not dropped")
        << QByteArray("a\xe2\x82") << QByteArray() << u"a\ufffd\ufffd"_s;
    // Longer than the kilobyte that settles the charset, so that the pieces are decoded as
    // they come.
    const QByteArray mixed =
        "<a>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80x\xe2\x82<\xc3\x80\x80\xed\xa0\x80"
        "\xf4\x90\x80\x80\xc0\xaf\xff\xef\xbb\xbf</a>";
    // Qt marks each byte of a broken sequence but the bytes of a cut-off one: "\xe2\x82<" is
    // two, a surrogate or a code point past U+10FFFF one a byte.
    const QString mixedText = u"<a>é€😀x"_s + QString(2, QChar::ReplacementCharacter) + u"<À"_s +
                              QString(11, QChar::ReplacementCharacter) + u"\ufeff</a>"_s;
    QTest::newRow("long UTF-8, broken sequences and a U+FEFF inside")
        << mixed.repeated(60) << QByteArray("text/xml") << mixedText.repeated(60);
    QTest::newRow("long UTF-8 after a BOM")
        << "\xef\xbb\xbf" + mixed.repeated(60) << QByteArray() << mixedText.repeated(60);
    QTest::newRow("long UTF-8 cut off at the end")
        << mixed.repeated(60) + "\xf0\x9f\x98" << QByteArray()
        << mixedText.repeated(60) + QString(3, QChar::ReplacementCharacter);
    QTest::newRow("long Latin-1 by the declaration")
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
               QByteArray("\xe9\xff<a>").repeated(400)
        << QByteArray("text/xml")
        << u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"_s + u"é\u00ff<a>"_s.repeated(400);
    // Runs of ASCII of every length around 32 (widened as they stand) beside whole, broken and
    // cut-off sequences and a U+FEFF, at every offset.
    QByteArray runs;
    QByteArray latinRuns;
    for (int run = 0; run < 100; ++run) {
        runs += QByteArray(run, 'x') + mixed.mid(run % mixed.size(), 7);
        latinRuns += QByteArray(run, '<') + "\xe9\x80";
    }
    QTest::newRow("long UTF-8, runs of ASCII between the sequences")
        << runs.repeated(3) << QByteArray("text/xml") << QString::fromUtf8(runs.repeated(3));
    QTest::newRow("long UTF-8, ASCII first, a BOM later")
        << QByteArray(2000, 'y') + "\xef\xbb\xbf" + runs << QByteArray()
        << QString(2000, u'y') + QChar(0xfeff) + QString::fromUtf8(runs);
    QTest::newRow("long Latin-1, runs of ASCII between the others")
        << latinRuns << QByteArray("text/xml; charset=iso-8859-1")
        << QString::fromLatin1(latinRuns);
    QTest::newRow("long UTF-16 by the charset, decoded whole")
        << QByteArray("<\0a\0>\0", 6).repeated(400) + 'x'
        << QByteArray("text/xml; charset=utf-16le") << u"<a>"_s.repeated(400) + u"\ufffd"_s;
    QTest::newRow("long Shift_JIS, decoded whole")
        << QByteArray("\x82\xa0").repeated(600) + "\x82" << QByteArray("text/xml;charset=Shift_JIS")
        << u"あ"_s.repeated(600) + u"\ufffd"_s;
}

namespace {

// body given to a ResponseDecoder in pieces whose ends follow edges (each the size of a piece).
QString decodedInPieces(const QByteArray& body, const QByteArray& contentType,
                        const QList<qsizetype>& sizes, qint64 expected)
{
    ResponseDecoder decoder(contentType, expected);
    qsizetype at = 0;
    for (const qsizetype size : sizes) {
        const qsizetype piece = qMin(size, body.size() - at);
        decoder.feed(QByteArrayView(body).sliced(at, piece));
        at += piece;
    }
    decoder.feed(QByteArrayView(body).sliced(at));
    return decoder.finish();
}

} // namespace

void AdaptersTest::decodeResponse()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(::decodeResponse(body, contentType), text);

    // In pieces, wherever their edges fall, with the length known or not: the same text.
    QCOMPARE(decodedInPieces(body, contentType, {}, 0), text);
    QCOMPARE(decodedInPieces(body, contentType, QList<qsizetype>(body.size(), 1), body.size()),
             text);
    for (qsizetype edge = 0; edge <= qMin<qsizetype>(body.size(), 64); ++edge) {
        QCOMPARE(decodedInPieces(body, contentType, {1024 + edge}, 0), text);
        QCOMPARE(decodedInPieces(body, contentType, {edge, 1}, body.size()), text);
    }
    QRandomGenerator random(20261224);
    for (int round = 0; round < 50; ++round) {
        QList<qsizetype> sizes;
        for (qsizetype at = 0; at < body.size();) {
            sizes.append(1 + qsizetype(random.bounded(round % 2 == 0 ? 8 : 2000)));
            at += sizes.back();
        }
        QCOMPARE(decodedInPieces(body, contentType, sizes, round % 3 == 0 ? 0 : body.size() / 2),
                 text);
    }
}

// Every way of widening takes ASCII up to the first block of 32 bytes that is not all ASCII (or
// the last whole one), something whenever the first block is, and writes exactly those units,
// wherever the text lies.
void AdaptersTest::widenAscii_everyWayAlike()
{
    QRandomGenerator random(20270103);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes(qsizetype(random.bounded(300)), 'a');
        for (char& byte : bytes) {
            byte = char(random.bounded(round % 3 == 0 ? 256 : 128));
        }
        if (!bytes.isEmpty() && round % 2 == 0) {
            bytes[random.bounded(int(bytes.size()))] = char(0x80 + random.bounded(128));
        }
        const auto ascii = [&](qsizetype from, qsizetype to) {
            return std::all_of(bytes.cbegin() + from, bytes.cbegin() + to,
                               [](char byte) { return uchar(byte) < 0x80; });
        };
        for (const Widening widening : availableWidenings()) {
            std::vector<char16_t> out(size_t(bytes.size()) + 32, u'\uffff');
            const qsizetype offset = random.bounded(16);
            const qsizetype taken = widenAsciiWith(widening, bytes, out.data() + offset);
            QVERIFY(taken <= bytes.size() && ascii(0, taken));
            for (qsizetype i = 0; i < qsizetype(out.size()); ++i) {
                const bool written = i >= offset && i < offset + taken;
                QCOMPARE(out[size_t(i)], written ? char16_t(uchar(bytes[i - offset])) : u'\uffff');
            }
            if (widening == Widening::None || bytes.size() < 32 || !ascii(0, 32)) {
                QCOMPARE(taken, 0);
            } else {
                QVERIFY(taken > 0);
                QVERIFY(taken + 32 > bytes.size() || !ascii(taken, taken + 32));
            }
        }
    }
}

namespace {

double residentMb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.sliced(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return -1;
}

} // namespace

// A server may announce far more than it sends: the text's pages are faulted in ahead of what
// came, not for all that was announced.
void AdaptersTest::decoder_announcedLengthFarBeyondTheBody_holdsLittle()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's allocator keeps its own pages");
#endif
    const double before = residentMb();
    ResponseDecoder decoder("text/xml; charset=utf-8", qint64(512) << 20);
    const QByteArray piece = QByteArray("<a>text</a>").repeated(100000);
    decoder.feed(piece);
    const double grown = residentMb() - before;
    QVERIFY2(before > 0 && grown < 64, qPrintable(QString::number(grown)));
    QCOMPARE(decoder.finish(), QString::fromUtf8(piece));
}

// Every charset ICU knows, under each of its names, named by the Content-Type and by the XML
// declaration: the body is read in it (or as UTF-8 where it cannot be), and a body cut off
// anywhere is read too. (A stateful converter cloned by ICU 72 shared its parts with the clone,
// and closing both crashed.)
void AdaptersTest::decodeResponse_everyIcuCharset_data()
{
    QTest::addColumn<QByteArray>("name");
    const int32_t count = ucnv_countAvailable();
    QVERIFY(count > 100);
    for (int32_t i = 0; i < count; ++i) {
        const char* name = ucnv_getAvailableName(i);
        UErrorCode error = U_ZERO_ERROR;
        const uint16_t aliases = ucnv_countAliases(name, &error);
        for (uint16_t a = 0; a < qMax<uint16_t>(aliases, 1); ++a) {
            error = U_ZERO_ERROR;
            const char* alias = aliases == 0 ? name : ucnv_getAlias(name, a, &error);
            if (U_SUCCESS(error) && alias && *alias) {
                QTest::addRow("%s", alias) << QByteArray(alias);
            }
        }
    }
}

void AdaptersTest::decodeResponse_everyIcuCharset()
{
    QFETCH(QByteArray, name);
    const QByteArray header = "text/xml; charset=" + name;
    const QString text = u"<a>1 é あ</a>"_s;
    const QByteArray encoded = encodedByIcu(name.constData(), text);
    if (!encoded.isEmpty()) {
        QCOMPARE(::decodeResponse(encoded, header), text);
    }
    // Cut off anywhere, and plain ASCII: some text comes back, the same each time.
    const QByteArray ascii = "<a>1</a>";
    for (const QByteArray& body : {encoded.chopped(qMin<qsizetype>(encoded.size(), 1)),
                                   encoded.first(encoded.size() / 2), ascii}) {
        const QString decoded = ::decodeResponse(body, header);
        QVERIFY(body.isEmpty() || !decoded.isEmpty());
        QCOMPARE(::decodeResponse(body, header), decoded);
    }
    // The XML declaration names it when the header does not: the same text as by the header.
    const QByteArray declared = "<?xml version=\"1.0\" encoding=\"" + name + "\"?><a>1</a>";
    QCOMPARE(::decodeResponse(declared, "text/xml"), ::decodeResponse(declared, header));
    // In pieces, past the kilobyte that settles the charset, by the header and by the
    // declaration: the same text as whole.
    const QByteArray longer = (encoded.isEmpty() ? ascii : encoded).repeated(200);
    const QByteArray longDeclared = "<?xml version=\"1.0\" encoding=\"" + name + "\"?>" + longer;
    for (const auto& [body, type] :
         {std::pair{longer, header}, std::pair{longDeclared, QByteArray("text/xml")}}) {
        QCOMPARE(decodedInPieces(body, type, {700, 1, 3, 500, 2, 333}, body.size()),
                 ::decodeResponse(body, type));
    }
}

void AdaptersTest::charsetOf_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("charset");
    QTest::newRow("none") << QByteArray("text/xml") << QByteArray();
    QTest::newRow("after another parameter")
        << QByteArray("text/xml; action=\"x\"; Charset = utf-8 ") << QByteArray("utf-8");
    QTest::newRow("empty value") << QByteArray("text/xml; charset=") << QByteArray();
}

void AdaptersTest::charsetOf()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, charset);
    QCOMPARE(::charsetOf(contentType), charset);
}

QTEST_GUILESS_MAIN(AdaptersTest)
#include "test_adapters.moc"
