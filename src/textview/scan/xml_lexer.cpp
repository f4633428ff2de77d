/*
 * Splits markup into styled runs with one state machine, run, which scan and style both use: scan
 * with a sink that drops the runs, style with one that gathers them, so both reach the same
 * states. What must be remembered between two units is held in the State, so a run can stop inside
 * a token and go on later from the Point it returned. Long stretches are skipped with UnitScan,
 * while openers are taken whole, which is how a stop can land past the place asked for.
 */
#include "xml_lexer.h"

#include "unit_scan.h"

#include <array>
#include <string_view>

namespace XmlLexer {

namespace {

// Names are lenient: anything but blanks and the units that end a name in a tag.
constexpr std::array<bool, 128> asciiNames = [] {
    std::array<bool, 128> names{};
    names.fill(true);
    // The view ends before the literal's terminating null, so a null unit in the text still counts
    // as part of a name.
    for (char16_t c : std::u16string_view(u" \t\r\n<>/=\"'")) {
        names[c] = false;
    }
    return names;
}();

// What may follow '&' in a reference: letters, digits and these five marks. ';' is left out
// because run treats it as the end.
constexpr std::array<bool, 128> asciiReferences = [] {
    std::array<bool, 128> units{};
    for (char16_t c : std::u16string_view(u"#_-.:")) {
        units[c] = true;
    }
    for (char16_t c = u'0'; c <= u'9'; ++c) {
        units[c] = true;
    }
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        units[c] = true;
        units[c - u'a' + u'A'] = true;
    }
    return units;
}();

inline bool isName(char16_t c)
{
    // The first test also keeps the index inside the table's 128 entries. Surrogate halves pass
    // it, so a name outside ASCII is not broken up.
    return c >= 0x80 || asciiNames[c];
}

inline bool isReference(char16_t c)
{
    return c >= 0x80 || asciiReferences[c];
}

// What run takes at a '<': the units to consume at once, their style, and the state that follows
// them.
struct Opener {
    qsizetype length;
    Style style;
    State state;
};

// What a '<' at i starts.
[[gnu::always_inline]] inline Opener openerAt(const char16_t* t, qsizetype size, qsizetype i)
{
    // size is the whole text's, not the place where the run stops, so a '<' is judged alike
    // wherever a scan is cut.
    if (i + 1 >= size) {
        return {1, Style::Text, State::Text};
    }
    const char16_t next = t[i + 1];
    // '/', '?' and '!' all lie below '@', so this shortcut does not hide their cases.
    if (next >= u'@') { // a letter, most often: every unit from here on is a name's
        return {1, Style::ElementName, State::ElementName};
    }
    if (next == u'/') {
        return {2, Style::ElementName, State::ElementName};
    }
    if (next == u'?') {
        return {2, Style::ProcessingInstruction, State::Instruction};
    }
    if (next == u'!') {
        if (size - i >= 4 && t[i + 2] == u'-' && t[i + 3] == u'-') {
            return {4, Style::Comment, State::Comment};
        }
        // "<!" and the 7 units compared make the 9 of lookahead; the size test comes first so that
        // the view stays inside the text. An unfinished "<![CDAT" at the end is a declaration
        // until the rest is typed, which changes the state several units back.
        if (size - i >= lookahead && QStringView(t + i + 2, 7) == u"[CDATA[") {
            return {lookahead, Style::CData, State::CData};
        }
        return {2, Style::ProcessingInstruction, State::Declaration};
    }
    // Digits and marks such as '-' still open a tag; a blank, '=', a quote or another '<' does
    // not, so the '<' in "a < b" is text.
    if (isName(next)) {
        return {1, Style::ElementName, State::ElementName};
    }
    return {1, Style::Text, State::Text};
}

struct NoSpans {
    void add(qsizetype, qsizetype, Style) {}
};

// Refers to the caller's vector, which must outlive it. Touching runs of one style are joined: for
// "<a", the '<' at [0, 1) and the name at [1, 2) become one run of length 2.
struct SpanList {
    std::vector<Span>& spans;
    void add(qsizetype start, qsizetype end, Style style)
    {
        if (start == end) {
            return;
        }
        if (!spans.empty() && spans.back().style == style &&
            spans.back().start + spans.back().length == start) {
            spans.back().length += end - start;
        } else {
            spans.push_back({start, end - start, style});
        }
    }
};

// Each pass looks at the unit at i in state s and takes units, changes state, or both. For "<a
// b='1'>" the runs are "<a " as element name, "b" as attribute name, "=" as element name, "'1'" as
// attribute value and ">" as element name. A `from` at or past `to` comes back unchanged.
template <typename Sink> Point run(QStringView text, Point from, qsizetype to, Sink& sink)
{
    const auto* t = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    to = std::min(to, size);
    qsizetype i = from.position;
    State s = from.state;
    // A run of units that stay in the state they are in, up to the first unit `stop` finds.
    const auto runUntil = [&](char16_t a, char16_t b, Style style) {
        // The search ends at `to` and s is left alone, so a longer stretch goes on in the same
        // state at the next call.
        const qsizetype end = UnitScan::findEither(t + i, t + to, a, b) - t;
        sink.add(i, end, style);
        i = end;
    };
    const auto runWhile = [&](auto&& keep, Style style) {
        qsizetype end = i;
        while (end < to && keep(t[end])) {
            ++end;
        }
        sink.add(i, end, style);
        i = end;
    };
    const auto one = [&](Style style, State next) {
        sink.add(i, i + 1, style);
        ++i;
        s = next;
    };
    // Can move i past `to`: a "<![CDATA[" begun at to - 1 ends 8 units beyond it.
    const auto open = [&] {
        const Opener opener = openerAt(t, size, i);
        sink.add(i, i + opener.length, opener.style);
        i += opener.length;
        s = opener.state;
    };
    while (i < to) {
        const char16_t c = t[i];
        switch (s) {
        case State::Text:
            if (c == u'<') {
                open();
            } else if (c == u'&') {
                one(Style::Reference, State::Reference);
            } else {
                runUntil(u'<', u'&', Style::Text);
            }
            break;
        case State::Reference:
            if (c == u';') {
                one(Style::Reference, State::Text);
            } else if (isReference(c)) {
                runWhile(isReference, Style::Reference);
            } else {
                // Takes no unit: the same one is looked at again as text, so the '<' in "&amp<b>"
                // still opens a tag. The loop cannot stall, as the Text state takes at least one
                // unit.
                s = State::Text;
            }
            break;
        case State::ElementName:
        case State::AttributeName:
        case State::InTag:
            // Tags stay in this loop until they end, the commonest run in markup.
            while (i < to) {
                const char16_t u = t[i];
                if (isName(u)) {
                    // A name, or an attribute's after blanks.
                    const Style style =
                        s == State::ElementName ? Style::ElementName : Style::AttributeName;
                    if (s == State::InTag) {
                        s = State::AttributeName;
                    }
                    qsizetype end = i + 1;
                    while (end < to && isName(t[end])) {
                        ++end;
                    }
                    sink.add(i, end, style);
                    i = end;
                    continue;
                }
                // A unit outside a name ends the name, so later names in this tag are attributes'.
                // Until then ElementName stays in s, and a stop in the middle of an element's name
                // goes on in the right style.
                s = State::InTag;
                if (u == u'<') {
                    // Gives the same runs and state as open() followed by the name. The second
                    // unit is checked against size only, so end may be one past `to`.
                    if (i + 1 < size && t[i + 1] >= u'@') {
                        // Another tag and its name at once, as in "<a<a<a".
                        qsizetype end = i + 2;
                        while (end < to && isName(t[end])) {
                            ++end;
                        }
                        sink.add(i, end, Style::ElementName);
                        i = end;
                        s = State::ElementName;
                        continue;
                    }
                    open();
                    // "</" or a new tag goes on in this loop. Anything else, such as a comment, or
                    // Text for the second '<' in "<a < b", belongs to another case of the switch.
                    if (s != State::ElementName) {
                        break;
                    }
                } else if (u == u'>') {
                    one(Style::ElementName, State::Text);
                    break;
                } else if (u == u'"') {
                    one(Style::AttributeValue, State::DoubleQuoted);
                    break;
                } else if (u == u'\'') {
                    one(Style::AttributeValue, State::SingleQuoted);
                    break;
                } else {
                    sink.add(i, i + 1, Style::ElementName); // blanks, '/' and '='
                    ++i;
                }
            }
            break;
        case State::DoubleQuoted:
        case State::SingleQuoted: {
            // Only the quote that opened the value closes it; the other kind, '<' and '>' are part
            // of the value.
            const char16_t quote = s == State::DoubleQuoted ? u'"' : u'\'';
            if (c == quote) {
                one(Style::AttributeValue, State::InTag);
            } else {
                runUntil(quote, quote, Style::AttributeValue);
            }
            break;
        }
        case State::Comment:
            // The opener has already taken both its dashes, so "<!-->" does not close itself.
            // Dashes are counted in the state, one unit at a time, so that "-->" is recognised
            // even when a stop falls inside it.
            if (c == u'-') {
                one(Style::Comment, State::CommentDash);
            } else {
                runUntil(u'-', u'-', Style::Comment);
            }
            break;
        case State::CommentDash:
            one(Style::Comment, c == u'-' ? State::CommentDashes : State::Comment);
            break;
        // Further dashes stay here: in "--->" the third dash keeps the state and '>' then ends the
        // comment.
        case State::CommentDashes:
            one(Style::Comment, c == u'>'   ? State::Text
                                : c == u'-' ? State::CommentDashes
                                            : State::Comment);
            break;
        case State::CData:
            if (c == u']') {
                one(Style::CData, State::CDataBracket);
            } else {
                runUntil(u']', u']', Style::CData);
            }
            break;
        case State::CDataBracket:
            one(Style::CData, c == u']' ? State::CDataBrackets : State::CData);
            break;
        // As with dashes, "]]]>" ends the section: the extra ']' changes nothing.
        case State::CDataBrackets:
            one(Style::CData, c == u'>'   ? State::Text
                              : c == u']' ? State::CDataBrackets
                                          : State::CData);
            break;
        case State::Instruction:
            if (c == u'?') {
                one(Style::ProcessingInstruction, State::InstructionQuestion);
            } else {
                runUntil(u'?', u'?', Style::ProcessingInstruction);
            }
            break;
        case State::InstructionQuestion:
            one(Style::ProcessingInstruction, c == u'>'   ? State::Text
                                              : c == u'?' ? State::InstructionQuestion
                                                          : State::Instruction);
            break;
        case State::Declaration:
            // The first '>' ends a declaration, even one inside quotes or brackets.
            if (c == u'>') {
                one(Style::ProcessingInstruction, State::Text);
            } else {
                runUntil(u'>', u'>', Style::ProcessingInstruction);
            }
            break;
        }
    }
    // i may be past `to` but, for a `from` within the text, not past its end, since openers are
    // measured against size.
    return {i, s};
}

} // namespace

Point scan(QStringView text, Point from, qsizetype to)
{
    NoSpans none;
    return run(text, from, to, none);
}

// Runs are added after those already in spans and may join the last one, so styling in two calls,
// the second from the first's result, gives the same runs as one call.
Point style(QStringView text, Point from, qsizetype to, std::vector<Span>& spans)
{
    SpanList list{spans};
    return run(text, from, to, list);
}

} // namespace XmlLexer
