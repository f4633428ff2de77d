#pragma once

#include <QByteArrayView>
#include <QString>

// A line that came from a server (a status line's reason phrase), made fit to show in a label:
// decoded as UTF-8, or as Latin-1 where it is not UTF-8; control characters shown as U+FFFD;
// the bidirectional controls dropped, so that they cannot reorder what follows them; cut at
// shownTextLength characters with "…".
QString shownText(QByteArrayView received);

inline constexpr qsizetype shownTextLength = 200;
