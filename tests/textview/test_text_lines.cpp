#include <textview/model/text_lines.h>

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

// A text and its lines, each change told to the lines as the editor does.
struct LaidOutText {
    TextBuffer buffer;
    TextLines lines{buffer};

    void setText(const QString& text)
    {
        buffer.setText(text);
        lines.textSet();
    }
    void replace(qsizetype position, qsizetype length, const QString& with)
    {
        lines.textReplaced(position, buffer.replace(position, length, with));
    }
};

} // namespace

// Edits must leave the line breaks and the wraps a text would have if it had been set whole.
class TextLinesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void edits_leaveWhatSettingTheTextGives_data();
    void edits_leaveWhatSettingTheTextGives();
    void runs_breakWithinTheBound_data();
    void runs_breakWithinTheBound();
    void markup_breaksBetweenTags_data();
    void markup_breaksBetweenTags();
    void farLines_sameAsWrappedFromTheStart_data();
    void farLines_sameAsWrappedFromTheStart();
    void segments_startLinesAfresh_data();
    void segments_startLinesAfresh();
};

void TextLinesTest::edits_leaveWhatSettingTheTextGives_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<int>("rounds");
    // Long enough that its wraps are remembered between questions.
    QTest::newRow("words") << u"lorem ipsum dolor "_s << qsizetype(5000) << 2000;
    // Blocks full of paragraph starts, and edits across blocks.
    QTest::newRow("line feeds") << u"\n\nab\r\n\r\r\n"_s << qsizetype(1500) << 400;
}

void TextLinesTest::edits_leaveWhatSettingTheTextGives()
{
    QFETCH(QString, unit);
    QFETCH(qsizetype, size);
    QFETCH(int, rounds);
    const QStringList pieces{u"a"_s,    u"bb"_s,    u" "_s, u"\r"_s,        u"\n"_s,
                             u"\r\n"_s, u"word "_s, u"ß"_s, u"\U0001F600"_s};
    QRandomGenerator random(4242);
    LaidOutText edited;
    edited.lines.setWidth(120);
    QString start;
    while (start.size() < size) {
        start += unit;
    }
    edited.setText(start);
    for (int round = 0; round < rounds; ++round) {
        // Ask about lines first, so that there are remembered wraps for the edit to mend.
        for (int k = 0; k < 3; ++k) {
            edited.lines.lineStartOf(qsizetype(random.bounded(int(edited.buffer.size()) + 1)));
        }
        const qsizetype at = qsizetype(random.bounded(int(edited.buffer.size()) + 1));
        const qsizetype length =
            std::min<qsizetype>(qsizetype(random.bounded(4)), edited.buffer.size() - at);
        QString with;
        for (int k = int(random.bounded(3)); k > 0; --k) {
            with += pieces[qsizetype(random.bounded(int(pieces.size())))];
        }
        edited.replace(at, length, with);

        LaidOutText fresh;
        fresh.lines.setWidth(120);
        fresh.setText(edited.buffer.text());
        QCOMPARE(edited.buffer.paragraphCount(), fresh.buffer.paragraphCount());
        for (qsizetype p = 0; p < fresh.buffer.paragraphCount(); ++p) {
            QCOMPARE(edited.buffer.paragraphStart(p), fresh.buffer.paragraphStart(p));
            QCOMPARE(edited.buffer.paragraphEnd(p), fresh.buffer.paragraphEnd(p));
        }
        for (int k = 0; k < 20; ++k) {
            const qsizetype position = qsizetype(random.bounded(int(edited.buffer.size()) + 1));
            QCOMPARE(edited.lines.lineStartOf(position), fresh.lines.lineStartOf(position));
        }
    }
}

void TextLinesTest::runs_breakWithinTheBound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("width");
    // Runs that never reach the width, or go past it without a place to break.
    const auto row = [](const char* name, const QString& unit, qsizetype times) {
        for (const qreal width : {300.0, 1e7}) {
            QTest::addRow("%s, %g px", name, width) << unit.repeated(times) << width;
        }
    };
    row("blanks", u" "_s, 20000);
    row("tabs", u"\t"_s, 20000);
    row("zero-width spaces", u"\u200B"_s, 20000);
    row("ideographic spaces", u"\u3000"_s, 20000);
    row("letters", u"abc"_s, 7000);
    row("a letter and its marks", u"e\u0301\u0302"_s, 7000);
    row("surrogate pairs", u"\U0001F600"_s, 10000);
    QTest::newRow("one letter with marks")
        << QString(u"a"_s + QString(20000, QChar(0x0301))) << 300.0;
    QTest::newRow("a word among blanks")
        << QString(QString(5000, u' ') + u"word"_s + QString(5000, u' ')) << 300.0;
}

void TextLinesTest::runs_breakWithinTheBound()
{
    QFETCH(QString, text);
    QFETCH(qreal, width);
    TextBuffer buffer;
    TextLines lines(buffer);
    lines.setWidth(width);
    buffer.setText(text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype covered = 0;
    for (qsizetype line = 0; line >= 0; line = lines.nextLine(line)) {
        QCOMPARE(line, covered);
        const qsizetype end = lines.lineEnd(line);
        QVERIFY2(end > line && end - line <= TextLines::maxLineLength,
                 qPrintable(QString::number(end - line)));
        QVERIFY(end == text.size() ||
                !(text[end - 1].isHighSurrogate() && text[end].isLowSurrogate()));
        // A letter with its marks stays whole where it fits on a line.
        graphemes.setPosition(end);
        QVERIFY(graphemes.isAtBoundary() || text[0] == u'a');
        QCOMPARE(lines.lineStartOf(end - 1), line);
        covered = end;
    }
    QCOMPARE(covered, text.size());
}

void TextLinesTest::markup_breaksBetweenTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("betweenTags"); // every wrap falls after ">" or before "<"
    // A one-line response: a tag ends or starts every few characters.
    QTest::newRow("one-line response")
        << u"<AddResponse><AddResult>3</AddResult></AddResponse>"_s.repeated(200) << true;
    QTest::newRow("tags only") << u"<a><b></b></a>"_s.repeated(500) << true;
    // A name longer than a line has no tag to break at: it breaks anywhere, as plain text.
    QTest::newRow("a long name") << QString(u"<"_s + QString(3000, u'n') + u">x</"_s +
                                            QString(3000, u'n') + u">"_s)
                                 << false;
}

void TextLinesTest::markup_breaksBetweenTags()
{
    QFETCH(QString, text);
    QFETCH(bool, betweenTags);
    TextBuffer buffer;
    TextLines lines(buffer);
    lines.setWidth(600);
    buffer.setText(text);
    qsizetype wraps = 0;
    qsizetype inNames = 0;
    for (qsizetype line = 0; lines.nextLine(line) >= 0; line = lines.nextLine(line)) {
        const qsizetype end = lines.lineEnd(line);
        QVERIFY(end - line <= TextLines::maxLineLength);
        ++wraps;
        if (text[end - 1] != u'>' && text[end] != u'<') {
            ++inNames;
        }
    }
    QVERIFY(wraps > 10);
    QCOMPARE(inNames == 0, betweenTags);
}

void TextLinesTest::farLines_sameAsWrappedFromTheStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("width");
    // Long single paragraphs: lines far into them are found without wrapping all before them,
    // and must be the lines wrapping from the start gives.
    QRandomGenerator random(1717);
    const auto make = [&random](const QString& alphabet, qsizetype size) {
        QString text;
        text.reserve(size);
        while (text.size() < size) {
            text += alphabet[qsizetype(random.bounded(int(alphabet.size())))];
        }
        return text;
    };
    const QString letters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/"_s;
    // One piece over and over: its wraps from different places never meet.
    const QString piece = u"TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsuIFNPQVAgcmVzcG9uc2VzIGFyZSBvZnRlbi"
                          "BvbmUgc2luZ2xlIGxpbmUu0123456789"_s;
    const auto repeated = [](const QString& unit, qsizetype size) {
        return unit.repeated(size / unit.size() + 1).left(size);
    };
    for (const qreal width : {300.0, 777.0}) {
        QTest::addRow("a repeated piece, %g px", width) << repeated(piece, 4400000) << width;
        // Another period over the last lines, and over the last segment.
        QTest::addRow("a repeated piece, another near the end, %g px", width)
            << QString(repeated(piece, 4400000 - 3000) + repeated(u"Wm9vbQ"_s, 3000)) << width;
        QTest::addRow("a repeated piece, another over the last segment, %g px", width)
            << QString(repeated(piece, 3500000) + repeated(u"iiiW"_s, 900000)) << width;
        // A segment start falls inside a surrogate pair, or among a letter's marks.
        QTest::addRow("surrogate pairs, %g px", width)
            << QString(u"a"_s + repeated(u"\U0001F600"_s, 4400000)) << width;
        QTest::addRow("letters and their marks, %g px", width)
            << QString(u"ab"_s + repeated(u"e\u0301\u0302\u0303"_s, 4400000)) << width;
        QTest::addRow("letters and tabs, %g px", width)
            << repeated(piece + u"\t\t"_s, 4400000) << width;
        QTest::addRow("words, %g px", width) << make(letters + u"     "_s, 4400000) << width;
        QTest::addRow("no blank, %g px", width) << make(letters, 4400000) << width;
        QTest::addRow("tabs and words, %g px", width)
            << make(letters + u"\t\t  "_s, 4400000) << width;
        QTest::addRow("letters and marks, %g px", width)
            << make(u"ae\u0301\u0302 \U0001F600"_s, 4400000) << width;
    }
}

void TextLinesTest::farLines_sameAsWrappedFromTheStart()
{
    QFETCH(QString, text);
    QFETCH(qreal, width);
    LaidOutText far;
    far.lines.setWidth(width);
    far.setText(text);
    LaidOutText wrapped;
    wrapped.lines.setWidth(width);
    wrapped.setText(text);
    while (!wrapped.lines.wrapAhead(text.size(), qsizetype(1) << 20)) {
    }

    QRandomGenerator random(99);
    QList<qsizetype> positions{text.size(), text.size() - 1, text.size() / 2};
    for (int k = 0; k < 20; ++k) {
        positions.append(qsizetype(random.bounded(int(text.size()) + 1)));
    }
    for (const qsizetype position : positions) {
        const qsizetype line = far.lines.lineStartOf(position);
        QCOMPARE(line, wrapped.lines.lineStartOf(position));
        // Upwards and downwards from there, line by line.
        qsizetype up = line;
        qsizetype down = line;
        for (int n = 0; n < 30 && up > 0; ++n) {
            up = far.lines.previousLine(up);
            QCOMPARE(up, wrapped.lines.lineStartOf(up));
        }
        for (int n = 0; n < 30 && down >= 0; ++n) {
            down = far.lines.nextLine(down);
            if (down >= 0) {
                QCOMPARE(down, wrapped.lines.lineStartOf(down));
            }
        }
    }

    // An edit keeps the lines found before it that it cannot change, and mends the rest.
    const qsizetype at = text.size() - 200000;
    far.replace(at, 3, u"a b"_s);
    LaidOutText fresh;
    fresh.lines.setWidth(width);
    fresh.setText(far.buffer.text());
    while (!fresh.lines.wrapAhead(text.size(), qsizetype(1) << 20)) {
    }
    for (const qsizetype position : positions) {
        QCOMPARE(far.lines.lineStartOf(position), fresh.lines.lineStartOf(position));
    }

    // Ctrl+End at once, then an edit near the end.
    LaidOutText atEnd;
    atEnd.lines.setWidth(width);
    atEnd.setText(text);
    atEnd.lines.lineStartOf(text.size());
    atEnd.replace(text.size() - 5, 1, u"xy"_s);
    LaidOutText edited;
    edited.lines.setWidth(width);
    edited.setText(atEnd.buffer.text());
    while (!edited.lines.wrapAhead(edited.buffer.size(), qsizetype(1) << 20)) {
    }
    for (const qsizetype position : {atEnd.buffer.size(), atEnd.buffer.size() - 4}) {
        qsizetype line = atEnd.lines.lineStartOf(position);
        QCOMPARE(line, edited.lines.lineStartOf(position));
        for (int n = 0; n < 30 && line > 0; ++n) {
            line = atEnd.lines.previousLine(line);
            QCOMPARE(line, edited.lines.lineStartOf(line));
        }
    }
}

void TextLinesTest::segments_startLinesAfresh_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("segmentStart"); // -1: none
    constexpr qsizetype segment = TextLines::segmentLength;
    const auto repeated = [](const QString& unit, qsizetype size) {
        return unit.repeated(size / unit.size() + 1).left(size);
    };
    const QString letters = u"abcdefghijklmnopqrstuvwxyz0123456789"_s;
    QTest::newRow("letters") << repeated(letters, 2 * segment + 50000) << 2 * segment;
    QTest::newRow("words") << repeated(u"lorem ipsum dolor "_s, 2 * segment + 50000) << 2 * segment;
    // Not inside a character: before the pair, or before the letter the marks are on.
    QTest::newRow("surrogate pairs")
        << QString(u"a"_s + repeated(u"\U0001F600"_s, 2 * segment + 50000)) << 2 * segment - 1;
    QTest::newRow("marks") << repeated(u"e\u0301\u0302"_s, 2 * segment + 50000) << 2 * segment - 2;
    // A run of marks longer than any character looked for: anywhere.
    QTest::newRow("only marks") << QString(u"a"_s + QString(2 * segment + 50000, QChar(0x0301)))
                                << 2 * segment;
    // A paragraph that starts less than a segment before the multiple wraps as anywhere else.
    QTest::newRow("a shorter paragraph across")
        << QString(repeated(letters, 2 * segment - 100) + u"\r\n"_s + repeated(letters, 50000))
        << qsizetype(-1);
    QTest::newRow("a paragraph that ends at the multiple")
        << QString(repeated(letters, 2 * segment) + u"\n"_s + repeated(letters, 50000))
        << qsizetype(-1);
}

void TextLinesTest::segments_startLinesAfresh()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, segmentStart);
    LaidOutText whole;
    whole.lines.setWidth(300);
    whole.setText(text);
    // The second multiple: the first is too near the start of any paragraph.
    const qsizetype multiple = 2 * TextLines::segmentLength;
    const qsizetype start = whole.lines.lineStartOf(multiple);
    if (segmentStart >= 0) {
        QCOMPARE(whole.lines.lineStartOf(segmentStart), segmentStart);
        QVERIFY(whole.lines.lineEnd(whole.lines.previousLine(segmentStart)) == segmentStart);
    }
    // From that line on, the lines of the rest set alone, as if a paragraph started there.
    LaidOutText rest;
    rest.lines.setWidth(300);
    const qsizetype from = segmentStart >= 0 ? segmentStart : start;
    rest.setText(text.mid(from));
    qsizetype line = from;
    for (int n = 0; n < 2000 && line >= 0; ++n) {
        QCOMPARE(rest.lines.lineStartOf(line - from), line - from);
        QCOMPARE(whole.lines.lineEnd(line) - from, rest.lines.lineEnd(line - from));
        line = whole.lines.nextLine(line);
    }
    const qsizetype paragraph = text.indexOf(u'\n') + 1;
    if (segmentStart < 0 && paragraph < multiple) {
        // And the line across the multiple is the one wrapping from the paragraph's start gives.
        LaidOutText alone;
        alone.lines.setWidth(300);
        alone.setText(text.mid(paragraph));
        QCOMPARE(start - paragraph, alone.lines.lineStartOf(multiple - paragraph));
    }
}

QTEST_MAIN(TextLinesTest)
#include "test_text_lines.moc"
