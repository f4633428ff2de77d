// The XML colouring under any text, edit, scan slice and scroll position: every span it colours
// is what the plain reference lexer gives the whole text there, and once scanned to the end the
// whole text is coloured as the reference says.
#include "../tests/support/xml_reference_lexer.h"
#include "fuzz_text.h"

#include <textview/scan/xml_colouring.h>

using namespace Qt::StringLiterals;

namespace {

// Pieces that open, close and cut every construct.
const QString pieces[] = {
    u"<a>"_s,        u"</a>"_s,  u"<b c=\"d\" e='f'/>"_s,
    u"text "_s,      u"&amp;"_s, u"&#x1F;"_s,
    u"<!--"_s,       u"-->"_s,   u"<![CDATA["_s,
    u"]]>"_s,        u"<?pi "_s, u"?>"_s,
    u"<!D "_s,       u"\""_s,    u"'"_s,
    u"<"_s,          u">"_s,     u"-"_s,
    u"]"_s,          u"?"_s,     u"!"_s,
    u"="_s,          u"/"_s,     u"\r\n"_s,
    u"&"_s,          u";"_s,     u"\u00e9"_s,
    u"\U0001F600"_s,
};
constexpr qsizetype maxText = 1 << 14;

QString randomPieces(FuzzedDataProvider& input, int most)
{
    QString text;
    const int count = input.ConsumeIntegralInRange(0, most);
    for (int k = 0; k < count && text.size() < maxText; ++k) {
        const QString& piece =
            pieces[input.ConsumeIntegralInRange<size_t>(0, std::size(pieces) - 1)];
        text += piece.repeated(input.ConsumeBool() ? 1 : input.ConsumeIntegralInRange(1, 3000));
    }
    return text.left(maxText);
}

void checkSpans(const XmlColouring& colouring, const QString& text, qsizetype from, qsizetype to)
{
    const std::vector<XmlLexer::Style> reference = XmlReference::styles(text);
    qsizetype covered = from;
    for (const XmlLexer::Span& span : colouring.spans(text, from, to)) {
        FUZZ_CHECK(span.start == covered && span.length > 0 && span.start + span.length <= to);
        for (qsizetype k = span.start; k < span.start + span.length; ++k) {
            FUZZ_CHECK(reference[size_t(k)] == span.style);
        }
        covered = span.start + span.length;
    }
    // Coloured at all only where the scan has reached, and then all of it.
    FUZZ_CHECK(from > colouring.scanned() || covered == std::min(to, text.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    QString text =
        input.ConsumeBool() ? textOf(nextPart(input)).left(maxText) : randomPieces(input, 40);
    XmlColouring colouring;
    colouring.reset(text.size());
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0: {
            const auto at = input.ConsumeIntegralInRange<qsizetype>(0, text.size());
            const auto length = input.ConsumeIntegralInRange<qsizetype>(0, text.size() - at);
            const QString with = randomPieces(input, 3);
            text.replace(at, length, with);
            colouring.edited(at, length, with.size());
            break;
        }
        case 1:
            colouring.scanSome(text, input.ConsumeIntegralInRange<qsizetype>(1, 1 << 14));
            break;
        default: {
            // A screenful from a scroll position.
            const auto from = input.ConsumeIntegralInRange<qsizetype>(0, text.size());
            checkSpans(colouring, text, from,
                       from + input.ConsumeIntegralInRange<qsizetype>(1, 4000));
            break;
        }
        }
    }
    while (!colouring.scanSome(text, 4096)) {
    }
    checkSpans(colouring, text, 0, text.size());
    return 0;
}
