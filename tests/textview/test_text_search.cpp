/*
 * Holds TextSearch to fixed expectations and to Qt's own QString::indexOf, and MatchCount to
 * TextSearch. A fixed row names a text, a needle and the expected start positions, and one test
 * body runs it forwards, backwards and as a count, so the three ways must agree. Random short
 * texts then go through the search whole and in slices of a few units of work. Last, a long text
 * is counted on random budgets, with partial counts asked for between the steps. Both random
 * generators have fixed seeds, so a failing case comes back on the next run.
 */
#include <textview/scan/match_count.h>

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

using Positions = QList<qsizetype>;

class TextSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matches_data();
    void matches();
    void matches_likeAPlainSearch();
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
    // Folding goes unit by unit and never turns one unit into two, so of the three units only the
    // SS from 1 on is found.
    QTest::newRow("sharp s matches only itself")
        << u"\u00dfSS"_s << u"ss"_s << false << Positions{1};
    // Positions count UTF-16 units: the first pair takes 0 and 1, the letter 2, so the second pair
    // starts at 3.
    QTest::newRow("surrogate pairs compared as they are")
        << u"\U0001F600a\U0001F600"_s << u"\U0001F600"_s << false << Positions{0, 3};
    // Needles that match much of themselves at many places: each unit is read a bounded number
    // of times, and the partial matches go on correctly after a mismatch.
    const auto every = [](qsizetype first, qsizetype last, qsizetype step) {
        Positions positions;
        for (qsizetype at = first; at <= last; at += step) {
            positions.append(at);
        }
        return positions;
    };
    QTest::newRow("long needle of the text's one unit")
        << QString(3000, u'x') << QString(1000, u'X') << false << every(0, 2000, 1);
    QTest::newRow("long run then a mismatch, no match")
        << QString(3000, u'a') << QString(200, u'a') + u"ba"_s << false << Positions{};
    // The only b stands at 3000 and needs 200 units before it, hence 3000 - 200 = 2800.
    QTest::newRow("long run then a mismatch, matched at the end")
        << QString(3000, u'a') + u"ba"_s << QString(200, u'a') + u"ba"_s << true << Positions{2800};
    // The text has 2000 units and the needle 201, so the last start that fits is 1799; matches
    // start at even units, which leaves 1798.
    QTest::newRow("periodic needle over its period")
        << u"ab"_s.repeated(1000) << u"ab"_s.repeated(100) + u"a"_s << false << every(0, 1798, 2);
    QTest::newRow("needle one longer than the text")
        << QString(1000, u'x') << QString(1001, u'x') << false << Positions{};
    // From 0 the first five units match and the sixth does not, yet the aa read last already
    // begins the match at 3. A search that dropped it would miss that match.
    QTest::newRow("partial matches that overlap, case ignored")
        << u"aabaabaaab AABAAAB"_s << u"aabaaab"_s << false << Positions{3, 11};
}

void TextSearchTest::matches()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(Positions, expected);
    const TextSearch search(needle, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    Positions forwards;
    for (qsizetype at = search.indexIn(text); at >= 0; at = search.indexIn(text, at + 1)) {
        forwards.append(at);
    }
    QCOMPARE(forwards, expected);
    Positions backwards;
    // The bound is exclusive and limits where a match starts, not where it ends: in aaaa, a bound
    // of 2 must give 1, although that match reaches past the bound. Passing the last start again
    // therefore moves on by at least one unit.
    for (qsizetype at = search.lastIndexIn(text, text.size()); at >= 0;
         at = search.lastIndexIn(text, at)) {
        backwards.prepend(at);
    }
    QCOMPARE(backwards, expected);
    QCOMPARE(search.countIn(text, 0, text.size()), expected.size());
}

// Random texts and needles of few units, which match in part everywhere, beside a plain search;
// also as slices of a few units' work each, going on where the last one stopped.
void TextSearchTest::matches_likeAPlainSearch()
{
    QRandomGenerator random(7);
    const auto make = [&random](qsizetype size) {
        QString text;
        for (qsizetype k = 0; k < size; ++k) {
            // Two of the three letters differ only in case, so the two sensitivities give
            // different results on the same text.
            text.append(u"abA"_s.at(qsizetype(random.bounded(3))));
        }
        return text;
    };
    for (int round = 0; round < 2000; ++round) {
        const QString text = make(qsizetype(random.bounded(200)));
        // One to eight units, never empty, while the text has 0 to 199 and may be the shorter of
        // the two.
        const QString needle = make(1 + qsizetype(random.bounded(8)));
        const bool matchCase = random.bounded(2) == 0;
        const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const TextSearch search(needle, sensitivity);
        Positions plain;
        for (qsizetype at = text.indexOf(needle, 0, sensitivity); at >= 0;
             at = text.indexOf(needle, at + 1, sensitivity)) {
            plain.append(at);
        }
        Positions found;
        for (qsizetype at = search.indexIn(text); at >= 0; at = search.indexIn(text, at + 1)) {
            found.append(at);
        }
        QCOMPARE(found, plain);
        TextSearch::Progress progress;
        const qsizetype slice = 1 + qsizetype(random.bounded(5));
        qsizetype count = 0;
        // Each call gets a fresh budget, while progress and count carry over; countIn returns true
        // once the text is done.
        for (qsizetype work = slice; !search.countIn(text, progress, text.size(), work, count);
             work = slice) {
        }
        QCOMPARE(count, plain.size());
        Positions resumed;
        progress = {};
        for (;;) {
            qsizetype work = slice;
            // There are three outcomes: a position is a match, -1 is the end of the text, and
            // another negative value means the budget ran out, so the loop calls again with the
            // same progress.
            const qsizetype at = search.indexIn(text, progress, text.size(), work);
            if (at == -1) {
                break;
            }
            if (at >= 0) {
                resumed.append(at);
            }
        }
        QCOMPARE(resumed, plain);
    }
}

void TextSearchTest::counting_inSlices_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("needle");
    QTest::newRow("a match at every unit") << u"a"_s << u"A"_s;
    // The needle starts on the last unit of one repeat and ends in the next, so matches start at
    // 6, 13, 20 and so on.
    QTest::newRow("matches across the marks") << u"abcdefg"_s << u"gabc"_s;
    QTest::newRow("no match") << u"abc"_s << u"x"_s;
    QTest::newRow("a long needle matching at every unit") << u"x"_s << QString(5000, u'X');
    QTest::newRow("a long needle matching nowhere, in part everywhere")
        << u"a"_s << QString(2000, u'a') + u"ba"_s;
}

void TextSearchTest::counting_inSlices()
{
    QFETCH(QString, unit);
    QFETCH(QString, needle);
    // The division rounds down to whole repeats, so with seven units the text can end up to six
    // units short of three spacings.
    const QString text = unit.repeated(3 * MatchCount::markSpacing / unit.size());
    const TextSearch search(needle, Qt::CaseInsensitive);
    QRandomGenerator random(99);
    MatchCount count;
    count.restart(text.size());
    // The budget can be as low as 0, and the partial counts must hold after such a step too.
    while (!count.advance(text, search, qsizetype(random.bounded(200000)))) {
        const qsizetype position = qsizetype(random.bounded(int(count.counted()) + 1));
        QCOMPARE(count.countBefore(text, search, position), search.countIn(text, 0, position));
        // One unit past the counted part the answer is -1, not a count that is too low.
        QCOMPARE(count.countBefore(text, search, count.counted() + 1), -1);
    }
    QCOMPARE(count.count(), search.countIn(text, 0, text.size()));
    QCOMPARE(count.countBefore(text, search, text.size()), count.count());
}

QTEST_GUILESS_MAIN(TextSearchTest)
#include "test_text_search.moc"
