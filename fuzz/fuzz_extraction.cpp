// Extraction with any fields and any response: buscarXML, the search without an upper-cased
// copy, the one-pass search of all fields within its budget of reads, and the choice between
// the joined fields and the fallback cut.
#include "fuzz_text.h"

#include <soap/extraction.h>
#include <soap/field_search.h>
#include <soap/response_decoding.h>
#include <soap/response_reader.h>
#include <soap/upper_case.h>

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

// The scan given the response a piece at a time, and the reader given its UTF-8 bytes a piece
// at a time (long enough to be decoded and scanned as they come): the same texts and result as
// the whole text gives.
void inPieces(const QString& fields, const QString& response, const QList<QStringView>& views)
{
    const size_t seed = qHash(response) ^ qHash(fields);
    if (!fields.isEmpty()) {
        ElementScan scan(fields.split(u','));
        qsizetype at = 0;
        for (const qsizetype piece : pieceSizes(response.size(), seed)) {
            at = qMin(response.size(), at + piece);
            scan.advance(QStringView(response).first(at));
        }
        FUZZ_CHECK(scan.views(response) == views);
    }
    const QByteArray body = (response + QString(1100, u' ')).toUtf8();
    const QString text = decodeResponse(body, "text/xml"); // an XML declaration may name another
    ResponseReader reader(fields);
    reader.startBody("text/xml", (seed & 2) != 0 ? body.size() : 0);
    qsizetype at = 0;
    for (const qsizetype piece : pieceSizes(body.size(), seed >> 1)) {
        reader.feed(QByteArrayView(body).sliced(at, qMin(piece, body.size() - at)));
        at += qMin(piece, body.size() - at);
    }
    FUZZ_CHECK(reader.takeText() == text);
    FUZZ_CHECK(reader.result() == Extraction::resultOf(fields, text));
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
            const QString text = Extraction::elementText(name, response);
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
    inPieces(fields, response,
             fields.isEmpty() ? QList<QStringView>()
                              : findElementViews(fields.split(u','), response));

    const QString cut = Extraction::fallbackCut(response);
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
    FUZZ_CHECK(Extraction::resultOf(fields, response) == (joined.isEmpty() ? cut : joined));
    return 0;
}
