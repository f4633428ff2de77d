/*
 * Checks the text searches that cut values out of SOAP answers, and the upper-casing they have to
 * agree with. Qt Test runs each slot once per row of the function with the same name plus "_data",
 * and QFETCH reads the row's columns by name and type, so both must match the addColumn calls. The
 * rows centre on letter case, on characters whose upper case could change the text's length, and
 * on texts where a wrong tag could be picked.
 */
#include "soap/upper_case.h"
#include "soap/xml_request_devi.h"

#include <QTest>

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
};

void ExtractionTest::buscarXML_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain element") << u"Value"_qs << u"<r><Value>7</Value></r>"_qs << u"7"_qs;
    QTest::newRow("lower-case field, mixed-case element")
        << u"getvalueresult"_qs << u"<GetValueResult>42</GetValueResult>"_qs << u"42"_qs;
    QTest::newRow("text keeps its letter case") << u"A"_qs << u"<a>MiXeD</a>"_qs << u"MiXeD"_qs;
    // The start tag must be exactly the name between angle brackets, so an attribute, a slash or a
    // prefix that was not asked for counts as not found.
    QTest::newRow("attribute gives N/A") << u"v"_qs << u"<v id=\"1\">7</v>"_qs << u"N/A"_qs;
    QTest::newRow("only the end tag gives N/A") << u"v"_qs << u"<r>7</v></r>"_qs << u"N/A"_qs;
    QTest::newRow("not found gives N/A") << u"v"_qs << u"<r/>"_qs << u"N/A"_qs;
    QTest::newRow("self-closing gives N/A") << u"v"_qs << u"<v/>"_qs << u"N/A"_qs;
    // A null and an empty QString compare equal, so this row accepts either; what it rules out is
    // "N/A".
    QTest::newRow("empty element") << u"v"_qs << u"<v></v>"_qs << QString();
    QTest::newRow("prefix must be asked for") << u"v"_qs << u"<t:v>7</t:v>"_qs << u"N/A"_qs;
    QTest::newRow("prefix asked for") << u"t:v"_qs << u"<t:v>7</t:v>"_qs << u"7"_qs;
    QTest::newRow("first of several") << u"v"_qs << u"<v>1</v><v>2</v>"_qs << u"1"_qs;
    // Nesting is not counted: the cut runs from the first start tag to the first end tag after it,
    // which gives "a<v>b".
    QTest::newRow("nested of one name ends at the inner end tag")
        << u"v"_qs << u"<v>a<v>b</v>c</v>"_qs << u"a<v>b"_qs;
    QTest::newRow("child elements give inner markup")
        << u"r"_qs << u"<r><a>1</a></r>"_qs << u"<a>1</a>"_qs;
    // The search for the end tag has to begin after the start tag, or the stray one in front would
    // be taken.
    QTest::newRow("end tag before the start tag is passed over")
        << u"v"_qs << u"</v><v>7</v>"_qs << u"7"_qs;
    QTest::newRow("no locale: i matches I") << u"id"_qs << u"<ID>5</ID>"_qs << u"5"_qs;
    // Full upper-casing turns ß into SS. The two ß before the value would then shift positions
    // found in an upper-cased copy by two against the original text.
    QTest::newRow("sharp s keeps positions")
        << u"v"_qs << u"<straße>x</straße><v>7</v>"_qs << u"7"_qs;
    QTest::newRow("non-ASCII tag") << u"größe"_qs << u"<GRÖßE>3</GRÖßE>"_qs << u"3"_qs;
    QTest::newRow("text beyond 32767")
        << u"v"_qs << QString(40000, u'x') + u"<v>9</v>"_qs << u"9"_qs;
}

void ExtractionTest::buscarXML()
{
    QFETCH(QString, tag);
    QFETCH(QString, xml);
    QFETCH(QString, text);
    QCOMPARE(XMLRequestDevi::buscarXML(tag, xml), text);
}

void ExtractionTest::fallbackCut_data()
{
    QTest::addColumn<QString>("response");
    QTest::addColumn<QString>("cut");
    QTest::newRow("result element") << u"<r><GetValueResult>42</GetValueResult></r>"_qs << u"42"_qs;
    QTest::newRow("no Result>") << u"<r><v>42</v></r>"_qs << QString();
    QTest::newRow("no end tag after it") << u"<GetValueResult>42"_qs << QString();
    // The header brings end tags of its own before the result, so the end of the cut must be
    // looked for after "Result>".
    QTest::newRow("header closed before the result")
        << u"<soap:Header><h>1</h></soap:Header><GetValueResult>42</GetValueResult>"_qs << u"42"_qs;
    // The cut stops at the first end tag of whatever name, here that of the inner element, so
    // "<a>1" loses its closing tag.
    QTest::newRow("result holding markup") << u"<XResult><a>1</a></XResult>"_qs << u"<a>1"_qs;
    QTest::newRow("beyond 32767") << QString(40000, u' ') + u"<XResult>ok</XResult>"_qs << u"ok"_qs;
}

void ExtractionTest::fallbackCut()
{
    QFETCH(QString, response);
    QFETCH(QString, cut);
    QCOMPARE(XMLRequestDevi::fallbackCut(response), cut);
}

void ExtractionTest::upperCase_keepsLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::newRow("ascii") << u"abc<Z>1"_qs << u"ABC<Z>1"_qs;
    QTest::newRow("sharp s stays one character") << u"ß"_qs << u"ß"_qs;
    QTest::newRow("ligature stays one character") << u"ﬁ"_qs << u"ﬁ"_qs;
    QTest::newRow("dotless and dotted i") << u"iı"_qs << u"II"_qs;
    // This letter takes two UTF-16 units, so it has an upper case only when the pair is mapped as
    // one character.
    QTest::newRow("supplementary letter") << u"𐐨"_qs << u"𐐀"_qs;
    // These halves would form the letter of the row above if they stood together; parted by "a"
    // they must pass unchanged while the "a" is still raised.
    QTest::newRow("lone surrogates stay") << QString(QChar(0xD801)) + u"a"_qs + QChar(0xDC28)
                                          << QString(QChar(0xD801)) + u"A"_qs + QChar(0xDC28);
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
    QTest::newRow("tag") << u"x<a>1</A>"_qs << u"</A>"_qs << 0;
    QTest::newRow("letter first") << u"xxAbC"_qs << u"ABC"_qs << 0;
    // Starting at 1 skips the match at 0, so the position expected is 3, counted from the start of
    // the text and not from the offset.
    QTest::newRow("from past the first") << u"<a><a>"_qs << u"<A>"_qs << 1;
    // The long s has the plain S as its upper case, so a non-ASCII character can match an ASCII
    // needle.
    QTest::newRow("long s matches S") << u"<ſ>"_qs << u"<S>"_qs << 0;
    QTest::newRow("supplementary") << u"<𐐨>"_qs << u"<𐐀>"_qs << 0;
    QTest::newRow("not found") << u"<b>"_qs << u"<A>"_qs << 0;
    QTest::newRow("needle longer than text") << u"<"_qs << u"<A>"_qs << 0;
}

void ExtractionTest::indexOfUpperCased_findsWhatTheCopyFinds()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(int, from);
    // The expected position comes from searching a full upper-cased copy, so -1 for no match is
    // covered as well. The needles in the rows are already in upper case, as only the text is
    // raised here.
    QCOMPARE(indexOfUpperCased(text, needle, from), upperCase(text).indexOf(needle, from));
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(ExtractionTest)
#include "test_extraction.moc"
