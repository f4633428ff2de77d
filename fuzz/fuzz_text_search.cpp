// The find engine against the plainest search there is: a needle and a text, with and without
// match case, searched and counted at once and a few units of work at a time. Every start found,
// counted or skipped must be what comparing the needle at each position gives.

#include "fuzz_text.h"

#include <textview/scan/text_search.h>

#include <QList>

namespace {

bool plainMatchAt(QStringView text, QStringView needle, qsizetype at, bool matchCase)
{
    for (qsizetype k = 0; k < needle.size(); ++k) {
        const char16_t a = text[at + k].unicode();
        const char16_t b = needle[k].unicode();
        if (matchCase ? a != b : TextSearch::fold(a) != TextSearch::fold(b)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool matchCase = input.ConsumeBool();
    const auto slice = input.ConsumeIntegralInRange<qsizetype>(1, 64);
    const QString needle = textOf(nextPart(input));
    // Bounded so that the plain search, needle by position, stays quick.
    const QString text = textOf(lastPart(input)).left(4096);
    if (needle.isEmpty()) {
        return 0;
    }
    QList<qsizetype> starts;
    for (qsizetype at = 0; at + needle.size() <= text.size(); ++at) {
        if (plainMatchAt(text, needle, at, matchCase)) {
            starts.append(at);
        }
    }
    const TextSearch search(needle, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    FUZZ_CHECK(search.countIn(text, 0, text.size()) == starts.size());
    FUZZ_CHECK(search.indexIn(text) == (starts.isEmpty() ? -1 : starts.first()));
    FUZZ_CHECK(search.lastIndexIn(text, text.size()) == (starts.isEmpty() ? -1 : starts.last()));

    // Every match in turn, a slice of work at a time.
    QList<qsizetype> found;
    TextSearch::Progress progress;
    for (;;) {
        qsizetype work = slice;
        const qsizetype at = search.indexIn(text, progress, text.size(), work);
        if (at == -2) {
            continue;
        }
        if (at < 0) {
            break;
        }
        found.append(at);
        progress = {at + 1, 0};
    }
    FUZZ_CHECK(found == starts);

    // Counted a slice at a time.
    TextSearch::Progress counting;
    qsizetype count = 0;
    for (bool done = false; !done;) {
        qsizetype work = slice;
        done = search.countIn(text, counting, text.size(), work, count);
    }
    FUZZ_CHECK(count == starts.size());
    return 0;
}
