#pragma once

#include <QString>
#include <QTest>

// Texts a box is given that must read back to the letter: line breaks of every kind, blanks, the
// characters a layout treats apart, a long line.
inline void addSetTextRows()
{
    using namespace Qt::StringLiterals;
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("line break at the end") << u"waiting...\r\n"_s;
    QTest::newRow("CR LF lines") << u"<a>\r\n  <b/>\r\n</a>"_s;
    QTest::newRow("lone LF") << u"one\ntwo"_s;
    QTest::newRow("LF only, at the end too") << u"a\nb\n"_s;
    QTest::newRow("lone CR") << u"one\rtwo"_s;
    QTest::newRow("CR only, at the end too") << u"a\rb\r"_s;
    QTest::newRow("mixed") << u"a\r\n\nb\r\r\nc"_s;
    QTest::newRow("blank lines") << u"\r\n\r\n\r\n"_s;
    QTest::newRow("trailing blanks") << u"text   "_s;
    QTest::newRow("tab and no-break space") << u"a\tb\u00a0c"_s;
    QTest::newRow("line and paragraph separators") << u"a\u2028b\u2029c"_s;
    QTest::newRow("unicode") << u"größe 😀 \u0301x"_s;
    QTest::newRow("surrogate pair") << u"\U0001F600 smile"_s;
    QTest::newRow("one long line") << QString(200000, u'x');
    QTest::newRow("1 MB one line") << QString(1 << 20, u'x');
}
