#include <textview/model/text_lines.h>

#include <QApplication>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

// Edits must leave the line breaks and the wraps a text would have if it had been set whole.
class TextLinesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void edits_leaveWhatSettingTheTextGives();
};

void TextLinesTest::edits_leaveWhatSettingTheTextGives()
{
    const QStringList pieces{u"a"_s,    u"bb"_s,    u" "_s, u"\r"_s,        u"\n"_s,
                             u"\r\n"_s, u"word "_s, u"ß"_s, u"\U0001F600"_s};
    QRandomGenerator random(4242);
    TextLines edited;
    edited.setWidth(120);
    // Long enough that its wraps are remembered between questions.
    QString start;
    while (start.size() < 5000) {
        start += u"lorem ipsum dolor "_s;
    }
    edited.setText(start);
    for (int round = 0; round < 2000; ++round) {
        // Ask about lines first, so that there are remembered wraps for the edit to mend.
        for (int k = 0; k < 3; ++k) {
            edited.lineStartOf(qsizetype(random.bounded(int(edited.size()) + 1)));
        }
        const qsizetype at = qsizetype(random.bounded(int(edited.size()) + 1));
        const qsizetype length =
            std::min<qsizetype>(qsizetype(random.bounded(4)), edited.size() - at);
        QString with;
        for (int k = int(random.bounded(3)); k > 0; --k) {
            with += pieces[qsizetype(random.bounded(int(pieces.size())))];
        }
        edited.replace(at, length, with);

        TextLines fresh;
        fresh.setWidth(120);
        fresh.setText(edited.text());
        QCOMPARE(edited.paragraphCount(), fresh.paragraphCount());
        for (qsizetype p = 0; p < fresh.paragraphCount(); ++p) {
            QCOMPARE(edited.paragraphStart(p), fresh.paragraphStart(p));
            QCOMPARE(edited.paragraphEnd(p), fresh.paragraphEnd(p));
        }
        for (int k = 0; k < 20; ++k) {
            const qsizetype position = qsizetype(random.bounded(int(edited.size()) + 1));
            QCOMPARE(edited.lineStartOf(position), fresh.lineStartOf(position));
        }
    }
}

QTEST_MAIN(TextLinesTest)
#include "test_text_lines.moc"
