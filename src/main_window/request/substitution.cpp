// Value substitution: value k into every placeholder k, with the results of filling the values
// one after the other.
#include "request_path.h"

#include <soap/failure.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace RequestPath {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Where the run of digits from `from` ends, and where the run that ends at `end` starts.
qsizetype digitsEnd(QStringView text, qsizetype from)
{
    while (from < text.size() && isDigit(text[from])) {
        ++from;
    }
    return from;
}

qsizetype digitsStart(QStringView text, qsizetype end)
{
    while (end > 0 && isDigit(text[end - 1])) {
        --end;
    }
    return end;
}

// The number the digits [from, end) give a placeholder: 0 when there are none, they start with
// a zero, or there are more than any value's number has; no value fills such a placeholder.
qsizetype placeholderNumber(QStringView text, qsizetype from, qsizetype end)
{
    const qsizetype digits = end - from;
    if (digits == 0 || text[from] == u'0' || digits > 9) {
        return 0;
    }
    return text.sliced(from, digits).toLongLong();
}

// A placeholder as it stands in a text: the token and the digits after it, [at, end).
struct Placeholder {
    qsizetype at;
    qsizetype end;
    qsizetype number; // 0: filled by no value
};

// The first placeholder at or after `from`.
std::optional<Placeholder> nextPlaceholder(QStringView text, qsizetype from)
{
    const qsizetype at = text.indexOf(placeholderToken, from);
    if (at < 0) {
        return std::nullopt;
    }
    const qsizetype digitsAt = at + placeholderToken.size();
    const qsizetype end = digitsEnd(text, digitsAt);
    return Placeholder{at, end, placeholderNumber(text, digitsAt, end)};
}

// Characters that a placeholder may end in or be made of after its "@": one of them just before
// a placeholder could join it to what comes before once it is filled.
bool mayJoinPlaceholder(QChar c)
{
    return isDigit(c) || QStringView(placeholderToken).contains(c);
}

[[noreturn]] void refuseTooLarge(qint64 length, qsizetype maxLength)
{
    throw ownFailure(
        FailureText::RequestTooLarge,
        {QString::number(maxLength / (qsizetype(1024) * 1024)), QString::number(length)});
}

// Whether text ends where a placeholder could go on: in "@Parametro" followed by digits, or in
// the start of "@Parametro". What follows a filled value could then join it.
bool endsOpen(const QString& text)
{
    const qsizetype end = digitsStart(text, text.size());
    if (QStringView(text).first(end).endsWith(placeholderToken)) {
        return true;
    }
    if (end < text.size()) {
        return false;
    }
    for (qsizetype length = 1; length < placeholderToken.size(); ++length) {
        if (text.endsWith(QStringView(placeholderToken).first(length))) {
            return true;
        }
    }
    return false;
}

// A text to fill (the template, or a value that holds placeholders of later values) as pieces:
// its own characters, and the placeholders that values fill, by number.
struct Piece {
    qsizetype at;
    qsizetype length;
    qsizetype number; // 0 for the text's own characters
};

struct Source {
    const QString* text = nullptr;
    std::vector<Piece> pieces;
    qint64 length = 0; // once filled, at most maxLength + 1
};

// Whether the filled placeholder `number` at `at` keeps its number and its neighbour keeps
// theirs, whatever the values: what precedes it is no "@" or letter of "Parametro" (which could
// make a placeholder with the value's first characters), and digits before it are plain digits,
// a placeholder no value fills (filling can only make its number larger), or a placeholder filled
// no later than this one (filled first, its value ends closed, see endsOpen).
bool standsApart(const Source& source, qsizetype at, qsizetype number, qsizetype after,
                 qsizetype valueCount)
{
    const QString& text = *source.text;
    const QChar before = text[at - 1];
    if (!isDigit(before)) {
        return !mayJoinPlaceholder(before);
    }
    const qsizetype digitsAt = digitsStart(text, at);
    if (!QStringView(text).first(digitsAt).endsWith(placeholderToken)) {
        return true; // plain digits
    }
    if (!source.pieces.empty()) {
        const Piece& last = source.pieces.back();
        if (last.number != 0 && last.at + last.length == at) {
            return last.number <= number;
        }
    }
    const qsizetype other = placeholderNumber(text, digitsAt, at);
    return other == 0 || (other > valueCount && other > after);
}

// Cuts text into pieces. Placeholders above `after` and up to the last value are filled (a
// value fills only placeholders of later values: earlier steps are over when it goes in).
// False when a filled placeholder follows a character it could join with ("@", a letter of
// "Parametro", a digit): then filling changes numbers, and only the step-by-step way knows how.
bool cut(Source& source, qsizetype after, qsizetype valueCount, qint64& work)
{
    const QString& text = *source.text;
    const qsizetype size = text.size();
    qsizetype copied = 0;
    qsizetype from = 0;
    for (auto found = nextPlaceholder(text, 0); found; found = nextPlaceholder(text, from)) {
        const auto [at, end, number] = *found;
        work += end - from;
        from = end;
        if (number <= after || number > valueCount) {
            continue; // 0 included: no number, a leading zero, or beyond any value's number
        }
        if (at > 0 && !standsApart(source, at, number, after, valueCount)) {
            return false;
        }
        if (at > copied) {
            source.pieces.push_back({copied, at - copied, 0});
        }
        source.pieces.push_back({at, end - at, number});
        copied = end;
    }
    if (copied < size) {
        source.pieces.push_back({copied, size - copied, 0});
    }
    work += size - from;
    return true;
}

// Fills the values in one pass, when that gives what filling them one after the other gives:
// each value is cut once, its filled length is known before anything is built, and each piece
// is written once. nullopt when placeholders could join (see cut) or a value ends open.
std::optional<QString> fillDirectly(const QString& request, const QStringList& values,
                                    qsizetype maxLength, qint64& work)
{
    const qsizetype count = values.size();
    std::vector<Source> sources(size_t(count) + 1);
    sources[0].text = &request;
    if (!cut(sources[0], 0, count, work)) {
        return std::nullopt;
    }
    for (qsizetype k = 1; k <= count; ++k) {
        const QString& value = values[k - 1];
        sources[size_t(k)].text = &value;
        work += value.size();
        if (endsOpen(value) || !cut(sources[size_t(k)], k, count, work)) {
            return std::nullopt;
        }
    }
    if (std::none_of(sources[0].pieces.cbegin(), sources[0].pieces.cend(),
                     [](const Piece& piece) { return piece.number != 0; })) {
        return request; // nothing to fill
    }
    // Filled lengths from the last value back: a value holds only later values' placeholders.
    const qint64 bound = qint64(maxLength) + 1;
    for (qsizetype k = count; k >= 0; --k) {
        Source& source = sources[size_t(k)];
        qint64 length = 0;
        for (const Piece& piece : source.pieces) {
            length += piece.number == 0 ? piece.length : sources[size_t(piece.number)].length;
            length = qMin(length, bound);
        }
        source.length = length;
    }
    if (sources[0].length > maxLength) {
        refuseTooLarge(sources[0].length, maxLength);
    }

    // Written with a stack of the sources being filled; a value that fills to nothing is
    // passed over, so every step writes at least one character.
    QString filled(qsizetype(sources[0].length), Qt::Uninitialized);
    QChar* out = filled.data();
    struct Open {
        const Source* source;
        size_t next;
    };
    std::vector<Open> stack{{&sources[0], 0}};
    while (!stack.empty()) {
        Open& top = stack.back();
        if (top.next == top.source->pieces.size()) {
            stack.pop_back();
            continue;
        }
        const Piece& piece = top.source->pieces[top.next++];
        if (piece.number == 0) {
            std::copy_n(top.source->text->constData() + piece.at, piece.length, out);
            out += piece.length;
        } else if (sources[size_t(piece.number)].length > 0) {
            stack.push_back({&sources[size_t(piece.number)], 0});
        }
    }
    Q_ASSERT(out == filled.constData() + filled.size());
    work += filled.size();
    return filled;
}

// One value after the other, each over the whole text: what the direct way cannot take (a value
// that holds a placeholder, placeholders that meet). Each step is measured before it is built.
QString fillStepByStep(QString request, const QStringList& values, qsizetype maxLength,
                       qint64& work)
{
    // The numbers of the placeholders in the text: a step whose placeholder is absent costs
    // nothing, and only a step that fills something looks at the text again.
    const auto presentNumbers = [&values, &work](const QString& text) {
        std::vector<bool> present(size_t(values.size()) + 1, false);
        for (auto found = nextPlaceholder(text, 0); found;
             found = nextPlaceholder(text, found->end)) {
            if (found->number > 0 && found->number <= values.size()) {
                present[size_t(found->number)] = true;
            }
        }
        work += text.size();
        return present;
    };
    std::vector<bool> present = presentNumbers(request);
    std::vector<qsizetype> found;
    for (qsizetype k = 0; k < values.size(); ++k) {
        if (!present[size_t(k + 1)]) {
            continue;
        }
        const QString token = placeholderToken + QString::number(k + 1);
        found.clear();
        for (qsizetype at = request.indexOf(token); at >= 0; at = request.indexOf(token, at + 1)) {
            const qsizetype end = at + token.size();
            if (digitsEnd(request, end) == end) {
                found.push_back(at);
            }
        }
        work += request.size();
        if (found.empty()) {
            continue;
        }
        const qint64 length =
            request.size() + qint64(found.size()) * (values[k].size() - token.size());
        if (length > maxLength) {
            refuseTooLarge(length, maxLength);
        }
        QString filled;
        filled.reserve(qsizetype(length));
        qsizetype copied = 0;
        for (const qsizetype at : found) {
            filled.append(QStringView(request).sliced(copied, at - copied));
            filled.append(values[k]);
            copied = at + token.size();
        }
        filled.append(QStringView(request).sliced(copied));
        work += length;
        request = std::move(filled);
        present = presentNumbers(request);
    }
    return request;
}

} // namespace

QString substituteValues(QString request, const QStringList& values, qsizetype maxLength,
                         qint64* work)
{
    qint64 counted = 0;
    QString filled;
    if (values.isEmpty()) {
        filled = std::move(request);
    } else if (auto direct = fillDirectly(request, values, maxLength, counted)) {
        filled = *std::move(direct);
    } else {
        filled = fillStepByStep(std::move(request), values, maxLength, counted);
    }
    if (filled.size() > maxLength) {
        refuseTooLarge(filled.size(), maxLength);
    }
    if (work != nullptr) {
        *work += counted;
    }
    return filled;
}

} // namespace RequestPath
