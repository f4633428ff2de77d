// The text view's line model under any text, edit and width: paragraph starts and wraps after
// edits match a fresh model and a plain reference wrap; no line is longer than the bound, and
// none ends inside a surrogate pair; a screenful of lines lays out a bounded number of units.
#include "fuzz_text.h"

#include <textview/model/text_editor.h>

#include <QGuiApplication>
#include <QTextBoundaryFinder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Pieces of text, with the runs that never reach the width among them.
const QString pieces[] = {
    u"a"_s,
    u"word "_s,
    u"xyzzy"_s,
    u" "_s,
    u"\t"_s,
    u"\r"_s,
    u"\n"_s,
    u"\r\n"_s,
    u"\u200B"_s,
    u"\u3000"_s,
    u"\u0301"_s,
    u"e\u0301"_s,
    u"😀"_s,
    u"🇦"_s,
    u"漢"_s,
    u"ب"_s,
    QString(QChar(0xD800)),
    QString(QChar(0xDC00)),
};
constexpr qsizetype maxText = 1 << 15;
constexpr qint64 fixedUnit = 256;

QString randomText(FuzzedDataProvider& input)
{
    QString text;
    const int count = input.ConsumeIntegralInRange(0, 24);
    for (int k = 0; k < count && text.size() < maxText; ++k) {
        const QString& piece =
            pieces[input.ConsumeIntegralInRange<size_t>(0, std::size(pieces) - 1)];
        // Mostly a few, sometimes a run longer than any line may be.
        const int times = input.ConsumeBool() ? input.ConsumeIntegralInRange(1, 8)
                                              : input.ConsumeIntegralInRange(1, 9000);
        text +=
            piece.repeated(std::min<qsizetype>(times, (maxText - text.size()) / piece.size() + 1));
    }
    return text;
}

qint64 fixed(const TextLines& lines, qsizetype i)
{
    return std::lround(lines.advance(i) * fixedUnit);
}

// The end of a line cut at the bound: the last grapheme boundary shortly before it, else
// anywhere but inside a surrogate pair.
qsizetype referenceCut(const QString& text, qsizetype start, qsizetype cap)
{
    const qsizetype from = std::max(start, cap - 64);
    const qsizetype to = std::min(text.size(), cap + 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                               QStringView(text).sliced(from, to - from));
    for (qsizetype b = cap; b > from; --b) {
        finder.setPosition(b - from);
        if (finder.isAtBoundary()) {
            return b;
        }
    }
    return text[cap].isLowSurrogate() && text[cap - 1].isHighSurrogate() ? cap - 1 : cap;
}

// One line, one character at a time: blanks hang and may end it, a character that overflows
// the width starts the next one, a run too long for the width breaks before a character.
qsizetype referenceLineEnd(const TextLines& lines, qsizetype start, qsizetype end)
{
    const QString& text = lines.buffer().text();
    const qint64 limit = qint64(std::floor(lines.width() * fixedUnit));
    const qint64 tab = 80 * fixedUnit;
    const qsizetype cap = std::min(end, start + TextLines::maxLineLength);
    qint64 x = 0;
    qsizetype lastBreak = -1;
    qsizetype thin = 0; // characters of less than a quarter pixel in a row
    qsizetype i = start;
    while (i < cap) {
        const char16_t c = text[i].unicode();
        if (c == u' ' || c == 0x3000) {
            x += fixed(lines, i);
            thin = 0;
            lastBreak = ++i;
        } else if (c == u'\t') {
            x = (x / tab + 1) * tab;
            thin = 0;
            lastBreak = ++i;
        } else {
            const qint64 w = fixed(lines, i);
            if (x + w > limit && i > start) {
                break;
            }
            thin = w < fixedUnit / 4 ? thin + 1 : 0;
            if (thin > TextLines::maxThinRun) {
                return referenceCut(text, start, i);
            }
            x += w;
            ++i;
        }
    }
    if (i >= cap) {
        return cap == end ? end : lastBreak > start ? lastBreak : referenceCut(text, start, cap);
    }
    if (lastBreak > start) {
        return lastBreak;
    }
    while (i > start + 1 && (text[i].isLowSurrogate() || text[i].isMark())) {
        --i;
    }
    return text[i].isLowSurrogate() && text[i - 1].isHighSurrogate() ? i + 1 : i;
}

std::vector<qsizetype> referenceParagraphStarts(const QString& text)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' ||
            (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) {
            starts.push_back(i + 1);
        }
    }
    return starts;
}

void check(const TextLines& lines, FuzzedDataProvider& input)
{
    const TextBuffer& buffer = lines.buffer();
    const QString& text = buffer.text();
    const std::vector<qsizetype> starts = referenceParagraphStarts(text);
    const auto paragraphEnd = [&](size_t p) {
        if (p + 1 == starts.size()) {
            return text.size();
        }
        const qsizetype next = starts[p + 1];
        return next >= 2 && text[next - 2] == u'\r' && text[next - 1] == u'\n' ? next - 2
                                                                               : next - 1;
    };
    for (int k = 0; k < 40; ++k) {
        const size_t p = input.ConsumeIntegralInRange<size_t>(0, starts.size() - 1);
        FUZZ_CHECK(buffer.paragraphStart(qsizetype(p)) == starts[p]);
        FUZZ_CHECK(buffer.paragraphEnd(qsizetype(p)) == paragraphEnd(p));
        const qsizetype at = input.ConsumeIntegralInRange<qsizetype>(0, text.size());
        const size_t owner =
            size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
        FUZZ_CHECK(buffer.paragraphOf(at) == qsizetype(owner));
    }

    // The wraps of a few paragraphs, line by line, against the reference.
    for (int k = 0; k < 4; ++k) {
        const size_t p = input.ConsumeIntegralInRange<size_t>(0, starts.size() - 1);
        const qsizetype end = paragraphEnd(p);
        qsizetype line = starts[p];
        for (int n = 0; n < 400; ++n) {
            const qsizetype lineEnd = referenceLineEnd(lines, line, end);
            FUZZ_CHECK(lines.lineEnd(line) == lineEnd);
            FUZZ_CHECK(lineEnd - line <= TextLines::maxLineLength);
            FUZZ_CHECK(lineEnd == end ||
                       !(text[lineEnd - 1].isHighSurrogate() && text[lineEnd].isLowSurrogate()));
            const qsizetype probe =
                input.ConsumeIntegralInRange<qsizetype>(line, std::max(line, lineEnd - 1));
            FUZZ_CHECK(lines.lineStartOf(probe) == line);
            if (lineEnd >= end) {
                FUZZ_CHECK(lines.lineStartOf(end) == line);
                break;
            }
            FUZZ_CHECK(lines.nextLine(line) == lineEnd);
            FUZZ_CHECK(lines.previousLine(lineEnd) == line);
            line = lineEnd;
        }
    }

    // A screenful from anywhere lays out at most so many units.
    constexpr int screen = 60;
    qsizetype laidOut = 0;
    qsizetype line = lines.lineStartOf(input.ConsumeIntegralInRange<qsizetype>(0, text.size()));
    for (int n = 0; n < screen && line >= 0; ++n, line = lines.nextLine(line)) {
        laidOut += lines.lineEnd(line) - line;
    }
    FUZZ_CHECK(laidOut <= screen * TextLines::maxLineLength);
    // Last, as it reads all of the text: the lines above were found with what questions read.
    FUZZ_CHECK(buffer.paragraphCount() == qsizetype(starts.size()));
}

} // namespace

// Fontconfig keeps what it allocates for a font's fallbacks beyond any reference; that is not
// the model's to answer for.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_text_lines";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    // Every piece measured once: the fonts that fall back for them are loaded (and kept) here,
    // not inside a run, where they would count as leaks.
    TextBuffer buffer;
    TextLines lines(buffer);
    QString all;
    for (const QString& piece : pieces) {
        all += piece + piece.repeated(9);
    }
    buffer.setText(all);
    for (qsizetype i = 0; i < all.size(); ++i) {
        lines.advance(i);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    TextEditor editor;
    editor.lines().setWidth(input.ConsumeIntegralInRange(1, 2000) / 4.0);
    editor.setText(randomText(input));
    const int steps = input.ConsumeIntegralInRange(0, 12);
    for (int step = 0; step < steps; ++step) {
        const qsizetype at = input.ConsumeIntegralInRange<qsizetype>(0, editor.text().size());
        const qsizetype other = input.ConsumeIntegralInRange<qsizetype>(0, editor.text().size());
        // Questions first, so that the edits have remembered wraps to mend.
        editor.lines().lineStartOf(other);
        switch (input.ConsumeIntegralInRange(0, 8)) {
        case 0:
            editor.moveTo(at, false);
            editor.type(randomText(input).left(64));
            break;
        case 1:
            editor.select(at, other);
            editor.insertStep(randomText(input));
            break;
        case 2:
            editor.select(at, other);
            editor.remove(CaretMove::NextCharacter);
            break;
        case 3:
            editor.moveTo(at, false);
            editor.remove(input.ConsumeBool() ? CaretMove::PreviousCharacter : CaretMove::NextWord);
            break;
        case 4:
            editor.undo();
            break;
        case 5:
            editor.redo();
            break;
        case 6:
            editor.setText(randomText(input));
            break;
        case 7:
            editor.lines().wrapAhead(at, input.ConsumeIntegralInRange<qsizetype>(1, 1 << 14));
            break;
        default:
            editor.lines().setWidth(input.ConsumeIntegralInRange(1, 2000) / 4.0);
            break;
        }
        if (editor.text().size() > 2 * maxText) {
            break;
        }
    }
    check(editor.lines(), input);

    TextBuffer freshText;
    TextLines fresh(freshText);
    fresh.setWidth(editor.lines().width());
    freshText.setText(editor.text());
    for (int k = 0; k < 20; ++k) {
        const qsizetype at = input.ConsumeIntegralInRange<qsizetype>(0, freshText.size());
        FUZZ_CHECK(fresh.lineStartOf(at) == editor.lines().lineStartOf(at));
    }
    FUZZ_CHECK(freshText.paragraphCount() == editor.buffer().paragraphCount());
    return 0;
}
