/*
 * Compares the styles an incremental XML colouring gives with those of a reference lexer that goes
 * through the whole text at once. Both are brought to one style a unit and then to letters, so a
 * failed comparison shows readable strings. A colouring is first reset to the text's size, then
 * scanned in slices until scanSome returns true; after a change to the text, edited reports it
 * before the next scan or question. Further tests bound how much an edit makes it scan again and
 * how much memory it holds.
 */
#include "support/xml_reference_lexer.h"

#include <textview/scan/xml_colouring.h>

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using XmlLexer::Style;

namespace {

// One letter a unit: Text, Element name, Attribute name, Value, Comment, cData,
// Processing instruction, Reference.
QString letters(const std::vector<Style>& styles)
{
    // Indexed by the value of the style, so the letters must stay in the order of the Style
    // enumerators.
    static const QString names = u"TEAVCDPR"_s;
    QString out;
    for (Style style : styles) {
        out += names[int(style)];
    }
    return out;
}

// The styles the colouring gives [from, to), one a unit; 'x' where it gives none.
std::vector<Style> coloured(const XmlColouring& colouring, QStringView text, qsizetype from,
                            qsizetype to)
{
    std::vector<Style> styles(size_t(to - from), Style(0xff));
    for (const XmlLexer::Span& span : colouring.spans(text, from, to)) {
        // Spans hold positions in the whole text; taking from away gives the index here, so they
        // must be clipped to [from, to).
        for (qsizetype k = span.start; k < span.start + span.length; ++k) {
            styles[size_t(k - from)] = span.style;
        }
    }
    return styles;
}

std::vector<Style> slice(const std::vector<Style>& all, qsizetype from, qsizetype to)
{
    return {all.begin() + from, all.begin() + to};
}

// Openers, closers, quotes and bare markup characters: joined at random they leave comments,
// values and tags open or close them far away, so a small edit can restyle much of what follows.
const QStringList pieces{u"<a>"_s,   u"</a>"_s,      u"<b c=\"d\">"_s,
                         u"text "_s, u"&amp;"_s,     u"<!--"_s,
                         u"-->"_s,   u"<![CDATA["_s, u"]]>"_s,
                         u"<?pi "_s, u"?>"_s,        u"<!DOC "_s,
                         u"\""_s,    u"'"_s,         u"<"_s,
                         u">"_s,     u"-"_s,         u"]"_s,
                         u"\r\n"_s,  u"&#x"_s,       u"\u00e9t\u00e9"_s};

QString randomPieces(QRandomGenerator& random, int count)
{
    QString text;
    for (int k = 0; k < count; ++k) {
        text += pieces[qsizetype(random.bounded(int(pieces.size())))];
    }
    return text;
}

} // namespace

class XmlColouringTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void styles_data();
    void styles();
    void edits_colourAsTheWholeText();
    void edits_rescanOnlyUntilTheStateMatches_data();
    void edits_rescanOnlyUntilTheStateMatches();
    void checkpoints_underOnePercent_data();
    void checkpoints_underOnePercent();
};

// Each expected string has one letter for each UTF-16 unit of its text. Inside a tag the brackets,
// blanks and equals signs count as element name, and quotes belong to their value.
void XmlColouringTest::styles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("element and text") << u"<a>x</a>"_s << u"EEETEEEE"_s;
    QTest::newRow("attributes, both quotes, empty tag")
        << u"<a b=\"1\" c='2'/>"_s << u"EEEAEVVVEAEVVVEE"_s;
    QTest::newRow("comment") << u"a<!-- x -->b"_s << u"TCCCCCCCCCCT"_s;
    QTest::newRow("comment that never ends") << u"<!-- x"_s << u"CCCCCC"_s;
    // The closer must not share dashes with the opener: the --> at 3 uses the opener's last dash,
    // so the comment runs on to the one at 6 and covers 9 units.
    QTest::newRow("dashes close a comment only after its opener")
        << u"<!--->-->t"_s << u"CCCCCCCCCT"_s;
    QTest::newRow("CDATA with markup and brackets")
        << u"<![CDATA[<a>]]]>t"_s << QString(16, u'D') + u"T"_s;
    QTest::newRow("processing instruction")
        << u"<?xml v=\"1\"?><a/>"_s << QString(13, u'P') + u"EEEE"_s;
    // The escape is a second question mark; typed plainly, the last three characters would form a
    // trigraph where those are enabled.
    QTest::newRow("question marks in an instruction") << u"<?\x3f>x"_s << u"PPPPT"_s;
    QTest::newRow("declaration") << u"<!DOCTYPE a>t"_s << QString(12, u'P') + u"T"_s;
    // The three ended references take 5, 5 and 6 units and the lone & one more, which makes 17; &y
    // without its semicolon still counts as a reference.
    QTest::newRow("references, ended or not")
        << u"&amp;&#10;&#x1F;& x&y<"_s << QString(17, u'R') + u"TTRRT"_s;
    QTest::newRow("a '<' that starts nothing") << u"a < b <= c"_s << QString(10, u'T');
    QTest::newRow("tags that never close (<a<a)") << u"<a<a"_s << u"EEEE"_s;
    QTest::newRow("a value that never ends takes markup in") << u"<a b=\"<c>"_s << u"EEEAEVVVV"_s;
    QTest::newRow("end tag with a blank") << u"</a >"_s << u"EEEEE"_s;
    QTest::newRow("a reference in a value stays the value")
        << u"<a b=\"&amp;\">"_s << u"EEEAE"_s + QString(7, u'V') + u"E"_s;
    // Without its second dash this is no comment yet and is styled like a declaration.
    QTest::newRow("an opener cut by the end of the text") << u"<!-"_s << u"PPP"_s;
    QTest::newRow("a CDATA opener cut by the end") << u"<![CDATA"_s << QString(8, u'P');
    QTest::newRow("control characters are name units") << u"<a\x01 \x02>"_s << u"EEEEAE"_s;
    QTest::newRow("line breaks in a tag") << u"<a\r\nb='x'>"_s << u"EEEEAEVVVE"_s;
    QTest::newRow("non-ASCII names and references")
        << u"<\u00e9 \u00e0='1'>&\u00e9;"_s << u"EEEAEVVVERRR"_s;
}

// The reference lexer is held to the handwritten letters first, so that a mismatch further down
// points to the colouring and not to the reference.
void XmlColouringTest::styles()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const std::vector<Style> reference = XmlReference::styles(text);
    QCOMPARE(letters(reference), expected);
    // Scanned in slices of every size, asked about every part.
    for (const qsizetype budget : {qsizetype(1), qsizetype(3), qsizetype(100000)}) {
        XmlColouring colouring;
        colouring.reset(text.size());
        // With a budget of 1 a slice may end inside an opener, a name or a value, so the state has
        // to carry over to the next call.
        while (!colouring.scanSome(text, budget)) {
        }
        // Asks about each non-empty range, 6 of them for a text of 3 units, so answers must also
        // be right when they start in the middle of a token.
        for (qsizetype from = 0; from < text.size(); ++from) {
            for (qsizetype to = from + 1; to <= text.size(); ++to) {
                QCOMPARE(letters(coloured(colouring, text, from, to)),
                         letters(slice(reference, from, to)));
            }
        }
    }
}

// Random edits between slices of the scan, with questions about random parts: what is coloured
// is what the whole text lexes to.
void XmlColouringTest::edits_colourAsTheWholeText()
{
    QRandomGenerator random(1807);
    QString text = randomPieces(random, 6000);
    XmlColouring colouring;
    colouring.reset(text.size());
    for (int round = 0; round < 600; ++round) {
        colouring.scanSome(text, qsizetype(random.bounded(20000)));
        // The + 1 allows an edit at the very end, and keeps the range valid should the text become
        // empty.
        const qsizetype at = qsizetype(random.bounded(int(text.size()) + 1));
        // Up to 11 units go and up to two pieces come in, so a round can insert, delete, replace
        // or change nothing.
        const qsizetype length = std::min<qsizetype>(random.bounded(12), text.size() - at);
        const QString with = randomPieces(random, int(random.bounded(3)));
        text.replace(at, length, with);
        // Called once the text has changed, with the position, the units removed and the units put
        // in, so that what was stored for the old text can be matched to the new.
        colouring.edited(at, length, with.size());
        if (round % 10 == 0) {
            const std::vector<Style> reference = XmlReference::styles(text);
            const qsizetype from = qsizetype(random.bounded(int(text.size()) + 1));
            const qsizetype to = std::min(text.size(), from + random.bounded(3000));
            const std::vector<Style> got = coloured(colouring, text, from, to);
            // Only the start has to be within the scanned part: a range may reach almost 3000
            // units beyond it and must still be coloured correctly.
            if (from <= colouring.scanned()) {
                QCOMPARE(letters(got), letters(slice(reference, from, to)));
            }
        }
    }
    while (!colouring.scanSome(text, 4096)) {
    }
    QCOMPARE(letters(coloured(colouring, text, 0, text.size())),
             letters(XmlReference::styles(text)));
}

void XmlColouringTest::edits_rescanOnlyUntilTheStateMatches_data()
{
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("quick");
    QTest::newRow("a letter in the text") << u"x"_s << true;
    QTest::newRow("a whole element") << u"<b c='1'>d</b>"_s << true;
    // No --> or double quote follows in the repeated text, so this row and the next change the
    // state right up to the end.
    QTest::newRow("a comment that never ends") << u"<!--"_s << false;
    QTest::newRow("an attribute value that never ends") << u"<a b=\""_s << false;
}

void XmlColouringTest::edits_rescanOnlyUntilTheStateMatches()
{
    QFETCH(QString, with);
    QFETCH(bool, quick);
    QString text;
    while (text.size() < 1000000) {
        text += u"<Item><Code>4711</Code><Name>Lorem ipsum</Name></Item> "_s;
    }
    XmlColouring colouring;
    colouring.reset(text.size());
    colouring.scanSome(text, text.size());
    // The repeated string has 55 units and the text 1000010, so half is 500005, the start of a
    // repeat; 13 more lands in the text of Code, between 4 and 711.
    const qsizetype at = text.size() / 2 + 13;
    text.insert(at, with);
    colouring.edited(at, 0, with.size());
    // Half a million units follow the edit, so finishing within three spacings is possible only if
    // the scan stops where its state agrees with the stored one and keeps the rest.
    QCOMPARE(colouring.scanSome(text, 3 * XmlColouring::spacing), quick);
    while (!colouring.scanSome(text, 1 << 16)) {
    }
    QCOMPARE(letters(coloured(colouring, text, at - 50, at + 5000)),
             letters(slice(XmlReference::styles(text), at - 50, at + 5000)));
}

void XmlColouringTest::checkpoints_underOnePercent_data()
{
    QTest::addColumn<QString>("unit");
    QTest::newRow("50 MB of <a, a tenth of it") << u"<a"_s;
    QTest::newRow("elements") << u"<Item><Code>4711</Code></Item> "_s;
    QTest::newRow("one comment") << u"<!-- "_s;
}

void XmlColouringTest::checkpoints_underOnePercent()
{
    QFETCH(QString, unit);
    const QString text = unit.repeated(5000000 / unit.size());
    XmlColouring colouring;
    colouring.reset(text.size());
    colouring.scanSome(text, text.size());
    QVERIFY(colouring.isComplete());
    // The factor 2 is the bytes in a UTF-16 unit: 5000000 units are 10000000 bytes, which leaves
    // less than 100000 for the colouring.
    QCOMPARE_LT(double(colouring.memoryBytes()), 0.01 * double(text.size()) * 2);
}

QTEST_GUILESS_MAIN(XmlColouringTest)
#include "test_xml_colouring.moc"
