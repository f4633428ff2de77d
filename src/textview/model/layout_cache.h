#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <unordered_map>

// The lines the last paint drew, laid out, by their text (a text on two lines twice), for one
// font at one resolution: a paint that shows the same text again (the caret's blink, a scroll by
// a line, the same answer set again) shapes none of it anew. The painter lays lines out; this
// only keeps them from one paint to the next.
class LayoutCache {
public:
    // Starts a paint in font at dpi; a change of either forgets every layout.
    void beginPaint(const QFont& font, int dpi);
    // The last paint's layout of shown, handed over; null when it had none.
    std::unique_ptr<QTextLayout> take(const QString& shown);
    // Keeps the layout of shown for the next paint.
    void keep(QString shown, std::unique_ptr<QTextLayout> layout);
    // Ends the paint: what the last one laid out and this one did not show is let go.
    void endPaint();

private:
    using Layouts = std::unordered_multimap<QString, std::unique_ptr<QTextLayout>>;
    Layouts m_last;
    Layouts m_painting;
    QFont m_font;
    int m_dpi = 0;
};
