/*
 * Layouts move between two maps: a paint takes from the last one's and keeps into its own, which
 * endPaint() puts in its place.
 */
#include "layout_cache.h"

void LayoutCache::beginPaint(const QFont& font, int dpi)
{
    if (m_font != font || m_dpi != dpi) {
        m_last.clear();
        m_font = font;
        m_dpi = dpi;
    }
    m_painting.clear();
}

std::unique_ptr<QTextLayout> LayoutCache::take(const QString& shown)
{
    const auto found = m_last.find(shown);
    if (found == m_last.end()) {
        return nullptr;
    }
    std::unique_ptr<QTextLayout> layout = std::move(found->second);
    // The entry's pointer is null now; left in, it could be found for another line of the same
    // text.
    m_last.erase(found);
    return layout;
}

void LayoutCache::keep(QString shown, std::unique_ptr<QTextLayout> layout)
{
    m_painting.emplace(std::move(shown), std::move(layout));
}

void LayoutCache::endPaint()
{
    m_last = std::move(m_painting);
    // A moved-from map has unspecified contents.
    m_painting.clear();
}
