/*
 * Checks text search against fixed positions, and counting in slices against one plain count. The
 * first test walks each text forwards and backwards with the same search object and expects one
 * list from both walks and its size from countIn. The second restarts a MatchCount with the text's
 * size, advances it by random amounts and asks for partial counts between the slices.
 */
#include <textview/scan/match_count.h>

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

using Positions = QList<qsizetype>;

// Qt Test runs these slots and takes a test's rows from the slot of the same name plus _data, so a
// pair must be renamed together.
class TextSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matches_data();
    void matches();
    void counting_inSlices_data();
    void counting_inSlices();
};

void TextSearchTest::matches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<Positions>("expected");
    const QString find = u"Find the FIND and find"_s;
    QTest::newRow("case ignored") << find << u"find"_s << false << Positions{0, 9, 18};
    QTest::newRow("case matters") << find << u"find"_s << true << Positions{18};
    QTest::newRow("overlapping matches") << u"aaaa"_s << u"aa"_s << false << Positions{0, 1, 2};
    QTest::newRow("one unit") << u"abcabC"_s << u"c"_s << false << Positions{2, 5};
    QTest::newRow("first and last unit alike")
        << u"abab aba"_s << u"aba"_s << true << Positions{0, 5};
    QTest::newRow("needle longer than the text") << u"ab"_s << u"abc"_s << false << Positions{};
    QTest::newRow("empty text") << QString() << u"a"_s << false << Positions{};
    // Past the units compared eight at a time.
    QTest::newRow("at the very end of a long text")
        << QString(45, u'x') + u"needle"_s << u"NEEDLE"_s << false << Positions{45};
    QTest::newRow("needle as long as the text")
        << QString(20, u'x') << QString(20, u'X') << false << Positions{0};
    QTest::newRow("Kelvin sign folds to k")
        << u"\u212AKk"_s << u"k"_s << false << Positions{0, 1, 2};
    QTest::newRow("three sigmas") << u"x\u03a3\u03c3\u03c2"_s << u"x\u03c3"_s << false
                                  << Positions{0};
    QTest::newRow("final sigma folds as sigma")
        << u"\u03a3\u03c3\u03c2"_s << u"\u03c3"_s << false << Positions{0, 1, 2};
    QTest::newRow("sharp s matches only itself")
        << u"\u00dfSS"_s << u"ss"_s << false << Positions{1};
    // Positions count UTF-16 units: the first emoji takes 0 and 1, the letter 2, so the second
    // emoji starts at 3.
    QTest::newRow("surrogate pairs compared as they are")
        << u"\U0001F600a\U0001F600"_s << u"\U0001F600"_s << false << Positions{0, 3};
}

void TextSearchTest::matches()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(Positions, expected);
    const TextSearch search(needle, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    Positions forwards;
    // Going on by one unit, not by the needle's length, keeps overlapping matches: aa in aaaa is
    // found at 0, 1 and 2.
    for (qsizetype at = search.indexIn(text); at >= 0; at = search.indexIn(text, at + 1)) {
        forwards.append(at);
    }
    QCOMPARE(forwards, expected);
    Positions backwards;
    // The position passed in is an exclusive bound on where a match starts; otherwise passing at
    // back would find the same match again without end.
    for (qsizetype at = search.lastIndexIn(text, text.size()); at >= 0;
         at = search.lastIndexIn(text, at)) {
        backwards.prepend(at);
    }
    QCOMPARE(backwards, expected);
    QCOMPARE(search.countIn(text, 0, text.size()), expected.size());
}

void TextSearchTest::counting_inSlices_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("needle");
    QTest::newRow("a match at every unit") << u"a"_s << u"A"_s;
    QTest::newRow("matches across the marks") << u"abcdefg"_s << u"gabc"_s;
    QTest::newRow("no match") << u"abc"_s << u"x"_s;
}

void TextSearchTest::counting_inSlices()
{
    QFETCH(QString, unit);
    QFETCH(QString, needle);
    // The division rounds down to whole units. The needle gabc fits only across the join of two
    // repeats, first at 6.
    const QString text = unit.repeated(3 * MatchCount::markSpacing / unit.size());
    const TextSearch search(needle, Qt::CaseInsensitive);
    QRandomGenerator random(99);
    MatchCount count;
    count.restart(text.size());
    while (!count.advance(text, search, qsizetype(random.bounded(200000)))) {
        // The + 1 lets counted() itself be drawn and keeps the range from being empty while
        // nothing is counted.
        const qsizetype position = qsizetype(random.bounded(int(count.counted()) + 1));
        QCOMPARE(count.countBefore(text, search, position), search.countIn(text, 0, position));
        // One past the counted part the answer must be -1, not a count that is too low.
        QCOMPARE(count.countBefore(text, search, count.counted() + 1), -1);
    }
    QCOMPARE(count.count(), search.countIn(text, 0, text.size()));
    QCOMPARE(count.countBefore(text, search, text.size()), count.count());
}

QTEST_GUILESS_MAIN(TextSearchTest)
#include "test_text_search.moc"
