#pragma once

#include <QString>

namespace RequestPath {

// What numberPlaceholders writes for each "string", with the value's number after it, and what
// substituteValues fills.
using namespace Qt::StringLiterals;

inline const QString placeholderToken = u"@Parametro"_s;

} // namespace RequestPath
