#pragma once

#include "element_tags.h"
#include "tag_scan.h"

#include <QList>
#include <QStringList>
#include <QStringView>

#include <memory>

// The text Extraction::elementText gives for each tag, all found in one pass over xml: the
// characters between the first "<TAG>" and the first "</TAG>" after it, letter case ignored,
// or "N/A". The name after each "<" is read once and looked up, so the cost is that of the
// response plus the fields, however many fields there are. (A tag that itself holds "<" or ">"
// is searched on its own.) When unitsRead is given, the code units read are added to it.
QList<QStringView> findElementViews(const QStringList& tags, QStringView xml,
                                    qint64* unitsRead = nullptr);

// Where the text of one element lies: buscarXML's own search, the first "<TAG>" and then the
// first "</TAG>" after it, letter case ignored. start is just after the start tag, end where the
// end tag begins; both -1 when either tag is missing.
struct ElementSpan {
    qsizetype start = -1;
    qsizetype end = -1;
    bool found() const { return end >= 0; }
};
ElementSpan searchElement(const ElementTags& tags, QStringView xml);

// The same search over a text that arrives in pieces. advance() is given the text so far, each
// time the text it had before and more, and settles every tag that has wholly come; views()
// (or joined()), called once with the whole text, gives what findElementViews gives.
class ElementScan {
public:
    explicit ElementScan(const QStringList& tags);
    ~ElementScan();
    ElementScan(const ElementScan&) = delete;
    ElementScan& operator=(const ElementScan&) = delete;

    // same, when given, is a stretch of the text that came one unit a byte: it is searched in
    // those bytes.
    void advance(QStringView textSoFar, OneUnitPerByte same = {});
    QList<QStringView> views(QStringView xml);
    QString joined(QStringView xml);
    // The code units read so far, the tags included.
    qint64 unitsRead() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The same texts as strings.
QStringList findElementTexts(const QStringList& tags, QStringView xml);

// The texts joined by ",", made in one piece.
QString joinedElementTexts(const QStringList& tags, QStringView xml);
