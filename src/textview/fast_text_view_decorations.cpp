// What the box draws over its text without changing it: the XML colouring and the highlighted
// matches of a search.

#include "fast_text_view.h"
#include "xml_palette.h"

#include <QElapsedTimer>
#include <QGlyphRun>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <array>

void FastTextView::setXmlColouring(bool on)
{
    if (on == isXmlColoured()) {
        return;
    }
    if (on) {
        m_colourSchedule.switchOn();
        makeStyleColours();
        m_colouring.reset(text().size());
        colourTheStartAtOnce();
        startColourScan();
    } else {
        m_colouring.reset(0);
        m_colourSchedule.switchOff();
    }
    viewport()->update();
}

void FastTextView::pauseColouring(bool paused)
{
    m_colourSchedule.hold(paused);
    startColourScan();
}

void FastTextView::startColourScan()
{
    m_colourSchedule.update(m_colouring.isComplete());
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
    if (!isXmlColoured() || !(change.whole || change.edited)) {
        return;
    }
    if (change.whole) {
        m_colouring.reset(text().size());
    } else {
        m_colouring.edited(change.position, change.removed.size(), change.inserted.size());
        m_colourSchedule.edited();
    }
    colourTheStartAtOnce();
    startColourScan();
}

void FastTextView::colourTheStartAtOnce()
{
    // A short text, the first screens of a long one, or what a typed key changed, is coloured
    // before the next paint (in microseconds): drawn plain first and coloured a moment later, the
    // box would paint twice, and a small answer's press would pay for the second paint.
    constexpr qsizetype atOnce = qsizetype(1) << 16;
    if (!m_colouring.isComplete()) {
        (void)m_colouring.scanSome(text(), atOnce);
    }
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
        startColourScan();
    }
    // What shows lies within a screenful of the longest lines after the first.
    const qsizetype shownEnd =
        m_top + qsizetype(fullyVisibleLines() + 2) * TextLines::maxLineLength;
    if (before <= shownEnd && m_colouring.scanned() >= m_top) {
        viewport()->update();
    }
}

bool FastTextView::drawDecorated(QPainter& painter, const QTextLayout& layout, qsizetype lineStart,
                                 qsizetype drawn, QPointF at,
                                 const QList<QTextLayout::FormatRange>& formats) const
{
    std::vector<XmlLexer::Span> spans;
    if (isXmlColoured()) {
        // Lines are drawn one after the other from the top: each goes on from the last.
        if (lineStart == m_top) {
            m_paintedUpTo = {};
        }
        spans = m_colouring.spans(text(), lineStart, drawn, &m_paintedUpTo);
    }
    const bool coloured = std::any_of(spans.begin(), spans.end(), [](const XmlLexer::Span& s) {
        return s.style != XmlLexer::Style::Text;
    });
    // The matches that show on this line, overlapping ones as one stretch.
    std::vector<std::pair<qsizetype, qsizetype>> matches;
    if (!m_highlighted.isEmpty()) {
        const qsizetype length = m_highlighted.length();
        // One search through the line, so that a long needle is not compared again from its
        // start after each match.
        TextSearch::Progress progress{std::max<qsizetype>(0, lineStart - length + 1), 0};
        qsizetype work = TextSearch::unlimited;
        for (qsizetype match = m_highlighted.indexIn(text(), progress, drawn, work); match >= 0;
             match = m_highlighted.indexIn(text(), progress, drawn, work)) {
            const qsizetype start = std::max(match, lineStart);
            const qsizetype end = std::min(match + length, drawn);
            if (!matches.empty() && start <= matches.back().second) {
                matches.back().second = std::max(matches.back().second, end);
            } else {
                matches.emplace_back(start, end);
            }
        }
    }
    if (!coloured && matches.empty()) {
        return false;
    }
    // Laid out once, plain, and drawn a run of glyphs a colour: formats would shape the line
    // again a piece at a time.
    const QTextLine line = layout.lineAt(0);
    const auto x = [&](qsizetype position) { return line.cursorToX(int(position - lineStart)); };
    const auto stretch = [&](qsizetype from, qsizetype to) {
        const qreal left = x(from);
        const qreal right = x(to);
        return QRectF(at.x() + std::min(left, right), at.y(), std::abs(right - left),
                      line.height());
    };
    for (const auto& [from, to] : matches) {
        painter.fillRect(stretch(from, to), m_matchBackground);
    }
    if (spans.empty()) {
        spans.push_back({lineStart, drawn - lineStart, XmlLexer::Style::Text});
    }
    const QPen plain = painter.pen();
    const auto penOf = [&](XmlLexer::Style style) {
        return style == XmlLexer::Style::Text ? plain : QPen(m_styleColours[size_t(style)]);
    };
    // A line of one font, left to right, with a glyph for each unit (no ligature, mark or pair)
    // is cut into colours from its one run; any other asks the layout for each colour's glyphs.
    const QList<QGlyphRun> runs = line.glyphRuns();
    const QStringView shown = QStringView(text()).sliced(lineStart, drawn - lineStart);
    const bool oneToOne =
        runs.size() == 1 && runs.front().glyphIndexes().size() == shown.size() &&
        std::all_of(shown.begin(), shown.end(), [](QChar c) { return c.unicode() < 0x0300; });
    if (oneToOne) {
        // The glyphs of each colour gathered, so that a colour is one call however often it
        // comes back along the line.
        const QGlyphRun& whole = runs.front();
        const QList<quint32> indexes = whole.glyphIndexes();
        const QList<QPointF> positions = whole.positions();
        std::array<QVarLengthArray<quint32, 256>, XmlLexer::styleCount> styleIndexes;
        std::array<QVarLengthArray<QPointF, 256>, XmlLexer::styleCount> stylePositions;
        for (const XmlLexer::Span& span : spans) {
            const auto style = size_t(span.style);
            const qsizetype first = span.start - lineStart;
            styleIndexes[style].append(indexes.constData() + first, span.length);
            stylePositions[style].append(positions.constData() + first, span.length);
        }
        for (size_t style = 0; style < styleIndexes.size(); ++style) {
            if (styleIndexes[style].isEmpty()) {
                continue;
            }
            QGlyphRun part = whole;
            part.setRawData(styleIndexes[style].constData(), stylePositions[style].constData(),
                            int(styleIndexes[style].size()));
            painter.setPen(penOf(XmlLexer::Style(style)));
            painter.drawGlyphRun(at, part);
        }
    } else {
        for (const XmlLexer::Span& span : spans) {
            painter.setPen(penOf(span.style));
            for (const QGlyphRun& run :
                 line.glyphRuns(int(span.start - lineStart), int(span.length))) {
                painter.drawGlyphRun(at, run);
            }
        }
    }
    painter.setPen(plain);
    // The selection over it, as the layout draws it.
    if (!formats.isEmpty()) {
        const QTextLayout::FormatRange& selection = formats.front();
        painter.save();
        painter.setClipRect(
            stretch(lineStart + selection.start, lineStart + selection.start + selection.length));
        layout.draw(&painter, at, formats);
        painter.restore();
    }
    return true;
}
