#pragma once

#include <QByteArray>
#include <QImage>

// The program's icon: a letter envelope with an arrow that sends it, at the sizes of the desktop's
// icon theme and as a scalable picture. The shapes are put on whole pixels at each size, so that
// the small sizes stay sharp.
QImage programIcon(int size);
QByteArray programIconSvg(int size);
