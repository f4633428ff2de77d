// What the box draws over its text without changing it: the XML colouring and the highlighted
// matches of a search.

#include "fast_text_view.h"
#include "xml_palette.h"

#include <QElapsedTimer>
#include <QTextLayout>

void FastTextView::setXmlColouring(bool on)
{
    if (on == m_coloured) {
        return;
    }
    m_coloured = on;
    if (on) {
        makeStyleColours();
        m_colouring.reset(text().size());
        m_colourScan.start(0, this);
    } else {
        m_colouring.reset(0);
        m_colourScan.stop();
    }
    viewport()->update();
}

void FastTextView::makeStyleColours()
{
    m_styleColours = XmlPalette::colours(palette());
}

void FastTextView::setHighlightedMatches(const TextSearch& search)
{
    m_highlighted = search;
    // Under the text, light enough that the text on it stays readable.
    const QColor base = palette().color(QPalette::Base);
    const QColor highlight = palette().color(QPalette::Highlight);
    m_matchBackground = QColor::fromRgbF(float(0.65 * base.redF() + 0.35 * highlight.redF()),
                                         float(0.65 * base.greenF() + 0.35 * highlight.greenF()),
                                         float(0.65 * base.blueF() + 0.35 * highlight.blueF()));
    viewport()->update();
}

void FastTextView::reserveBottom(int height)
{
    setViewportMargins(0, 0, 0, height);
}

void FastTextView::recolour(const TextChange& change)
{
    if (!m_coloured || !(change.whole || change.edited)) {
        return;
    }
    if (change.whole) {
        m_colouring.reset(text().size());
    } else {
        m_colouring.edited(change.position, change.removed.size(), change.inserted.size());
    }
    m_colourScan.start(0, this);
}

void FastTextView::scanColours()
{
    // A slice of a few milliseconds, so that keys and paints wait for no more than that.
    constexpr qint64 sliceNs = 3'000'000;
    constexpr qsizetype step = qsizetype(1) << 18;
    QElapsedTimer clock;
    clock.start();
    const qsizetype before = m_colouring.scanned();
    bool complete = false;
    do {
        complete = m_colouring.scanSome(text(), step);
    } while (!complete && clock.nsecsElapsed() < sliceNs);
    if (complete) {
        m_colourScan.stop();
    }
    // What shows lies within a screenful of the longest lines after the first.
    const qsizetype shownEnd =
        m_top + qsizetype(fullyVisibleLines() + 2) * TextLines::maxLineLength;
    if (before <= shownEnd && m_colouring.scanned() >= m_top) {
        viewport()->update();
    }
}

void FastTextView::decorate(QTextLayout& layout, qsizetype lineStart, qsizetype drawn) const
{
    QList<QTextLayout::FormatRange> formats;
    if (m_coloured) {
        for (const XmlLexer::Span& span : m_colouring.spans(text(), lineStart, drawn)) {
            if (span.style != XmlLexer::Style::Text) {
                QTextCharFormat format;
                format.setForeground(m_styleColours[size_t(span.style)]);
                formats.append({int(span.start - lineStart), int(span.length), format});
            }
        }
    }
    if (!m_highlighted.isEmpty()) {
        QTextCharFormat format;
        format.setBackground(m_matchBackground);
        const qsizetype length = m_highlighted.length();
        qsizetype from = -1;
        qsizetype to = -1;
        const auto flush = [&] {
            if (from < to) {
                formats.append({int(from - lineStart), int(to - from), format});
            }
        };
        // Matches that overlap make one stretch.
        for (qsizetype at = m_highlighted.indexIn(
                 text(), std::max<qsizetype>(0, lineStart - length + 1), drawn);
             at >= 0; at = m_highlighted.indexIn(text(), at + 1, drawn)) {
            const qsizetype start = std::max(at, lineStart);
            const qsizetype end = std::min(at + length, drawn);
            if (start > to) {
                flush();
                from = start;
            }
            to = std::max(to, end);
        }
        flush();
    }
    if (!formats.isEmpty()) {
        layout.setFormats(formats);
    }
}
