#pragma once

#include <QString>

using namespace Qt::StringLiterals;

// The caption of the program's windows and message boxes.
namespace Windowing {

inline const QString applicationTitle = u"Ws Cliente"_s;

} // namespace Windowing
