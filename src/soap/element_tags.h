#pragma once

#include <QString>
#include <QStringView>

// The start and end tag that Extraction::elementText looks for, upper-cased: "<" + TAG + ">" and
// "</" + TAG + ">". Built here only, so every search agrees on them.
struct ElementTags {
    QString name;  // the upper-cased tag
    QString open;  // "<" + name + ">"
    QString close; // "</" + name + ">"

    static ElementTags of(QStringView tag);
};
