// Request preparation with any template and any Input Values: the parameter values, the
// structure check, the numbering of "string" and the substitution of the values, checked
// against the step-by-step way and within bounds of size and work.
#include "fuzz_text.h"

#include <main_window/request/request_path.h>
#include <soap/failure.h>

#include <optional>
#include <support/plain_fields.h>
#include <support/value_by_value.h>

using namespace Qt::StringLiterals;

namespace {

const QString word = u"string"_s;
const QString token = u"@Parametro"_s;

// The structure check counted in 1-based positions, the way a user counts characters.
bool structureByPositions(const QString& t)
{
    const qsizetype position = t.indexOf(u"<?xml") + 1;
    return position >= 1 && position <= 6 && t.indexOf(u"<soap:Envelope") + 1 > 0 &&
           t.indexOf(u"<soap:Body>") + 1 > 0;
}

// The numbering step by step: a counter over the length taken at the start, one replacement
// of the first remaining "string" per step, 6 more on the counter for each.
QString numberingStepByStep(QString t)
{
    const qsizetype length = t.size();
    qint64 n = 1;
    for (qsizetype c = 1; c <= length; ++c) {
        const qsizetype p = t.indexOf(word);
        if (p >= 0) {
            t = t.left(p) + token + QString::number(n) + t.mid(p + 6);
            ++n;
            c += 6;
        }
    }
    return t;
}

// Whether placeholder k (the token and k, no further digit) stands in text.
bool holdsPlaceholder(const QString& text, qsizetype k)
{
    const QString placeholder = token + QString::number(k);
    for (qsizetype at = text.indexOf(placeholder); at >= 0;
         at = text.indexOf(placeholder, at + 1)) {
        const qsizetype end = at + placeholder.size();
        if (end >= text.size() || text[end] < u'0' || text[end] > u'9') {
            return true;
        }
    }
    return false;
}

// A value that can add no character to a placeholder, so it cannot make a new one.
bool isInert(const QString& value)
{
    if (value.isEmpty()) {
        return false; // an empty value joins the texts on both sides
    }
    for (const QChar c : value) {
        if ((c >= u'0' && c <= u'9') || QStringView(u"@Parametro").contains(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool stringInputs = input.ConsumeBool();
    const QString inputValues = textOf(nextPart(input));
    const QString request = textOf(lastPart(input));

    // Parameter values: the comma list, nothing trimmed or lost.
    const QStringList values = RequestPath::parameterValues(inputValues);
    FUZZ_CHECK(values.join(u',') == inputValues);
    FUZZ_CHECK(values.size() == (inputValues.isEmpty() ? 0 : inputValues.count(u',') + 1));

    FUZZ_CHECK(RequestPath::structureIsCorrect(request) == structureByPositions(request));

    // Numbering replaces the first ceil(L / 7) occurrences of "string", in order.
    const QString numbered = RequestPath::numberPlaceholders(request);
    const qsizetype occurrences = request.count(word);
    const qsizetype reach = (request.size() + 6) / 7;
    const qsizetype replaced = qMin(occurrences, reach);
    FUZZ_CHECK(numbered.count(word) == occurrences - replaced);
    if (occurrences <= reach) {
        FUZZ_CHECK(!numbered.contains(word));
    }
    for (qsizetype k = 1; k <= replaced && k <= 64; ++k) {
        FUZZ_CHECK(numbered.contains(token + QString::number(k)));
    }
    if (request.size() <= 4096) {
        FUZZ_CHECK(numbered == numberingStepByStep(request));
    }

    // Substitution: exactly what the step-by-step way gives, refused where that would pass the
    // bound, never larger than the bound, and within a budget of work.
    constexpr qsizetype maxLength = 1 << 20;
    std::optional<QString> filledOrRefused;
    qint64 work = 0;
    try {
        filledOrRefused = RequestPath::substituteValues(numbered, values, maxLength, &work);
    } catch (const Failure& failure) {
        FUZZ_CHECK(failure.code == FailureCode::RequestTooLarge);
    }
    const std::optional<QString> expected = valueByValueWithin(numbered, values, maxLength);
    FUZZ_CHECK(filledOrRefused.has_value() == expected.has_value());
    if (!filledOrRefused) {
        return 0;
    }
    const QString& filled = *filledOrRefused;
    FUZZ_CHECK(filled == *expected);
    FUZZ_CHECK(filled.size() <= maxLength);
    qsizetype valueSizes = 0;
    qsizetype longestValue = 0;
    for (const QString& value : values) {
        valueSizes += value.size();
        longestValue = qMax(longestValue, value.size());
    }
    // A value that holds no "@" makes no placeholder: each placeholder of the template takes at
    // most one value, and the work is linear in what is read and written.
    if (std::none_of(values.cbegin(), values.cend(),
                     [](const QString& v) { return v.contains(u'@'); }) &&
        !numbered.contains(token + token)) {
        FUZZ_CHECK(filled.size() <= numbered.size() + (numbered.count(token) * longestValue));
        bool touching = false;
        for (qsizetype at = numbered.indexOf(token, 1); at > 0;
             at = numbered.indexOf(token, at + 1)) {
            const QChar before = numbered[at - 1];
            touching = touching || (before >= u'0' && before <= u'9') || token.contains(before);
        }
        if (!touching) {
            FUZZ_CHECK(work <= 4 * (numbered.size() + valueSizes + filled.size()) + 64);
        }
    }
    if (std::all_of(values.cbegin(), values.cend(), isInert)) {
        for (qsizetype k = 1; k <= values.size(); ++k) {
            FUZZ_CHECK(!holdsPlaceholder(filled, k));
        }
    }

    // The press up to the required texts (the URL is empty, so nothing is sent): the box keeps
    // the numbered and filled request, or the whole template when the structure is wrong.
    if (!stringInputs && numbered != request) {
        return 0; // the press would fill another text, perhaps up to the program's own bound
    }
    PlainFields fields;
    fields.soapAction = u"a"_s;
    fields.result.clear();
    fields.criterios = inputValues;
    fields.xmlSoap = request;
    fields.stringInputs = stringInputs;
    RequestPath::Press press(fields, fields.messageBox());
    FUZZ_CHECK(!press.start()); // nothing is dispatched without a URL
    if (RequestPath::structureIsCorrect(request)) {
        FUZZ_CHECK(fields.messages == QStringList{RequestPath::requiredMessage});
        FUZZ_CHECK(fields.xmlSoap ==
                   valueByValueWithin(stringInputs ? numbered : request, values, 1 << 30));
        FUZZ_CHECK(fields.result.isEmpty());
    } else {
        FUZZ_CHECK(fields.messages.isEmpty());
        FUZZ_CHECK(fields.xmlSoap == request);
        FUZZ_CHECK(fields.result == RequestPath::structureMessage);
    }
    return 0;
}
