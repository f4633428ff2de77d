#pragma once

#include <textview/scan/xml_lexer.h>

#include <QStringView>

#include <vector>

// The XML colouring's rules written plainly, construct by construct over the whole text, for
// the tests and the fuzzer to hold the incremental lexer to: one style per code unit.
namespace XmlReference {

using XmlLexer::Style;

inline bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

inline bool isName(QChar c)
{
    return !isBlank(c) && !QStringView(u"<>/=\"'").contains(c);
}

inline bool isReference(QChar c)
{
    return c.unicode() >= 0x80 || (c.unicode() < 0x80 && c.isLetterOrNumber()) ||
           QStringView(u"#_-.:").contains(c);
}

inline std::vector<Style> styles(QStringView t)
{
    const qsizetype n = t.size();
    std::vector<Style> out(size_t(n), Style::Text);
    const auto paint = [&](qsizetype from, qsizetype to, Style style) {
        for (qsizetype k = from; k < std::min(to, n); ++k) {
            out[size_t(k)] = style;
        }
    };
    // Where a construct opened at `from` ends: after its closer, or at the end of the text.
    const auto endOf = [&](qsizetype from, QStringView closer) {
        const qsizetype at = t.indexOf(closer, from);
        return at < 0 ? n : at + closer.size();
    };
    qsizetype i = 0;
    while (i < n) {
        if (t[i] == u'&') {
            qsizetype j = i + 1;
            while (j < n && isReference(t[j])) {
                ++j;
            }
            if (j < n && t[j] == u';') {
                ++j;
            }
            paint(i, j, Style::Reference);
            i = j;
            continue;
        }
        if (t[i] != u'<') {
            ++i;
            continue;
        }
        const QStringView rest = t.sliced(i);
        qsizetype j = 0;
        if (rest.startsWith(u"<!--")) {
            j = endOf(i + 4, u"-->");
            paint(i, j, Style::Comment);
        } else if (rest.startsWith(u"<![CDATA[")) {
            j = endOf(i + 9, u"]]>");
            paint(i, j, Style::CData);
        } else if (rest.startsWith(u"<?")) {
            j = endOf(i + 2, u"?>");
            paint(i, j, Style::ProcessingInstruction);
        } else if (rest.startsWith(u"<!")) {
            j = endOf(i + 2, u">");
            paint(i, j, Style::ProcessingInstruction);
        } else if (rest.size() >= 2 && (rest[1] == u'/' || isName(rest[1]))) {
            // A tag: its name, then attributes up to '>' or the next '<'.
            j = i + (rest[1] == u'/' ? 2 : 1);
            paint(i, j, Style::ElementName);
            while (j < n && isName(t[j])) {
                paint(j, j + 1, Style::ElementName);
                ++j;
            }
            while (j < n && t[j] != u'<') {
                const QChar c = t[j];
                if (c == u'>' || isBlank(c) || c == u'/' || c == u'=') {
                    paint(j, j + 1, Style::ElementName);
                    ++j;
                    if (c == u'>') {
                        break;
                    }
                } else if (c == u'"' || c == u'\'') {
                    const qsizetype end = endOf(j + 1, QStringView(&c, 1));
                    paint(j, end, Style::AttributeValue);
                    j = end;
                } else {
                    while (j < n && isName(t[j])) {
                        paint(j, j + 1, Style::AttributeName);
                        ++j;
                    }
                }
            }
        } else {
            j = i + 1; // a '<' that starts nothing
        }
        i = j;
    }
    return out;
}

} // namespace XmlReference
