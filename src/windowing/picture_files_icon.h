#pragma once

#include <QIcon>
#include <QStringList>

// An icon of pictures each named by its size ("16.png", "256.png"), read only when a size is
// first asked for: building a window reads none of them.
QIcon pictureFilesIcon(const QStringList& pictures);
