#pragma once

#include <QString>

// The caption of the program's message boxes.
inline const QString applicationTitle = QStringLiteral("Ws Cliente");
