#pragma once

#include <QStringList>
#include <QStringView>

// The text XMLRequestDevi::buscarXML gives for each tag, all found in one pass over xml: the
// characters between the first "<TAG>" and the first "</TAG>" after it, letter case ignored,
// or "N/A". Twenty fields on a 10 MB response cost one scan instead of forty.
QStringList findElementTexts(const QStringList& tags, QStringView xml);
