#pragma once

#include <QStringView>

#include <vector>

// The lexical classes of XML text for colouring, for any text, well-formed or not. A '<' starts
// markup when a name, '/', '?' or '!' follows it, and text otherwise; a '<' inside a tag starts a
// new tag; an attribute value runs to its closing quote; a comment, CDATA section, processing
// instruction or declaration runs to its end or to the end of the text; '&' starts a reference
// that ';' or the first unit not of a reference ends.
namespace XmlLexer {

enum class Style : quint8 {
    Text,
    ElementName, // the name and the tag's own punctuation: < </ > /> = and blanks
    AttributeName,
    AttributeValue, // with its quotes
    Comment,
    CData,
    ProcessingInstruction, // <?...?> and declarations <!...>
    Reference,             // &name; &#10; &#x0A;
};
constexpr int styleCount = 8;

// Where the lexer stands between two units.
enum class State : quint8 {
    Text,
    Reference,
    ElementName,
    InTag,
    AttributeName,
    DoubleQuoted,
    SingleQuoted,
    Comment,
    CommentDash,
    CommentDashes,
    CData,
    CDataBracket,
    CDataBrackets,
    Instruction,
    InstructionQuestion,
    Declaration,
};

// The longest opener ("<![CDATA["): the state after a unit depends on the text up to this many
// units further.
constexpr qsizetype lookahead = 9;

struct Point {
    qsizetype position = 0;
    State state = State::Text;
    bool operator==(const Point&) const = default;
};

struct Span {
    qsizetype start;
    qsizetype length;
    Style style;
    bool operator==(const Span&) const = default;
};

// Lexes from `from` (a unit boundary, in state from.state) and stops at the first place at or
// after `to` between two units of one token.
Point scan(QStringView text, Point from, qsizetype to);

// As scan, also appending the styled runs from `from` on (neighbouring runs of one style
// merged).
Point style(QStringView text, Point from, qsizetype to, std::vector<Span>& spans);

} // namespace XmlLexer
