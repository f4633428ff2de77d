/*
 * Checks how a request text is made ready before it is sent. The first cases call the steps as
 * plain functions: input values are split at commas, the text must pass a structure check, each
 * word "string" becomes a numbered placeholder, and the values replace the placeholders in the
 * order of their numbers. The press cases then run the steps together on a PlainFields, which
 * holds the texts that would be in the boxes. They read its results only after pressAndWait() has
 * returned.
 */
#include "support/plain_fields.h"
#include "support/press.h"
#include "support/value_by_value.h"

#include <main_window/request/request_path.h>

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace RequestPath;

namespace {
// Holds the word "string" once, so it takes one value. Without the declaration in front it fails
// the structure check, which the failure cases use.
const QString envelope =
    u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
    "<Op xmlns=\"urn:t\"><a>string</a></Op></soap:Body></soap:Envelope>"_s;
// Kept apart from the envelope so that rows can shift it, change its case or leave it out.
const QString declaration = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"_s;
} // namespace

class RequestPreparationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parameterValues_splitAtEveryComma_data();
    void parameterValues_splitAtEveryComma();
    void structureCheck_data();
    void structureCheck();
    void numbering_data();
    void numbering();
    void numbering_reachesPast32767();
    void substitution_data();
    void substitution();
    void substitution_numbersPast32767();
    void substitution_sameAsValueByValueOnRandomTexts();
    void press_filledRequestPastTheBound_isRefusedAndKeepsTheBox();
    void press_structureFailure_setsResultOnly();
    void press_missingRequiredText_showsMessageAfterFilling_data();
    void press_missingRequiredText_showsMessageAfterFilling();
    void press_uncheckedStringInputs_fillsHandTypedPlaceholders();
};

void RequestPreparationTest::parameterValues_splitAtEveryComma_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("values");
    // The exception to the rule that n commas give n + 1 values: an empty text has no comma but
    // gives no value at all, not one empty value.
    QTest::newRow("empty text gives no values") << QString() << QStringList();
    QTest::newRow("no comma is one value") << u"a-b.c+d"_s << QStringList{u"a-b.c+d"_s};
    QTest::newRow("two words") << u"uno,dos"_s << QStringList{u"uno"_s, u"dos"_s};
    QTest::newRow("blank after comma is kept") << u"uno, dos"_s << QStringList{u"uno"_s, u" dos"_s};
    // Empty values hold their place. Dropping the middle one would move b from the third
    // placeholder to the second.
    QTest::newRow("two commas give an empty value")
        << u"a,,b"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("lone comma gives two empty values")
        << u","_s << QStringList{QString(), QString()};
}

void RequestPreparationTest::parameterValues_splitAtEveryComma()
{
    QFETCH(QString, input);
    QFETCH(QStringList, values);
    // QString compares a null and an empty string as equal, so QString() in the rows stands for
    // either.
    QCOMPARE(parameterValues(input), values);
}

void RequestPreparationTest::structureCheck_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("correct");
    QTest::newRow("declaration at position 1") << declaration + envelope << true;
    // Positions count from 1. The five characters of "\r\n \r\n" put the declaration at 6, the
    // last place accepted; the six blanks of the next row put it at 7.
    QTest::newRow("declaration at position 6") << u"\r\n \r\n"_s + declaration + envelope << true;
    QTest::newRow("declaration at position 7") << u"      "_s + declaration + envelope << false;
    QTest::newRow("no declaration") << envelope << false;
    QTest::newRow("empty") << QString() << false;
    // The check looks for the text of the tag and doesn't parse XML: an added attribute or another
    // prefix fails, though the XML is well formed.
    QTest::newRow("body with attribute")
        << declaration + QString(envelope).replace(u"<soap:Body>"_s, u"<soap:Body id=\"b\">"_s)
        << false;
    QTest::newRow("other prefix") << declaration +
                                         QString(envelope).replace(u"soap:"_s, u"soapenv:"_s)
                                  << false;
    // Only the declaration is in capitals here; the envelope stays as it is, so the row fails on
    // the declaration alone.
    QTest::newRow("letter case matters") << declaration.toUpper() + envelope << false;
}

void RequestPreparationTest::structureCheck()
{
    QFETCH(QString, request);
    QFETCH(bool, correct);
    QCOMPARE(structureIsCorrect(request), correct);
}

void RequestPreparationTest::numbering_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("numbered");
    QTest::newRow("two elements") << u"<a>string</a><b>string</b>"_s
                                  << u"<a>@Parametro1</a><b>@Parametro2</b>"_s;
    // The word is replaced wherever it occurs, inside tag names too. Opening and closing tag get
    // different numbers, 1 and 3, and the content between them gets 2.
    QTest::newRow("tag names too, each its own number")
        << u"<stringValue>string</stringValue>"_s
        << u"<@Parametro1Value>@Parametro2</@Parametro3Value>"_s;
    // Matching is case-sensitive, and a word that is left alone uses up no number: the next match
    // is still 1.
    QTest::newRow("capital String is left")
        << u"<a>String</a><b>string</b>"_s << u"<a>String</a><b>@Parametro1</b>"_s;
    QTest::newRow("nothing to number") << u"<a>int</a>"_s << u"<a>int</a>"_s;
    QTest::newRow("adjacent words")
        << u"stringstringstring"_s << u"@Parametro1@Parametro2@Parametro3"_s;
    // The counter moves on by 7 for each replacement over a template of 48 characters: seven
    // steps, so the eighth adjacent word stays.
    QTest::newRow("adjacent words beyond the counter stay")
        << u"stringstringstringstringstringstringstringstring"_s
        << u"@Parametro1@Parametro2@Parametro3@Parametro4@Parametro5@Parametro6@Parametro7string"_s;
}

void RequestPreparationTest::numbering()
{
    QFETCH(QString, request);
    QFETCH(QString, numbered);
    QCOMPARE(numberPlaceholders(request), numbered);
}

void RequestPreparationTest::numbering_reachesPast32767()
{
    // Puts the second word beyond position 40,000, past the 32,767 that a signed 16-bit position
    // could hold.
    const QString filler(40000, u' ');
    const QString numbered = numberPlaceholders(u"<a>string</a>"_s + filler + u"<b>string</b>"_s);
    // The number counts matches and doesn't depend on where they are, so the far word is still 2.
    QVERIFY(numbered.endsWith(u"<b>@Parametro2</b>"));
    QVERIFY(!numbered.contains(u"string"));
}

void RequestPreparationTest::substitution_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("filled");
    QTest::newRow("two values") << u"<a>@Parametro1</a><b>@Parametro2</b>"_s
                                << QStringList{u"x"_s, u"y"_s} << u"<a>x</a><b>y</b>"_s;
    QTest::newRow("every occurrence of a placeholder")
        << u"@Parametro1-@Parametro1"_s << QStringList{u"v"_s} << u"v-v"_s;
    // Values go in as they are, so a value may bring markup of its own, or break the XML.
    QTest::newRow("no escaping") << u"<a>@Parametro1</a>"_s << QStringList{u"<&>"_s}
                                 << u"<a><&></a>"_s;
    QTest::newRow("missing value keeps placeholder")
        << u"@Parametro1 @Parametro2"_s << QStringList{u"x"_s} << u"x @Parametro2"_s;
    QTest::newRow("extra values are ignored")
        << u"@Parametro1"_s << QStringList{u"x"_s, u"y"_s} << u"x"_s;
    QTest::newRow("empty value") << u"<a>@Parametro1</a>"_s << QStringList{QString()}
                                 << u"<a></a>"_s;
    QTest::newRow("no values") << u"@Parametro1"_s << QStringList() << u"@Parametro1"_s;
    QTest::newRow("leading zero is no placeholder")
        << u"@Parametro01"_s << QStringList{u"x"_s} << u"@Parametro01"_s;
    // The values are applied one number after the other to the text as it then stands: value 1
    // leaves "@Parametro2", which value 2 turns into "z".
    QTest::newRow("a value may fill a later placeholder")
        << u"@Parametro1"_s << QStringList{u"@Parametro2"_s, u"z"_s} << u"z"_s;
    // The reverse order shows the limit: number 1 is already done when value 2 brings in
    // "@Parametro1", so that text stays.
    QTest::newRow("a value's own earlier placeholder stays")
        << u"@Parametro2"_s << QStringList{u"a"_s, u"@Parametro1"_s} << u"@Parametro1"_s;
    QTest::newRow("a value holding a later placeholder twice")
        << u"<a>@Parametro1</a>"_s << QStringList{u"@Parametro2 @Parametro2"_s, u"z"_s}
        << u"<a>z z</a>"_s;
    // Joining counts as well: putting "2" after "@Parametro" gives "@Parametro2", which the second
    // value then replaces.
    QTest::newRow("a placeholder forms across a value's start")
        << u"@Parametro@Parametro1"_s << QStringList{u"2"_s, u"z"_s} << u"z"_s;
    // The same at the other end: "@Param" followed by the remaining "etro2" reads "@Parametro2".
    QTest::newRow("a placeholder forms across a value's end")
        << u"@Parametro1etro2"_s << QStringList{u"@Param"_s, u"z"_s} << u"z"_s;
    // Value 1 makes the text "@Parametro2" + "5". That is now number 25, which has no value, so
    // "z" is never used.
    QTest::newRow("a value that starts with a digit renumbers the placeholder before it")
        << u"@Parametro2@Parametro1"_s << QStringList{u"5"_s, u"z"_s} << u"@Parametro25"_s;
    QTest::newRow("adjacent placeholders in order")
        << u"@Parametro1@Parametro2"_s << QStringList{u"x"_s, u"y"_s} << u"xy"_s;
    // Step by step: the empty value 1 leaves "@Parametro3@Parametro2", value 2 turns that into
    // "@Parametro37", and value 3 finds no number 3 any more.
    QTest::newRow("an empty value joins its neighbours")
        << u"@Parametro3@Parametro1@Parametro2"_s << QStringList{QString(), u"7"_s, u"z"_s}
        << u"@Parametro37"_s;
    // An @ alone doesn't make a placeholder; the whole word and a number must follow.
    QTest::newRow("an e-mail address is plain text")
        << u"<a>@Parametro1</a><b>@Parametro2</b>"_s << QStringList{u"ana@example.org"_s, u"b@"_s}
        << u"<a>ana@example.org</a><b>b@</b>"_s;

    QString twelve;
    QString twelveFilled;
    QStringList values;
    // Goes to 12 so that "@Parametro1" is also the start of numbers 10, 11 and 12. Replacing by
    // bare text would turn "@Parametro12" into "v12" by way of value 1, followed by a stray 2, so
    // the tags around each one keep the results apart.
    for (int k = 1; k <= 12; ++k) {
        twelve += u"<p>@Parametro"_s + QString::number(k) + u"</p>"_s;
        twelveFilled += u"<p>v"_s + QString::number(k) + u"</p>"_s;
        values << u"v"_s + QString::number(k);
    }
    QTest::newRow("twelve placeholders: 1 does not touch 10 to 12")
        << twelve << values << twelveFilled;
}

void RequestPreparationTest::substitution()
{
    QFETCH(QString, request);
    QFETCH(QStringList, values);
    QFETCH(QString, filled);
    QCOMPARE(substituteValues(request, values), filled);
}

void RequestPreparationTest::substitution_numbersPast32767()
{
    QStringList values(40000, u"v"_s);
    // The last of 40,000 values belongs to number 40,000, as numbers start at 1. All others are
    // "v", so a number cut to 16 bits would not give "last".
    values.last() = u"last"_s;
    QCOMPARE(substituteValues(u"<a>@Parametro40000</a>"_s, values), u"<a>last</a>"_s);
}

void RequestPreparationTest::substitution_sameAsValueByValueOnRandomTexts()
{
    // Texts made of pieces that make, break and join placeholders.
    const QStringList pieces{u"@Parametro"_s, u"@Parametro1"_s, u"@Parametro2"_s, u"@Parametro3"_s,
                             u"1"_s,          u"2"_s,           u"0"_s,           u"@"_s,
                             u"@Param"_s,     u"etro"_s,        u"x"_s,           u"<a>"_s,
                             u" "_s};
    // A fixed seed gives the same texts on every run, so a failing round can be repeated.
    QRandomGenerator random(20261224);
    const auto text = [&](int most) {
        QString t;
        // bounded() excludes its upper limit, so the + 1 lets the count reach most; zero pieces
        // give an empty text.
        for (int n = int(random.bounded(most + 1)); n > 0; --n) {
            t += pieces[random.bounded(int(pieces.size()))];
        }
        return t;
    };
    for (int round = 0; round < 20000; ++round) {
        const QString request = text(8);
        QStringList values;
        // Zero to four values of up to three pieces each, against requests of up to eight. Some
        // placeholders thus have no value, and some values have no placeholder.
        for (int n = int(random.bounded(5)); n > 0; --n) {
            values << text(3);
        }
        // valueByValue() gives the expected text for the same input, so combinations that no row
        // above lists are compared too.
        QCOMPARE(substituteValues(request, values), valueByValue(request, values));
    }
}

void RequestPreparationTest::press_filledRequestPastTheBound_isRefusedAndKeepsTheBox()
{
    PlainFields fields;
    fields.xmlSoap = declaration + envelope;
    QStringList values;
    for (int k = 1; k <= 40; ++k) {
        // Each value holds the next placeholder twice, so every step doubles their number: 2 after
        // the first value, 4 after the second, and 2^40 after all 40. There is no comma in a
        // value, so the join below splits back into the same 40.
        values << u"@Parametro%1 @Parametro%1."_s.arg(k + 1);
    }
    fields.criterios = values.join(u',');
    // URL and SOAP action are filled in so that the press can't end at the message about missing
    // text.
    fields.url = u"http://127.0.0.1:1/"_s;
    fields.soapAction = u"urn:x"_s;
    pressAndWait(fields);
    QVERIFY2(fields.result.startsWith(u"Error: 1009 - The filled XML Request would be larger "
                                      "than 256 MiB"),
             qPrintable(fields.result));
    // The box keeps the text from before the press, without numbered placeholders or a half-filled
    // request.
    QCOMPARE(fields.xmlSoap, declaration + envelope);
    QVERIFY(fields.messages.isEmpty());
}

void RequestPreparationTest::press_structureFailure_setsResultOnly()
{
    PlainFields fields;
    // The missing declaration is the only thing wrong here, as both required texts are set below.
    fields.xmlSoap = envelope;
    fields.url = u"http://127.0.0.1:1/"_s;
    fields.soapAction = u"urn:x"_s;
    pressAndWait(fields);
    QCOMPARE(fields.result, structureMessage);
    // The press stops before it numbers anything, so "string" is still in the text.
    QCOMPARE(fields.xmlSoap, envelope);
    QCOMPARE(fields.wsResponse, u"waiting...\r\n"_s);
    QVERIFY(fields.messages.isEmpty());
}

void RequestPreparationTest::press_missingRequiredText_showsMessageAfterFilling_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("soapAction");
    QTest::newRow("empty URL") << QString() << u"urn:x"_s;
    QTest::newRow("empty SOAP action") << u"http://127.0.0.1:1/"_s << QString();
}

void RequestPreparationTest::press_missingRequiredText_showsMessageAfterFilling()
{
    QFETCH(QString, url);
    QFETCH(QString, soapAction);
    PlainFields fields;
    fields.xmlSoap = declaration + envelope;
    // One value for the one "string" of the envelope.
    fields.criterios = u"42"_s;
    fields.url = url;
    fields.soapAction = soapAction;
    pressAndWait(fields);
    QCOMPARE(fields.messages, QStringList{requiredMessage});
    // The order matters: the request is filled and written back first, and only then are the URL
    // and the SOAP action checked. The user finds the filled text behind the message.
    QVERIFY(fields.xmlSoap.contains(u"<a>42</a>"));
    QCOMPARE(fields.result, u"waiting..."_s);
}

void RequestPreparationTest::press_uncheckedStringInputs_fillsHandTypedPlaceholders()
{
    PlainFields fields;
    // With this off, the numbering step is skipped but the substitution still runs.
    fields.stringInputs = false;
    // The envelope keeps its "string", and the placeholder typed after it is the only thing a
    // value can fill.
    fields.xmlSoap = declaration + envelope + u"<!-- @Parametro1 -->"_s;
    fields.criterios = u"7"_s;
    pressAndWait(fields); // ends at the empty URL
    // Had the words been numbered, this one would have become "@Parametro1" and been filled with 7
    // as well.
    QVERIFY(fields.xmlSoap.contains(u"<a>string</a>"));
    QVERIFY(fields.xmlSoap.endsWith(u"<!-- 7 -->"));
}

// A QCoreApplication is enough, as the cases work on plain texts and create no widget.
QTEST_GUILESS_MAIN(RequestPreparationTest)
#include "test_request_preparation.moc"
