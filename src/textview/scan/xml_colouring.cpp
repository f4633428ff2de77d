/*
 * Keeps lexer checkpoints in step with a changing text and styles short ranges from the nearest of
 * them. reset comes first for a new text; after that, edited must be told of a replacement before
 * the next scanSome or spans, since the stored positions and m_size refer to the text as it then
 * stands. scanSome extends m_points and moves m_frontier, or adopts m_kept, while spans changes
 * none of this and lexes its range afresh.
 */
#include "xml_colouring.h"

#include <algorithm>

using XmlLexer::Point;

void XmlColouring::reset(qsizetype size)
{
    // Swapping with fresh vectors gives up the old capacity, which clear() would not. One point at
    // 0 stays because the other methods read back().
    std::vector<Point>{{}}.swap(m_points);
    std::vector<Point>().swap(m_kept);
    m_nextKept = 0;
    m_frontier = {};
    m_size = size;
}

void XmlColouring::edited(qsizetype position, qsizetype removed, qsizetype inserted)
{
    m_size += inserted - removed;
    // The state at a checkpoint depends on the units up to lookahead after it.
    const qsizetype cut = std::max<qsizetype>(0, position - XmlLexer::lookahead);
    // With 10 units replaced by 3 at 5000, cut is 4991, after is 5010 and delta is -7: a
    // checkpoint at 4096 stays, one at 8192 is kept as 8185.
    const qsizetype after = position + removed;
    const qsizetype delta = inserted - removed;
    std::vector<Point> kept;
    const auto keep = [&](const Point& point) {
        if (point.position >= after) {
            kept.push_back({point.position + delta, point.state});
        }
    };
    if (m_frontier.position > cut) {
        // The checked part reaches into the edit: what lies after the edit is kept, the kept
        // checkpoints of an earlier edit are past a part not scanned since and are dropped.
        const auto firstChanged =
            std::upper_bound(m_points.begin(), m_points.end(), cut,
                             [](qsizetype p, const Point& point) { return p < point.position; });
        std::for_each(firstChanged, m_points.end(), keep);
        keep(m_frontier);
        m_points.erase(firstChanged, m_points.end());
        m_frontier = m_points.back();
    } else {
        std::for_each(m_kept.begin() + qsizetype(m_nextKept), m_kept.end(), keep);
    }
    m_kept = std::move(kept);
    m_nextKept = 0;
}

bool XmlColouring::scanSome(QStringView text, qsizetype budget)
{
    // text must be m_size units long: the lexer stops at the text's end, so with a shorter one the
    // frontier could not reach stop.
    const qsizetype stop = std::min(m_size, m_frontier.position + budget);
    while (m_frontier.position < stop) {
        qsizetype target = std::min(stop, m_points.back().position + spacing);
        if (m_nextKept < m_kept.size()) {
            target = std::min(target, m_kept[m_nextKept].position);
        }
        m_frontier = XmlLexer::scan(text, m_frontier, target);
        // An opener may carry the scan past a kept position. Such points, and those in another
        // state, are passed for good and the next one is tried.
        for (; m_nextKept < m_kept.size() && m_kept[m_nextKept].position <= m_frontier.position;
             ++m_nextKept) {
            if (m_kept[m_nextKept] == m_frontier) {
                // The same state at the same place: from here on the text lexes as before.
                m_points.insert(m_points.end(), m_kept.begin() + qsizetype(m_nextKept),
                                m_kept.end());
                m_frontier = m_points.back();
                m_kept.clear();
                m_nextKept = 0;
                break;
            }
        }
        if (m_frontier.position >= m_points.back().position + spacing) {
            m_points.push_back(m_frontier);
        }
    }
    return isComplete();
}

std::vector<XmlLexer::Span> XmlColouring::spans(QStringView text, qsizetype from, qsizetype to,
                                                XmlLexer::Point* resume) const
{
    std::vector<XmlLexer::Span> spans;
    to = std::min(to, text.size());
    if (from > m_frontier.position || from >= to) {
        return spans;
    }
    Point start =
        *(std::upper_bound(m_points.begin(), m_points.end(), from,
                           [](qsizetype p, const Point& point) { return p < point.position; }) -
          1);
    if (m_frontier.position <= from) {
        start = m_frontier;
    }
    if (resume != nullptr && resume->position <= from && resume->position > start.position) {
        start = *resume;
    }
    // An opener may straddle `from`: styling starts a little before it.
    start = XmlLexer::scan(text, start, std::max(start.position, from - XmlLexer::lookahead));
    // An opener begun by from - 10 ends by from - 1, so start is still not past from here.
    const Point end = XmlLexer::style(text, start, to, spans);
    if (resume != nullptr) {
        *resume = end;
    }
    // Only what lies in [from, to).
    const auto first = std::find_if(spans.begin(), spans.end(), [from](const XmlLexer::Span& s) {
        return s.start + s.length > from;
    });
    spans.erase(spans.begin(), first);
    if (!spans.empty() && spans.front().start < from) {
        spans.front().length -= from - spans.front().start;
        spans.front().start = from;
    }
    while (!spans.empty() && spans.back().start >= to) {
        spans.pop_back();
    }
    // An opener begun just before `to` runs past it: a "<![CDATA[" at to - 2 ends 7 units too far.
    if (!spans.empty() && spans.back().start + spans.back().length > to) {
        spans.back().length = to - spans.back().start;
    }
    return spans;
}
