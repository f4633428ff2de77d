// Extraction with any fields and any response: buscarXML, the search without an upper-cased
// copy, the one-pass search of all fields within its budget of reads, and the choice between
// the joined fields and the fallback cut.
#include "fuzz_text.h"

#include <soap/field_search.h>
#include <soap/upper_case.h>
#include <soap/xml_request_devi.h>

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// buscarXML over an upper-cased copy of the response, the plain way.
QString foundInCopy(const QString& tag, const QString& xml)
{
    const QString upperXml = upperCase(xml);
    const QString open = u'<' + upperCase(tag) + u'>';
    const QString close = u"</"_s + upperCase(tag) + u'>';
    const qsizetype a = upperXml.indexOf(open);
    if (a < 0) {
        return u"N/A"_s;
    }
    const qsizetype start = a + open.size();
    const qsizetype b = upperXml.indexOf(close, start);
    if (b < 0) {
        return u"N/A"_s;
    }
    return xml.mid(start, b - start);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const qsizetype from = input.ConsumeIntegralInRange<qsizetype>(0, 1 << 16);
    const QString needle = textOf(nextPart(input));
    const QString fields = textOf(nextPart(input));
    const QString response = textOf(lastPart(input));

    const QString upperResponse = upperCase(response);
    FUZZ_CHECK(upperResponse.size() == response.size());
    FUZZ_CHECK(upperCase(needle).size() == needle.size());
    FUZZ_CHECK(upperCase(upperResponse) == upperResponse);

    FUZZ_CHECK(indexOfUpperCased(response, needle) == upperResponse.indexOf(needle));
    FUZZ_CHECK(indexOfUpperCased(response, needle, from) == upperResponse.indexOf(needle, from));
    const QString upperNeedle = upperCase(needle);
    FUZZ_CHECK(indexOfUpperCased(response, upperNeedle, from) ==
               upperResponse.indexOf(upperNeedle, from));

    QStringList texts;
    if (!fields.isEmpty()) {
        for (const QString& name : fields.split(u',')) {
            const QString text = XMLRequestDevi::buscarXML(name, response);
            FUZZ_CHECK(text == foundInCopy(name, response));
            if (text != u"N/A") {
                FUZZ_CHECK(response.contains(text));
            }
            texts.append(text);
        }
    }

    // All fields in one pass: buscarXML's texts, reading each unit of the response and of the
    // fields a bounded number of times (fields holding "<" or ">" are searched on their own).
    if (!fields.isEmpty()) {
        const QStringList names = fields.split(u',');
        qint64 reads = 0;
        const QList<QStringView> views = findElementViews(names, response, &reads);
        FUZZ_CHECK(views.size() == texts.size());
        for (qsizetype i = 0; i < views.size(); ++i) {
            FUZZ_CHECK(views[i] == texts[i]);
        }
        if (!fields.contains(u'<') && !fields.contains(u'>')) {
            FUZZ_CHECK(reads <= 4 * (response.size() + fields.size()) + 8);
        }
    }

    const QString cut = XMLRequestDevi::fallbackCut(response);
    const qsizetype result = response.indexOf(u"Result>");
    if (!cut.isEmpty()) {
        FUZZ_CHECK(result >= 0);
        FUZZ_CHECK(QStringView(response).sliced(result + 7).startsWith(cut + u"</"_s));
        FUZZ_CHECK(!cut.contains(u"</"));
    } else if (result >= 0) {
        const qsizetype end = response.indexOf(u"</", result + 7);
        FUZZ_CHECK(end < 0 || end == result + 7);
    }

    const QString joined = texts.join(u',');
    FUZZ_CHECK(XMLRequestDevi::resultOf(fields, response) == (joined.isEmpty() ? cut : joined));
    return 0;
}
