#include <soap/extraction.h>
#include <soap/field_search.h>
#include <soap/response_decoding.h>
#include <soap/response_reader.h>
#include <soap/tag_scan.h>
#include <soap/upper_case.h>
#include <soap/xml_request_devi.h>

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

class ExtractionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buscarXML_data();
    void buscarXML();
    void fallbackCut_data();
    void fallbackCut();
    void upperCase_keepsLength_data();
    void upperCase_keepsLength();
    void indexOfUpperCased_findsWhatTheCopyFinds_data();
    void indexOfUpperCased_findsWhatTheCopyFinds();
    void findElementTexts_sameAsBuscarXML_data();
    void findElementTexts_sameAsBuscarXML();
    void findElementTexts_sameAsBuscarXMLOnRandomDocuments();
    void findWantedTag_everyFinderAlike_data();
    void findWantedTag_everyFinderAlike();
    void reader_fieldsAfterCharactersOfSeveralBytes_data();
    void reader_fieldsAfterCharactersOfSeveralBytes();
};

namespace {

// The scan given xml a piece at a time (pieces of 1 to most units), each time the text so far.
QStringList scannedInPieces(const QStringList& tags, const QString& xml, QRandomGenerator& random,
                            int most)
{
    ElementScan scan(tags);
    for (qsizetype at = 0; at < xml.size();) {
        // bounded(most) gives 0 to most - 1, so at moves on by at least one unit and the loop
        // ends. With 10 units, at = 8 and a draw of 5, the step to 14 is cut back to 10.
        at = qMin(xml.size(), at + 1 + qsizetype(random.bounded(most)));
        // The scan gets the whole text up to at, not the new piece alone. For an empty xml this is
        // not called at all, and views must still answer for the tags.
        scan.advance(QStringView(xml).first(at));
    }
    QStringList texts;
    for (const QStringView view : scan.views(xml)) {
        texts.append(view.toString());
    }
    return texts;
}

// The response as bytes in random pieces through a ResponseReader: its text and result.
std::pair<QString, QString> readInPieces(const QString& fields, const QByteArray& body,
                                         QRandomGenerator& random, int most)
{
    ResponseReader reader(fields);
    // The size passed is either 0 or the true byte count, by the toss of a coin; callers expect
    // the same text and result both ways.
    reader.startBody("text/xml; charset=utf-8", random.bounded(2) == 0 ? 0 : body.size());
    for (qsizetype at = 0; at < body.size();) {
        const qsizetype size = qMin(body.size() - at, 1 + qsizetype(random.bounded(most)));
        // Cuts fall between bytes, not characters: with most = 1 the two UTF-8 bytes of ß arrive
        // in separate calls, and the reader has to join them.
        reader.feed(QByteArrayView(body).sliced(at, size));
        at += size;
    }
    // The text is taken before the result is asked for, so the result must still be right once the
    // text has left the reader.
    QString text = reader.takeText();
    return {text, reader.result()};
}

// findElementTexts, the scan in pieces and the reader in pieces all agree with buscarXML.
void compareWithBuscarXML(const QStringList& tags, const QString& xml, QRandomGenerator& random)
{
    QStringList expected;
    for (const QString& tag : tags) {
        expected.append(Extraction::elementText(tag, xml));
    }
    QCOMPARE(findElementTexts(tags, xml), expected);
    for (const int most : {1, 3, 40}) {
        QCOMPARE(scannedInPieces(tags, xml, random, most), expected);
    }
    // Long enough that the reader decodes and scans as the pieces come.
    const QString longXml = xml + QString(1100, u' ');
    const QByteArray body = longXml.toUtf8();
    const QString text = QString::fromUtf8(body);
    const QString fields = tags.join(u',');
    for (const int most : {1, 7, 700}) {
        const auto [readText, result] = readInPieces(fields, body, random, most);
        QCOMPARE(readText, text);
        QCOMPARE(result, Extraction::resultOf(fields, text));
    }
}

} // namespace

// The rows spell out the search: the first <tag> in either letter case, then the first </tag>
// after it, with the text between returned in its own letter case. Where no such start tag is
// found the answer is N/A, which is why an attribute, a prefix or a self-closing element gives
// N/A.
void ExtractionTest::buscarXML_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain element") << u"Value"_s << u"<r><Value>7</Value></r>"_s << u"7"_s;
    QTest::newRow("lower-case field, mixed-case element")
        << u"getvalueresult"_s << u"<GetValueResult>42</GetValueResult>"_s << u"42"_s;
    QTest::newRow("text keeps its letter case") << u"A"_s << u"<a>MiXeD</a>"_s << u"MiXeD"_s;
    QTest::newRow("attribute gives N/A") << u"v"_s << u"<v id=\"1\">7</v>"_s << u"N/A"_s;
    QTest::newRow("only the end tag gives N/A") << u"v"_s << u"<r>7</v></r>"_s << u"N/A"_s;
    QTest::newRow("not found gives N/A") << u"v"_s << u"<r/>"_s << u"N/A"_s;
    QTest::newRow("self-closing gives N/A") << u"v"_s << u"<v/>"_s << u"N/A"_s;
    // QString() compares equal to any empty string, so this row tells an element found empty from
    // one not found, which would give N/A.
    QTest::newRow("empty element") << u"v"_s << u"<v></v>"_s << QString();
    QTest::newRow("prefix must be asked for") << u"v"_s << u"<t:v>7</t:v>"_s << u"N/A"_s;
    QTest::newRow("prefix asked for") << u"t:v"_s << u"<t:v>7</t:v>"_s << u"7"_s;
    QTest::newRow("first of several") << u"v"_s << u"<v>1</v><v>2</v>"_s << u"1"_s;
    // The text starts at position 3 and the first </v> stands at 8, so the five units between are
    // cut and the outer end tag is not looked for.
    QTest::newRow("nested of one name ends at the inner end tag")
        << u"v"_s << u"<v>a<v>b</v>c</v>"_s << u"a<v>b"_s;
    QTest::newRow("child elements give inner markup")
        << u"r"_s << u"<r><a>1</a></r>"_s << u"<a>1</a>"_s;
    QTest::newRow("end tag before the start tag is passed over")
        << u"v"_s << u"</v><v>7</v>"_s << u"7"_s;
    QTest::newRow("no locale: i matches I") << u"id"_s << u"<ID>5</ID>"_s << u"5"_s;
    // Full upper-casing turns ß into SS. The two of them here would push <V> from position 18 to
    // 20 in an upper-cased copy, and a cut made there in the original would miss the 7.
    QTest::newRow("sharp s keeps positions") << u"v"_s << u"<straße>x</straße><v>7</v>"_s << u"7"_s;
    QTest::newRow("non-ASCII tag") << u"größe"_s << u"<GRÖßE>3</GRÖßE>"_s << u"3"_s;
    QTest::newRow("text beyond 32767") << u"v"_s << QString(40000, u'x') + u"<v>9</v>"_s << u"9"_s;
}

void ExtractionTest::buscarXML()
{
    QFETCH(QString, tag);
    QFETCH(QString, xml);
    QFETCH(QString, text);
    QCOMPARE(Extraction::elementText(tag, xml), text);
    QCOMPARE(XMLRequestDevi::buscarXML(tag, xml), text);
}

// The cut runs from just after the first "Result>" to the next "</", and is empty if either is
// missing. End tags before "Result>" do not count, as the header row shows.
void ExtractionTest::fallbackCut_data()
{
    QTest::addColumn<QString>("response");
    QTest::addColumn<QString>("cut");
    QTest::newRow("result element") << u"<r><GetValueResult>42</GetValueResult></r>"_s << u"42"_s;
    QTest::newRow("no Result>") << u"<r><v>42</v></r>"_s << QString();
    QTest::newRow("no end tag after it") << u"<GetValueResult>42"_s << QString();
    QTest::newRow("header closed before the result")
        << u"<soap:Header><h>1</h></soap:Header><GetValueResult>42</GetValueResult>"_s << u"42"_s;
    // The next "</" belongs to the child element, so the cut covers positions 9 to 12 and leaves
    // out </a>.
    QTest::newRow("result holding markup") << u"<XResult><a>1</a></XResult>"_s << u"<a>1"_s;
    QTest::newRow("beyond 32767") << QString(40000, u' ') + u"<XResult>ok</XResult>"_s << u"ok"_s;
}

void ExtractionTest::fallbackCut()
{
    QFETCH(QString, response);
    QFETCH(QString, cut);
    QCOMPARE(Extraction::fallbackCut(response), cut);
}

void ExtractionTest::upperCase_keepsLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::newRow("ascii") << u"abc<Z>1"_s << u"ABC<Z>1"_s;
    // The full upper-case forms of ß and of the ligature are two letters long, so both stay as
    // they are; positions in the upper-cased text then hold for the original too.
    QTest::newRow("sharp s stays one character") << u"ß"_s << u"ß"_s;
    QTest::newRow("ligature stays one character") << u"ﬁ"_s << u"ﬁ"_s;
    QTest::newRow("dotless and dotted i") << u"iı"_s << u"II"_s;
    // U+10428 becomes U+10400, which needs both halves of the surrogate pair read together. The
    // next row holds the same two halves with a letter between them, where they form no pair and
    // must pass through unchanged.
    QTest::newRow("supplementary letter") << u"𐐨"_s << u"𐐀"_s;
    QTest::newRow("lone surrogates stay") << QString(QChar(0xD801)) + u"a"_s + QChar(0xDC28)
                                          << QString(QChar(0xD801)) + u"A"_s + QChar(0xDC28);
}

void ExtractionTest::upperCase_keepsLength()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QCOMPARE(upperCase(text), upper);
}

void ExtractionTest::indexOfUpperCased_findsWhatTheCopyFinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("from");
    QTest::newRow("tag") << u"x<a>1</A>"_s << u"</A>"_s << 0;
    QTest::newRow("letter first") << u"xxAbC"_s << u"ABC"_s << 0;
    // A search from 1 must skip the match at 0 and report the second tag at 3.
    QTest::newRow("from past the first") << u"<a><a>"_s << u"<A>"_s << 1;
    // The long s is outside ASCII, yet its upper case is the ASCII letter S, so a search that
    // looks only for s and S would miss it.
    QTest::newRow("long s matches S") << u"<ſ>"_s << u"<S>"_s << 0;
    QTest::newRow("supplementary") << u"<𐐨>"_s << u"<𐐀>"_s << 0;
    QTest::newRow("not found") << u"<b>"_s << u"<A>"_s << 0;
    QTest::newRow("needle longer than text") << u"<"_s << u"<A>"_s << 0;
}

void ExtractionTest::indexOfUpperCased_findsWhatTheCopyFinds()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(int, from);
    // The needle is already in upper case, the text is not. Positions can be compared directly
    // because upperCase keeps the length, and a miss is -1 on both sides.
    QCOMPARE(indexOfUpperCased(text, needle, from), upperCase(text).indexOf(needle, from));
}

void ExtractionTest::findElementTexts_sameAsBuscarXML_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("xml");
    // The list mixes names that compete for the same places: v and V want the same element, the
    // start tag of /v is the end tag of v, and the empty name wants <>.
    const QStringList many{u"v"_s,  u"V"_s,  u"a"_s,     u"t:v"_s,    QString(),   u"r"_s,
                           u"/v"_s, u"v>"_s, u"größe"_s, u"straße"_s, u"missing"_s};
    QTest::newRow("one field") << QStringList{u"v"_s} << u"<r><v>7</v></r>"_s;
    QTest::newRow("same field twice") << QStringList{u"v"_s, u"v"_s} << u"<v>7</v>"_s;
    QTest::newRow("nested of one name") << many << u"<v>a<v>b</v>c</v>"_s;
    QTest::newRow("end tag before the start tag") << many << u"</v><v>7</v>"_s;
    // For a the text is 1. For /a the start tag is </a> at position 4 and the end tag <//a> at 9,
    // so its text is 2: one "<" has to serve both fields.
    QTest::newRow("one tag's end is another's start")
        << QStringList{u"a"_s, u"/a"_s} << u"<a>1</a>2<//a>"_s;
    QTest::newRow("empty tag") << many << u"<>x</>"_s;
    QTest::newRow("prefixes and attributes") << many << u"<t:v>1</t:v><v id=\"2\">2</v><v>3</v>"_s;
    QTest::newRow("non-ASCII") << many << u"<GRÖßE>3</GRÖßE><straße>x</STRASSE></straße>"_s;
    QTest::newRow("cut short") << many << u"<r><v>7</v"_s;
    QTest::newRow("a lone <") << many << u"<"_s;
    QTest::newRow("empty") << many << QString();
    // Inside <a<b> there is also a <b> at position 2, so field b starts there and runs to the only
    // </b>. A scan that jumped from the first "<" to the next ">" would miss it.
    QTest::newRow("a tag holding < and >")
        << QStringList{u"a<b"_s, u"a>b"_s, u"b"_s} << u"<a<b>1</a<b><a>b>2</a>b><b>3</b>"_s;
    QTest::newRow("runs of < without >") << many << u"<<<v<v<<v>7<</v</v>"_s;
    QTest::newRow("a name longer than every field")
        << many << u"<vvvvvvvvvvvvvvvvvvvv>1</vvvvvvvvvvvvvvvvvvvv><v>2</v>"_s;
    QTest::newRow("surrogate pairs in names")
        << QStringList{u"\U0001D400"_s, u"\U00010428"_s}
        << u"<\U0001D400>1</\U0001D400><\U00010400>2</\U00010400>"_s;
}

void ExtractionTest::findElementTexts_sameAsBuscarXML()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, xml);
    // Each row starts from the same seed, so its pieces do not depend on which other rows ran
    // before.
    QRandomGenerator random(20261224);
    compareWithBuscarXML(tags, xml, random);
}

void ExtractionTest::findElementTexts_sameAsBuscarXMLOnRandomDocuments()
{
    // Pieces that make start and end tags overlap, nest and break off in every way.
    const QStringList pieces{u"<a>"_s,   u"</a>"_s, u"<A>"_s,  u"</A>"_s, u"<ab>"_s,
                             u"</ab>"_s, u"<b>"_s,  u"</b>"_s, u"<"_s,    u"/"_s,
                             u">"_s,     u"a"_s,    u"x"_s,    u"ß"_s,    u"<ß>"_s,
                             u"</SS>"_s, u"</ß>"_s, u"<>"_s,   u"</>"_s,  u"😀"_s};
    const QStringList tags{u"a"_s,  u"A"_s,  u"ab"_s, u"b"_s,  QString(),
                           u"/a"_s, u"a>"_s, u"ß"_s,  u"<a"_s, u"😀"_s};
    // One generator serves all rounds, so a failing round comes up again only when the rounds
    // before it run too.
    QRandomGenerator random(20261222);
    for (int round = 0; round < 3000; ++round) {
        QString xml;
        // Lengths run from 0 to 29 pieces, so an empty document can come up as well.
        const int length = int(random.bounded(30));
        for (int i = 0; i < length; ++i) {
            xml += pieces[qsizetype(random.bounded(int(pieces.size())))];
        }
        QStringList chosen;
        // One to five fields are drawn with repeats allowed, so the same tag may be asked for more
        // than once.
        const int count = 1 + int(random.bounded(5));
        for (int i = 0; i < count; ++i) {
            chosen.append(tags[qsizetype(random.bounded(int(tags.size())))]);
        }
        compareWithBuscarXML(chosen, xml, random);
    }
}

void ExtractionTest::findWantedTag_everyFinderAlike_data()
{
    QTest::addColumn<QString>("firsts"); // the upper-cased first units of the wanted names
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<int>("longest"); // the most pieces a text is made of
    const QStringList mixed{u"<"_s, u"a"_s, u"x"_s, u"/"_s, u"ä"_s, u"\u0131"_s, u"😀"_s, u"<A"_s};
    QTest::newRow("a few first units, ASCII and not") << u"AÄI"_s << mixed << 80;
    QTest::newRow("long texts: several blocks of bytes") << u"AÄI"_s << mixed << 400;
    QTest::newRow("< at the end of the text and of the limit")
        << u"A"_s << QStringList{u"<"_s, u"x"_s, u"a"_s, u"/"_s} << 24;
    QTest::newRow("past ASCII after < and </: upper-cased, then decided")
        << u"AIÄ"_s << QStringList{u"<"_s, u"</"_s, u"\u0131"_s, u"ä"_s,      u"Ä"_s,
                                   u"é"_s, u"😀"_s,  u"\u212a"_s, u"\u0100"_s, u"\u0141"_s}
        << 60;
    QTest::newRow("</ and a wanted unit, and / as a first unit")
        << u"B/"_s << QStringList{u"</"_s, u"<"_s, u"b"_s, u"B"_s, u"/"_s, u"c"_s, u"<//"_s} << 60;
    QTest::newRow("tags no wanted name starts like, one that does")
        << u"FLTM"_s
        << QStringList{u"<Item>"_s, u"</Item>"_s, u"<Code>"_s, u"x"_s, u"<f"_s, u"</T"_s} << 40;
    QTest::newRow("many first units")
        << u"ABCDEFGHIJKLMNOPQRSTUVWXYZ_>"_s
        << QStringList{u"<"_s, u"</"_s, u"a"_s, u"q"_s, u"_"_s, u">"_s, u"1"_s, u"<9"_s, u"é"_s}
        << 60;
    QTest::newRow("the empty name: > as first unit")
        << u">"_s << QStringList{u"<>"_s, u"</>"_s, u"<"_s, u"a"_s, u">"_s} << 60;
}

// Every way of finding the next wanted "<" that the processor has gives the same answers,
// also where a "<" sits at the edge of a block or at the limit.
void ExtractionTest::findWantedTag_everyFinderAlike()
{
    QFETCH(QString, firsts);
    QFETCH(QStringList, pieces);
    QFETCH(int, longest);
    FirstUnits units;
    for (const QChar unit : firsts) {
        units.add(unit.unicode());
    }
    QRandomGenerator random(20261224);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = int(random.bounded(longest + 1));
        for (int i = 0; i < length; ++i) {
            text += pieces[qsizetype(random.bounded(int(pieces.size())))];
        }
        const qsizetype from = random.bounded(int(text.size()) + 1);
        // The limit is the end of the text, or leaves the two units after it to be read.
        const qsizetype limit = random.bounded(2) == 0 || text.size() < 2
                                    ? text.size()
                                    : qsizetype(random.bounded(int(text.size()) - 1));
        const qsizetype expected = findWantedTagWith(TagFinder::OneByOne, text, from, limit, units);
        for (const TagFinder finder : availableTagFinders()) {
            QCOMPARE(findWantedTagWith(finder, text, from, limit, units), expected);
        }
        QCOMPARE(findWantedTag(text, from, limit, units), expected);
        // The same found in bytes that stand for a stretch of the text, one a unit: ASCII as
        // itself, any other unit on a byte past ASCII.
        const qsizetype at = random.bounded(int(text.size()) + 1);
        const qsizetype stretch = random.bounded(int(text.size() - at) + 1);
        QByteArray bytes;
        for (const QChar unit : QStringView(text).sliced(at, stretch)) {
            bytes +=
                unit.unicode() < 0x80 ? char(unit.unicode()) : char(0x80 | (unit.unicode() & 0x7f));
        }
        QCOMPARE(findWantedTagIn(text, {at, bytes}, from, limit, units), expected);
    }
}

// Where the units no longer stand one a byte (characters of several bytes, a byte-order mark)
// the fields are found where the text has them; where they do (ASCII, bytes that start no
// character, Latin-1) as well.
void ExtractionTest::reader_fieldsAfterCharactersOfSeveralBytes_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("before"); // repeated before the fields
    const QByteArray utf8 = "text/xml; charset=utf-8";
    QTest::newRow("two-byte characters") << utf8 << QByteArray("\xc3\xa9<x>a</x>");
    QTest::newRow("four-byte characters") << utf8 << QByteArray("\xf0\x9f\x98\x80<x>a</x>");
    QTest::newRow("bytes that start no character") << utf8 << QByteArray("\x80\xff<x>a</x>");
    QTest::newRow("one cut off by the next one") << utf8 << QByteArray("\xe2\x82<x>a</x>");
    QTest::newRow("a byte-order mark within") << utf8 << QByteArray("\xef\xbb\xbf<x>a</x>");
    QTest::newRow("ASCII") << utf8 << QByteArray("<x>a</x>  ");
    QTest::newRow("Latin-1") << QByteArray("text/xml; charset=iso-8859-1")
                             << QByteArray("\xe9\xff<x>a</x>");
}

void ExtractionTest::reader_fieldsAfterCharactersOfSeveralBytes()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, before);
    const QString fields = u"Wanted,Other,Missing"_s;
    for (const qsizetype repeats : {300, 3000, 30000}) {
        const QByteArray body =
            before.repeated(repeats) + "<Wanted>7</Wanted>" + before + "<Other>\xc3\xa9</Other>";
        const QString text = decodeResponse(body, contentType);
        for (const qsizetype piece : {qsizetype(100), qsizetype(64 * 1024), body.size()}) {
            ResponseReader reader(fields);
            reader.startBody(contentType, body.size());
            for (qsizetype at = 0; at < body.size(); at += piece) {
                reader.feed(QByteArrayView(body).sliced(at, qMin(piece, body.size() - at)));
            }
            QCOMPARE(reader.takeText(), text);
            QCOMPARE(reader.result(), Extraction::resultOf(fields, text));
        }
    }
}

// The guiless main sets up a QCoreApplication, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ExtractionTest)
#include "test_extraction.moc"
