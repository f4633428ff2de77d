#pragma once

#include "xml_lexer.h"

#include <vector>

// Where a text's XML colouring stands: checkpoints of the lexer's state every `spacing` units,
// made by a scan that runs a slice at a time (scanSome), so that setting or editing a text waits
// for none of it. A part the scan has not reached is drawn plain. An edit drops the checkpoints
// it may change and keeps those after it as they were; the scan starts again from the last
// checkpoint before the edit and, on reaching a kept checkpoint in the same state, takes all
// the kept ones as they are and goes on from where the scan had been before the edit.
class XmlColouring {
public:
    static constexpr qsizetype spacing = 4096;

    // A new text of `size` units: nothing is scanned.
    void reset(qsizetype size);
    // `removed` units at position were replaced by `inserted` units.
    void edited(qsizetype position, qsizetype removed, qsizetype inserted);
    // Scans about `budget` units further; true once the whole text is scanned.
    bool scanSome(QStringView text, qsizetype budget);

    bool isComplete() const { return m_frontier.position >= m_size; }
    qsizetype scanned() const { return m_frontier.position; }
    // The styled runs covering [from, to) when the scan has reached from, none otherwise.
    // With `resume`, a point the lexer reached in this text before `from` (where the previous
    // call stopped, for lines one after the other), styling starts there if it is nearer; it is
    // set to where this call stopped.
    std::vector<XmlLexer::Span> spans(QStringView text, qsizetype from, qsizetype to,
                                      XmlLexer::Point* resume = nullptr) const;

    size_t memoryBytes() const { return (m_points.capacity() + m_kept.capacity()) * sizeof(Point); }

private:
    using Point = XmlLexer::Point;

    std::vector<Point> m_points{{}}; // checked, up to the frontier; the first at 0
    Point m_frontier;                // the scan has reached this
    // Checkpoints from before the latest edit, all after it, m_nextKept the first not yet passed;
    // the last is where the scan had reached.
    std::vector<Point> m_kept;
    size_t m_nextKept = 0;
    qsizetype m_size = 0;
};
