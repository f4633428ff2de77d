/*
 * Builds the texts the benchmarks run on from fixed pieces and fixed seeds, so equal arguments
 * give equal texts. text() does the main work: it appends words, encoded bytes or a repeated piece
 * until the length is reached, then cuts. soapResponse() uses it as filler between a head and a
 * tail holding the elements that fieldNames() asks for, so those two functions must change
 * together. hardTexts() returns recipes, and their characters are allocated when build() is called
 * on one.
 */
#include "sample_texts.h"

using namespace Qt::StringLiterals;

namespace SampleTexts {

QString shapeName(Shape shape)
{
    switch (shape) {
    case Shape::OneLineWords:
        return u"one line, blanks"_s;
    case Shape::OneLineBase64:
        return u"one line, no blank"_s;
    case Shape::LinesWords:
        return u"lines, blanks"_s;
    case Shape::LinesBase64:
        return u"lines, no blank"_s;
    case Shape::OneLineRealBase64:
        return u"one line, real base64"_s;
    case Shape::OneLineVariedWords:
        return u"one line, varied words"_s;
    }
    // Reached when the value is none of the named shapes; the name is then empty.
    return {};
}

// Each branch makes at least `characters` characters and then cuts, so the length is exact and the
// end may fall inside a word, a tag or a CR LF pair.
QString text(qsizetype characters, Shape shape)
{
    if (shape == Shape::OneLineVariedWords) {
        // Words from a fixed seed: the text repeats no piece, so its lines fall as in prose.
        static const QStringList words =
            u"the of and to in is that for it as with was on be at by "
            "this had not are but from or have an they which one you "
            "were all her she there would their we him been has when "
            "who will more no if out so said what up its about into "
            "than them can only other new some could time these two "
            "may then do first any my now such like our over man me "
            "even most made after also did many before must through "
            "years where much your way well down should because each "
            "just those people how too little state good very make "
            "world still own see men work long get here between both"_s.split(u' ');
        QString result;
        // The loop can overshoot by part of one word and its blank, and the 32 spare places cover
        // that without a second allocation.
        result.reserve(characters + 32);
        // The xorshift steps need a state other than zero, because zero would stay zero for good.
        // Starting afresh in each call makes a shorter text the beginning of a longer one.
        quint32 state = 2463534242U;
        while (result.size() < characters) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            result += words[qsizetype(state % quint32(words.size()))];
            result += u' ';
        }
        result.truncate(characters);
        return result;
    }
    if (shape == Shape::OneLineRealBase64) {
        // Random bytes from a fixed seed, so every run shows the same text.
        QByteArray bytes((characters / 4 + 1) * 3, Qt::Uninitialized);
        quint32 state = 2463534242U;
        for (char& byte : bytes) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = char(state);
        }
        // Three bytes become four base64 characters, and the byte count is a multiple of three, so
        // no "=" padding appears. For 10 characters, (10 / 4 + 1) * 3 = 9 bytes give 12
        // characters, cut to 10.
        return QString::fromLatin1(bytes.toBase64()).left(characters);
    }
    static const QString words =
        u"<Item><Code>4711</Code><Name>Lorem ipsum dolor sit amet</Name><Note>consectetur "
        "adipiscing elit, sed do eiusmod tempor incididunt ut labore</Note></Item> "_s;
    // Letters and digits only, as in a long base64 run: '+' and '/' would give Qt's box places
    // to break.
    static const QString base64 =
        u"TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsuIFNPQVAgcmVzcG9uc2VzIGFyZSBvZnRlbi"
        "BvbmUgc2luZ2xlIGxpbmUu0123456789"_s;
    const bool lines = shape == Shape::LinesWords || shape == Shape::LinesBase64;
    const QString& piece =
        (shape == Shape::OneLineWords || shape == Shape::LinesWords) ? words : base64;
    QString result;
    result.reserve(characters + 128);
    // The column runs on from one piece to the next, so breaks come after every 76 characters
    // wherever a piece ends.
    qsizetype column = 0;
    while (result.size() < characters) {
        for (QChar c : piece) {
            result += c;
            if (lines && ++column == 76) {
                result += u"\r\n";
                column = 0;
            }
        }
    }
    result.truncate(characters);
    return result;
}

QList<HardText> hardTexts(int divisor)
{
    // The divisor must not be zero. The divisions drop remainders: 100 gives 10000, 10485 and 10,
    // so the 256 K row holds 2560 marks. Above 1024 the last unit is zero and that row is just its
    // prefix.
    const qsizetype mb = 1000 * 1000 / divisor;
    const qsizetype mebi = 1024 * 1024 / divisor;
    const qsizetype kibi = 1024 / divisor;
    const QString units = divisor == 1 ? QString() : u" / %1"_s.arg(divisor);
    return {
        {u"8 MB of blanks"_s + units, {}, u' ', 8 * mb},
        {u"32 MB of blanks"_s + units, {}, u' ', 32 * mb},
        {u"32 MB of tabs"_s + units, {}, u'\t', 32 * mb},
        {u"4 M x U+200B"_s + units, {}, u'\u200b', 4 * mebi},
        {u"4 M x U+3000"_s + units, {}, u'\u3000', 4 * mebi},
        {u"a + 256 K x U+0301"_s + units, u"a"_s, u'\u0301', 256 * kibi},
        {u"a + 4 M x U+0301"_s + units, u"a"_s, u'\u0301', 4 * mebi},
        {u"256 Mi x tab"_s + units, {}, u'\t', 256 * mebi},
        {u"256 Mi x line feed"_s + units, {}, u'\n', 256 * mebi},
    };
}

QStringList fieldNames()
{
    QStringList names;
    for (int i = 1; i <= 14; ++i) {
        names.append(u"Field%1"_s.arg(i));
    }
    // The response spells this element LastName, so "lastname" matches it only when case is
    // ignored.
    names << u"LastCode"_s << u"lastname"_s << u"Total"_s;
    names << u"Missing1"_s << u"Missing2"_s << u"Missing3"_s;
    return names;
}

QString soapResponse(qsizetype characters)
{
    QString head = u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                   "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                   "<soap:Body><GetDataResponse><GetDataResult>"_s;
    for (int i = 1; i <= 14; ++i) {
        // arg() replaces every %1 in the string, so one call fills both tags and the value:
        // `<Field3>value 3</Field3>`.
        head += u"<Field%1>value %1</Field%1>"_s.arg(i);
    }
    const QString tail = u"<LastCode>99</LastCode><LastName>Zed</LastName>"
                         "<Total>12345</Total></GetDataResult></GetDataResponse>"
                         "</soap:Body></soap:Envelope>"_s;
    // When head and tail alone exceed the wanted length, the filler is empty and the response is
    // longer than asked for.
    QString body =
        text(std::max<qsizetype>(characters - head.size() - tail.size(), 0), Shape::OneLineWords);
    // Keep the filler well-formed: cut it after its last whole item.
    const qsizetype lastItem = body.lastIndexOf(u"</Item>");
    // The 7 is the length of "</Item>". An item with its blank takes 154 characters, so a filler
    // of 400 is cut to 307, the end of its second item; without a whole item nothing of it is
    // kept.
    body.truncate(lastItem < 0 ? 0 : lastItem + 7);
    return head + body + tail;
}

QString soapRequest()
{
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n  <soap:Body>\r\n"
           "    <GetData xmlns=\"http://example.test/\"><id>7</id></GetData>\r\n  </soap:Body>\r\n"
           "</soap:Envelope>"_s;
}

} // namespace SampleTexts
