// Presses in a row through the main window, where each large response is decoded into the buffer
// of the one the response box let go: what the boxes show is what each answer gives, whatever
// came before it.
#include "support/closed_port.h"
#include "support/loopback_server.h"
#include "support/main_window_fixture.h"
#include "support/soap_fixtures.h"

#include <main_window/frm_main.h>
#include <soap/response_buffers.h>
#include <textview/line_view.h>
#include <textview/model/edit_history.h>
#include <windowing/text_area.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Above what the box keeps for its undo: a text the box lets go of.
constexpr qsizetype large = TextArea::keptSetText + 200000;
static_assert(large >= ResponseBuffers::spareTextMinimum);
// Kept for Undo, three of them more than the box's undo holds: the oldest is forgotten.
constexpr qsizetype kept = EditHistory::heldBudget / 3 + 200000;
static_assert(kept >= ResponseBuffers::spareTextMinimum && kept <= TextArea::keptSetText);

enum class Action {
    Answer,   // a press answered with a body of `bytes`
    CutOff,   // a press whose body ends half-way: it fails after decoding began
    Refused,  // a press that fails before any response
    HoldCopy, // a copy of the shown text is kept from here on, as other code might keep one
    Edit,     // the user types a letter at the start of the shown text
    Undo,     // Undo in the response box
    Idle,     // the program stays idle until the heap is given back
};

struct Step {
    Action action = Action::Answer;
    qsizetype bytes = large;
    int reuses = -1; // an earlier step whose text's buffer this answer must be decoded into
    int shows = -1;  // Undo: the earlier answer it brings back (else the text before the last)
    std::optional<bool> spare = std::nullopt; // whether a spare is kept after the step
};

// The answer of step `index`: its own result and filler, so that a text left over shows.
QByteArray answerBody(int index, qsizetype bytes)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                            "<GetValueResponse xmlns=\"urn:test\"><GetValueResult>answer " +
                            QByteArray::number(index) + "</GetValueResult><Filler>";
    const QByteArray tail = "</Filler></GetValueResponse></soap:Body></soap:Envelope>";
    return head + QByteArray(bytes - head.size() - tail.size(), char('a' + index % 26)) + tail;
}

QString resultOf(int index)
{
    return u"answer %1"_s.arg(index);
}

} // namespace

Q_DECLARE_METATYPE(Step)

class ResponseRecyclingTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pressesInARow_showEachAnswer_data();
    void pressesInARow_showEachAnswer();

private:
    // Presses Get It!! and waits for the end.
    void press();
    TextArea* box(const QString& name) const { return m_window->findChild<TextArea*>(name); }
};

void ResponseRecyclingTest::init()
{
    openWindow();
    m_window->findChild<LineView*>(u"txtSoapAction"_s)->setText(u"urn:test/GetValue"_s);
    m_window->findChild<LineView*>(u"txtCampos"_s)->setText(u"GetValueResult"_s);
    m_window->findChild<LineView*>(u"txtCriterios"_s)->setText(u"42,seven"_s);
    box(u"txtXmlSoap"_s)->setText(SoapFixtures::request);
}

void ResponseRecyclingTest::cleanup()
{
    closeWindow();
}

void ResponseRecyclingTest::press()
{
    QSignalSpy ended(m_window.get(), &frmMain::pressFinished);
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdRequest"_s), Qt::LeftButton);
    QVERIFY(!ended.isEmpty() || ended.wait(120000));
}

void ResponseRecyclingTest::pressesInARow_showEachAnswer_data()
{
    QTest::addColumn<QList<Step>>("steps");
    const Step answer;
    const auto reusing = [](int step, qsizetype bytes = large) {
        return Step{Action::Answer, bytes, step};
    };
    QTest::newRow("the third answer in the first one's buffer")
        << QList<Step>{answer, answer, reusing(0), reusing(1)};
    QTest::newRow("a shorter answer in the spare, nothing of the longer text left")
        << QList<Step>{answer, answer, reusing(0, large - 1000), answer};
    QTest::newRow("an answer larger than the spare, then one of its size")
        << QList<Step>{answer,
                       answer,
                       {Action::Answer, large + 300000},
                       {Action::Answer, large + 300000},
                       reusing(2, large + 300000)};
    QTest::newRow("a press cut off in the body, then answers")
        << QList<Step>{answer, answer, {Action::CutOff}, answer, reusing(1)};
    QTest::newRow("a press refused before any response keeps the spare")
        << QList<Step>{answer, answer, {Action::Refused}, reusing(0)};
    QTest::newRow("a copy held elsewhere is not written over")
        << QList<Step>{answer, {Action::HoldCopy}, answer, answer, answer, answer};
    QTest::newRow("an edited text comes back with Undo")
        << QList<Step>{answer, answer, {Action::Edit}, answer, {Action::Undo}, answer};
    QTest::newRow("small answers are kept for Undo")
        << QList<Step>{{Action::Answer, 100000}, {Action::Answer, 100000}, {Action::Undo}};
    const Step keptAnswer{Action::Answer, kept};
    const auto keptReusing = [](int step, std::optional<bool> spare = std::nullopt) {
        return Step{.bytes = kept, .reuses = step, .spare = spare};
    };
    const auto undoTo = [](int step) { return Step{.action = Action::Undo, .shows = step}; };
    QTest::newRow("answers kept for Undo: the one it forgets is the spare, Undo goes on")
        << QList<Step>{keptAnswer,
                       keptAnswer,
                       {.bytes = kept, .spare = false},
                       {.bytes = kept, .spare = true},
                       keptReusing(0, true),
                       undoTo(3),
                       undoTo(2),
                       undoTo(2),
                       keptReusing(1, true),
                       keptReusing(4)};
    QTest::newRow("the text shown stays after the idle release")
        << QList<Step>{answer, answer, {Action::Idle}, answer, answer};
}

void ResponseRecyclingTest::pressesInARow_showEachAnswer()
{
    QFETCH(QList<Step>, steps);
    std::mutex mutex;
    QByteArray next; // the whole HTTP response of the next press
    LoopbackServer server;
    server.handle("/svc", [&](const LoopbackServer::Request&, RawConnection& connection) {
        const std::lock_guard lock(mutex);
        connection.write(next);
    });
    const ClosedPort closed;
    auto* url = m_window->findChild<LineView*>(u"txtUrl"_s);
    TextArea* response = box(u"txtWsResponse"_s);
    TextArea* result = box(u"txtResult"_s);

    // What the response box must show, and what it showed before that (for Undo); a copy held
    // and what it must read. Expected texts are made afresh from bytes, never shared with the box.
    QString shown = response->text();
    QString before;
    std::optional<QString> held;
    QString heldExpected;
    QList<const QChar*> buffers;
    for (int i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        buffers.append(nullptr);
        const QByteArray body = answerBody(i, step.bytes);
        url->setText(server.url(u"/svc"_s));
        switch (step.action) {
        case Action::Answer:
        case Action::CutOff: {
            const QByteArray whole = LoopbackServer::response(200, body);
            {
                const std::lock_guard lock(mutex);
                next = step.action == Action::Answer ? whole : whole.first(whole.size() / 2);
            }
            press();
            if (step.action == Action::Answer) {
                before = std::exchange(shown, QString::fromLatin1(body));
                QCOMPARE(result->text(), resultOf(i));
                buffers.last() = response->text().constData();
            } else {
                QVERIFY(result->text().startsWith(u"Error"_s));
            }
            break;
        }
        case Action::Refused:
            url->setText(u"http://127.0.0.1:%1/svc"_s.arg(closed.port()));
            press();
            QVERIFY(result->text().startsWith(u"Error"_s));
            break;
        case Action::HoldCopy:
            held = response->text();
            heldExpected = shown;
            break;
        case Action::Edit:
            QTest::keyClick(response, Qt::Key_Z);
            shown.prepend(u'z');
            break;
        case Action::Undo:
            response->undo();
            if (step.shows >= 0) {
                shown = QString::fromLatin1(answerBody(step.shows, steps.at(step.shows).bytes));
            } else {
                std::swap(shown, before);
            }
            break;
        case Action::Idle:
            QTest::qWait(ResponseBuffers::releaseDelayMs + 500);
            QVERIFY(!m_window->responseBuffers().holdsSpare());
            break;
        }
        // Not QCOMPARE: a difference would print megabytes.
        QVERIFY2(response->text() == shown, qPrintable(u"step %1"_s.arg(i)));
        if (held) {
            QVERIFY2(*held == heldExpected, qPrintable(u"the copy, step %1"_s.arg(i)));
        }
        if (step.spare) {
            QVERIFY2(m_window->responseBuffers().holdsSpare() == *step.spare,
                     qPrintable(u"the spare, step %1"_s.arg(i)));
        }
        if (step.reuses >= 0) {
            QVERIFY2(buffers.last() == buffers.at(step.reuses),
                     qPrintable(u"the buffer, step %1"_s.arg(i)));
        }
    }
}

QTEST_MAIN(ResponseRecyclingTest)
#include "test_response_recycling.moc"
