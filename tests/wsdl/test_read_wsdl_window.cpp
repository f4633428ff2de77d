/*
 * Drives frmReadWsdl through its named child controls, either alone or opened from frmMain with
 * Ctrl+O, and checks what a user would see. initTestCase writes the description once; the tests
 * put its path in the address box, start a reading and wait for the status text, because the
 * result arrives later through the event loop. Taking an operation emits used with an
 * OperationSample, and in the tests with a main window that fills its boxes. cleanup closes the
 * windows left open after each test, so a test opens its own and cannot count on an earlier one.
 */
#include "support/raw_server.h"
#include "support/shown_window.h"
#include "support/soap_fixtures.h"
#include "wsdl_fixtures.h"

#include <main_window/frm_main.h>
#include <textview/line_view.h>
#include <windowing/text_area.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <wsdl_window/frm_read_wsdl.h>

using namespace WsdlFixtures;

// The window "Read WSDL" and what "Use" does to the main window, with descriptions in local
// files.
class ReadWsdlWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void address_data();
    void address();
    void controls_haveTheirNames();
    void read_listsAndShowsTheSample();
    void read_failure_showsTheErrorText_data();
    void read_failure_showsTheErrorText();
    void read_statusSaysWhatWasTakenLeniently();
    void escape_closesWhenIdle();
    void use_fillsTheMainWindow();
    void use_byReturnOnAnItem();
    void megabyteNames_showWithoutFreezing();
    void reopened_showsTheAddressFromItsStart_andKeepsItsReading();
    void use_waitsWhileAPressRuns();
    void largeReading_isFollowedByTheIdleRelease_data();
    void largeReading_isFollowedByTheIdleRelease();

private:
    QString write(const QString& name, const QString& text);
    // Finds a child by object name and type together; both must match. A wrong pair stops at the
    // assertion where assertions are compiled in.
    template <typename T> static T* control(QWidget* window, const QString& name)
    {
        auto* found = window->findChild<T*>(name);
        Q_ASSERT(found != nullptr);
        return found;
    }
    static frmReadWsdl* openWindow();

    // Holds the files the tests write and is removed with them when the test object goes. As the
    // files lie side by side, a relative schemaLocation in one finds the other.
    QTemporaryDir m_dir;
    // Path of service.wsdl, set by initTestCase before the first test runs.
    QString m_wsdl;
};

namespace {

// The inputs a and b are of type tns:Number, which is not defined here. A description using this
// text has to supply it, by an include as in initTestCase or inline as in the lenient test.
const QString types =
    u"<xsd:element name=\"Add\"><xsd:complexType><xsd:sequence>"
    "<xsd:element name=\"a\" type=\"tns:Number\"/><xsd:element name=\"b\" type=\"tns:Number\"/>"
    "</xsd:sequence></xsd:complexType></xsd:element>"
    "<xsd:element name=\"AddResponse\"><xsd:complexType><xsd:sequence>"
    "<xsd:element name=\"AddResult\" type=\"xsd:int\"/>"
    "</xsd:sequence></xsd:complexType></xsd:element>"_s;

} // namespace

// Writes text as UTF-8 into m_dir, replacing a file of the same name, and returns the full path.
// The file is closed when the function returns, so the caller can have it read at once.
QString ReadWsdlWindowTest::write(const QString& name, const QString& text)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        // QVERIFY cannot be used in a function that returns a value, since it leaves with a bare
        // return; a failed write ends the whole run instead.
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

void ReadWsdlWindowTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Operation op;
    op.name = u"Add"_s;
    op.inputParts = u"<part name=\"parameters\" element=\"tns:Add\"/>"_s;
    op.outputParts = u"<part name=\"parameters\" element=\"tns:AddResponse\"/>"_s;
    // A piece of markup with its leading blank, not a bare URI: it is set into a start tag as it
    // stands.
    op.action = u" soapAction=\"http://tempuri.org/Add\""_s;
    // The number type in a file beside the WSDL, included by its schema.
    m_wsdl = write(u"service.wsdl"_s,
                   definitions(schema(u"<xsd:include schemaLocation=\"number.xsd\"/>"_s + types) +
                               service(op, u"http://127.0.0.1:1/svc"_s)));
    // This schema has no targetNamespace, so the including schema takes Number into its own
    // namespace. That is how tns:Number in the WSDL finds it.
    write(u"number.xsd"_s, u"<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                           "<xsd:simpleType name=\"Number\"><xsd:restriction base=\"xsd:int\"/>"
                           "</xsd:simpleType></xsd:schema>"_s);
}

void ReadWsdlWindowTest::cleanup()
{
    // A test that fails returns early and leaves its windows open; the next one, looking for a
    // shown window, could then pick up the wrong one.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        window->close();
    }
}

frmReadWsdl* ReadWsdlWindowTest::openWindow()
{
    auto* window = new frmReadWsdl({}, {});
    // The window deletes itself once closed, so nobody else may delete it. A test that looks at it
    // after closing has to hold it in a QPointer, not in the bare pointer returned here.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void ReadWsdlWindowTest::address_data()
{
    QTest::addColumn<QString>("urlWs");
    QTest::addColumn<QString>("address");
    QTest::newRow("http: ?wsdl appended") << u"http://h/svc.asmx"_s << u"http://h/svc.asmx?wsdl"_s;
    QTest::newRow("https, any case") << u"HTTPS://h/svc"_s << u"HTTPS://h/svc?wsdl"_s;
    QTest::newRow("a query already: as it stands")
        << u"http://h/svc?x=1"_s << u"http://h/svc?x=1"_s;
    // The same text is passed as the second argument in address(): a box that still shows its
    // instruction counts as empty.
    QTest::newRow("the instruction text: empty") << u"THE WEB SERVICE ADDRESS"_s << QString();
    QTest::newRow("a path: as it stands") << u"/srv/a.wsdl"_s << u"/srv/a.wsdl"_s;
}

void ReadWsdlWindowTest::address()
{
    QFETCH(QString, urlWs);
    QFETCH(QString, address);
    QCOMPARE(frmReadWsdl::addressFor(urlWs, u"THE WEB SERVICE ADDRESS"_s), address);
}

void ReadWsdlWindowTest::controls_haveTheirNames()
{
    frmReadWsdl* window = openWindow();
    QCOMPARE(window->windowTitle(), u"Read WSDL"_s);
    // Asks the accessibility interface, as a screen reader does, instead of the widget's
    // accessibleName property. A button's caption therefore counts as its name too.
    const auto name = [&](const QString& control) {
        QWidget* widget = window->findChild<QWidget*>(control);
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    QCOMPARE(name(u"txtAddress"_s), u"WSDL address"_s);
    QCOMPARE(name(u"cmdRead"_s), u"Read"_s);
    QCOMPARE(name(u"lstOperations"_s), u"Operations"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(window->findChild<QWidget*>(u"lstOperations"_s))
                 ->role(),
             QAccessible::List);
    QCOMPARE(name(u"txtSample"_s), u"Sample request"_s);
    QCOMPARE(name(u"cmdUse"_s), u"Use"_s);
    QCOMPARE(name(u"cmdClose"_s), u"Close"_s);
    // A label's accessible name is by default its own text, which here is the changing message.
    // The fixed word is therefore looked for in the description.
    QCOMPARE(control<QLabel>(window, u"lblStatus"_s)->accessibleDescription(), u"Status"_s);
    QVERIFY(control<TextArea>(window, u"txtSample"_s)->isReadOnly());
    QVERIFY(QAccessible::queryAccessibleInterface(window->findChild<QWidget*>(u"txtSample"_s))
                ->state()
                .readOnly);
    // Nothing has been read yet, so there is no sample to hand over.
    QVERIFY(!control<QPushButton>(window, u"cmdUse"_s)->isEnabled());
}

void ReadWsdlWindowTest::read_listsAndShowsTheSample()
{
    frmReadWsdl* window = openWindow();
    auto* status = control<QLabel>(window, u"lblStatus"_s);
    control<LineView>(window, u"txtAddress"_s)->setText(m_wsdl);
    QTest::keyClick(control<LineView>(window, u"txtAddress"_s), Qt::Key_Return);
    // A plain comparison: the key press has only started the reading. The result comes in on a
    // later turn of the event loop, which the QTRY comparison below keeps running.
    QCOMPARE(status->text(), u"Reading..."_s);
    QTRY_COMPARE(status->text(), u"1 operations"_s);
    auto* list = control<QListWidget>(window, u"lstOperations"_s);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), u"Add"_s);
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(control<QPushButton>(window, u"cmdUse"_s)->isEnabled());
    // An outline line is {namespace}name=value, indented two blanks per level. a and b are ints by
    // way of Number and still hold the word string, which is a placeholder and not a value of the
    // type.
    QCOMPARE(outline(control<TextArea>(window, u"txtSample"_s)->text()),
             u"{urn:t}Add\n  {urn:t}a=string\n  {urn:t}b=string\n"_s);
}

void ReadWsdlWindowTest::read_failure_showsTheErrorText_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("error");
    // The address column holds a bare file name, which the test completes with the path of m_dir;
    // missing.wsdl is never written.
    QTest::newRow("no file") << u"missing.wsdl"_s << u"Error: 1106 - file://"_s;
    QTest::newRow("not XML") << u"not-xml.wsdl"_s << u"Error: 1103 - file://"_s;
    QTest::newRow("empty") << QString() << u"Error: 1106 - No WSDL address is given"_s;
}

void ReadWsdlWindowTest::read_failure_showsTheErrorText()
{
    QFETCH(QString, address);
    QFETCH(QString, error);
    // The element a is closed by the end tag of definitions, so the file is not well-formed. It is
    // written for each row, though one row reads it.
    write(u"not-xml.wsdl"_s,
          u"<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\"><a></definitions>"_s);
    frmReadWsdl* window = openWindow();
    // An empty address is passed on as it is: completed with m_dir it would name the directory and
    // no longer test the missing address.
    control<LineView>(window, u"txtAddress"_s)
        ->setText(address.isEmpty() ? address : m_dir.filePath(address));
    control<QPushButton>(window, u"cmdRead"_s)->click();
    auto* status = control<QLabel>(window, u"lblStatus"_s);
    // Compared by its start, since the path and the details after it differ from machine to
    // machine.
    QTRY_VERIFY2(status->text().startsWith(error), qPrintable(status->text()));
    QCOMPARE(control<QListWidget>(window, u"lstOperations"_s)->count(), 0);
    QVERIFY(!control<QPushButton>(window, u"cmdUse"_s)->isEnabled());
}

void ReadWsdlWindowTest::read_statusSaysWhatWasTakenLeniently()
{
    // An unprefixed binding, an attachment, and an operation the port type lacks.
    Operation op;
    op.name = u"Add"_s;
    op.inputParts = u"<part name=\"parameters\" element=\"tns:Add\"/>"
                    "<part name=\"photo\" type=\"xsd:base64Binary\"/>"_s;
    op.outputParts = u"<part name=\"parameters\" element=\"tns:AddResponse\"/>"_s;
    QString text = service(op);
    // These replacements depend on the exact text service() produces. One that matches nothing
    // changes nothing, and the missing note or list entry then shows up in the comparisons below.
    text.replace(u"binding=\"tns:B\""_s, u"binding=\"B\""_s);
    // The soap:body moves into the first MIME part and photo into the second, so photo is an
    // attachment although it is a part of the input message.
    text.replace(u"<input><soap:body use=\"literal\"/></input>"_s,
                 u"<input><mime:multipartRelated><mime:part><soap:body use=\"literal\"/>"
                 "</mime:part><mime:part><mime:content part=\"photo\" type=\"image/jpeg\"/>"
                 "</mime:part></mime:multipartRelated></input>"_s);
    // Gone is added to the binding alone; the port type still has just Add.
    text.replace(u"</binding>"_s, u"<operation name=\"Gone\"><soap:operation/></operation>"
                                  "</binding>"_s);
    const QString path = write(
        u"lenient.wsdl"_s,
        definitions(schema(u"<xsd:simpleType name=\"Number\"><xsd:restriction base=\"xsd:int\"/>"
                           "</xsd:simpleType>"_s +
                           types) +
                        text,
                    u" xmlns:mime=\"http://schemas.xmlsoap.org/wsdl/mime/\""_s));
    frmReadWsdl* window = openWindow();
    control<LineView>(window, u"txtAddress"_s)->setText(path);
    window->read();
    auto* status = control<QLabel>(window, u"lblStatus"_s);
    // The count comes first and includes the unusable Gone; the notes follow, split by a middle
    // dot.
    QTRY_COMPARE(status->text(), u"2 operations · resolved by name: B · attachments are not sent: "
                                 "photo"_s);
    auto* list = control<QListWidget>(window, u"lstOperations"_s);
    QCOMPARE(list->item(1)->text(),
             u"Gone (not usable: the operation Gone of the port type {urn:t}PT is not defined)"_s);
    auto* use = control<QPushButton>(window, u"cmdUse"_s);
    QVERIFY(use->isEnabled());
    // Selecting the unusable row has to do two things at once: switch Use off and replace the
    // reading's status with the reason, now under its error number.
    list->setCurrentRow(1);
    QVERIFY(!use->isEnabled());
    QCOMPARE(status->text(), u"Error: 1109 - The operation Gone of the port type {urn:t}PT is not "
                             "defined"_s);
}

void ReadWsdlWindowTest::escape_closesWhenIdle()
{
    // A QPointer becomes null when its window is deleted. As openWindow asks for deletion on
    // close, null proves that the window was closed.
    QPointer<frmReadWsdl> window = openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    // Sent to the address box, not to the window: the box has to let Escape through.
    QTest::keyClick(control<LineView>(window, u"txtAddress"_s), Qt::Key_Escape);
    QTRY_VERIFY(window.isNull());
}

void ReadWsdlWindowTest::use_fillsTheMainWindow()
{
    frmMain main;
    main.show();
    main.activateWindow();
    // Keyboard shortcuts and the focus checked at the end both need an active window, so Ctrl+O is
    // not sent before this holds.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    auto* url = control<LineView>(&main, u"txtUrl"_s);
    url->setText(m_wsdl);
    auto* request = control<TextArea>(&main, u"txtXmlSoap"_s);
    // This is the text the undo at the end has to bring back.
    request->setText(u"before"_s);
    auto* inputValues = control<LineView>(&main, u"txtCriterios"_s);
    const QString values = inputValues->text();
    QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
    // The window may be a child of the main window or stand on its own, so both places are
    // searched.
    QPointer<frmReadWsdl> window = main.findChild<frmReadWsdl*>();
    if (window.isNull()) {
        window = shownWindow<frmReadWsdl>();
    }
    QVERIFY(!window.isNull());
    QCOMPARE(control<LineView>(window, u"txtAddress"_s)->text(), m_wsdl);
    QCOMPARE(control<LineView>(window, u"txtAddress"_s)->cursorPosition(), m_wsdl.size());
    control<QPushButton>(window, u"cmdRead"_s)->click();
    QTRY_COMPARE(control<QLabel>(window, u"lblStatus"_s)->text(), u"1 operations"_s);
    // Copied before Use, because the window and its text box may be gone afterwards.
    const QString sample = control<TextArea>(window, u"txtSample"_s)->text();
    control<QPushButton>(window, u"cmdUse"_s)->click();
    // Deleted or merely hidden: both count as closed.
    QTRY_VERIFY(window.isNull() || !window->isVisible());

    QCOMPARE(url->text(), u"http://127.0.0.1:1/svc"_s);
    QCOMPARE(control<LineView>(&main, u"txtSoapAction"_s)->text(), u"\"http://tempuri.org/Add\""_s);
    // The sample has CR LF line ends and a text box may keep others, so the carriage returns are
    // removed from both sides.
    QCOMPARE(QString(request->text()).remove(u'\r'), QString(sample).remove(u'\r'));
    // Checked because this sample marks its inputs with the word string and not with numbered
    // placeholders.
    QVERIFY(control<QCheckBox>(&main, u"chkString"_s)->isChecked());
    QCOMPARE(control<LineView>(&main, u"txtCampos"_s)->text(), u"tns:AddResult"_s);
    QCOMPARE(inputValues->text(), values);
    // Focus comes back to the main window through events, hence the wait.
    QTRY_COMPARE(QApplication::focusWidget(), inputValues);
    // Selected whole, as Tab leaves it: the values typed replace the box's text.
    QCOMPARE(inputValues->selectedText(), values);
    // Typed into whatever has the focus, so the test also fails if a user's typing would land
    // elsewhere.
    QTest::keyClicks(QApplication::focusWidget(), u"2,3"_s);
    QCOMPARE(inputValues->text(), u"2,3"_s);
    // One undo step brings back what the box held.
    request->undo();
    QCOMPARE(request->text(), u"before"_s);
}

void ReadWsdlWindowTest::use_byReturnOnAnItem()
{
    frmReadWsdl* window = openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QList<OperationSample> used;
    // Connected before the reading, so no sample can be missed. The lambda refers to a local list,
    // so the window must not emit after the test has returned.
    connect(window, &frmReadWsdl::used, this,
            [&used](const OperationSample& sample) { used.append(sample); });
    control<LineView>(window, u"txtAddress"_s)->setText(m_wsdl);
    window->read();
    QTRY_COMPARE(control<QListWidget>(window, u"lstOperations"_s)->count(), 1);
    QTest::keyClick(control<QListWidget>(window, u"lstOperations"_s), Qt::Key_Return);
    // One press, one sample: Return on an item must not be handled both as a key and as an
    // activation.
    QCOMPARE(used.size(), 1);
    QCOMPARE(used.first().fields, u"tns:AddResult"_s);
}

void ReadWsdlWindowTest::megabyteNames_showWithoutFreezing()
{
    // An operation and its input element named with a mebibyte each.
    const QString name(qsizetype(1) << 20, u'n');
    Operation op;
    op.name = name;
    op.inputParts = u"<part name=\"parameters\" element=\"tns:%1\"/>"_s.arg(name);
    const QString path =
        write(u"long-names.wsdl"_s,
              definitions(schema(u"<xsd:element name=\"%1\"><xsd:complexType><xsd:sequence>"
                                 "<xsd:element name=\"a\" type=\"xsd:int\"/></xsd:sequence>"
                                 "</xsd:complexType></xsd:element>"_s.arg(name)) +
                          service(op)));
    frmReadWsdl* window = openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    control<LineView>(window, u"txtAddress"_s)->setText(path);
    QElapsedTimer clock;
    clock.start();
    window->read();
    // The wait is longer than QTRY_COMPARE's usual five seconds and is the one time limit in this
    // test; a window that hangs fails here.
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(window, u"lblStatus"_s)->text(), u"1 operations"_s,
                              60000);
    const qint64 listed = clock.elapsed();
    auto* sample = control<TextArea>(window, u"txtSample"_s);
    // The failure message is cut to 300 characters, or it would carry the whole mebibyte.
    QVERIFY2(sample->text().contains(name + u'>'), qPrintable(sample->text().left(300)));
    (void)window->grab(); // a paint of the window with the sample and the list
    const qint64 painted = clock.elapsed();
    // The list shows the name's start; assistive technology reads that, not a mebibyte.
    auto* list = control<QListWidget>(window, u"lstOperations"_s);
    // 200 characters and the ellipsis make 201, which is the bound used for the accessible name
    // below.
    QCOMPARE(list->item(0)->text(), QString(200, u'n') + u'…');
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(list)->child(0);
    QVERIFY(row != nullptr && row->text(QAccessible::Name).size() <= 201);
    QElapsedTimer answers;
    answers.start();
    // A single answer is too quick to time in milliseconds. If one of them went through the full
    // name, a hundred would show it.
    for (int i = 0; i < 100; ++i) {
        (void)row->text(QAccessible::Name);
        (void)list->visualItemRect(list->item(0));
    }
    const qint64 hundredAnswers = answers.elapsed();
    // The times are logged for comparison between runs and are not checked.
    qInfo("1 MiB names: listed and sample shown after %lld ms, painted after %lld ms, 100 "
          "answers about the list's row in %lld ms",
          listed, painted, hundredAnswers);
}

void ReadWsdlWindowTest::reopened_showsTheAddressFromItsStart_andKeepsItsReading()
{
    frmMain main;
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    control<LineView>(&main, u"txtUrl"_s)->setText(m_wsdl);
    // The first round reads, the second finds that reading again. Both use the same main window,
    // which is what the reading has to outlive the closing with.
    for (int opening = 0; opening < 2; ++opening) {
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
        QPointer<frmReadWsdl> window = shownWindow<frmReadWsdl>();
        // The message is the round, 0 or 1, in which no window appeared.
        QVERIFY2(!window.isNull(), qPrintable(QString::number(opening)));
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        // Within the screen (the test's screen is smaller than the main window; where beside
        // it goes is placeBeside's table in the windowing tests).
        QVERIFY(main.screen()->availableGeometry().contains(window->frameGeometry()));
        auto* address = control<LineView>(window, u"txtAddress"_s);
        QCOMPARE(address->text(), m_wsdl);
        // The whole address fits: it shows from its start, the caret after its end.
        QVERIFY(address->viewport()->width() > address->cursorRect(m_wsdl.size()).right());
        // With the check before it, this puts the start and the end of the address inside the
        // viewport at the same time: it is not scrolled.
        QVERIFY(address->cursorRect(0).left() >= 0);
        QCOMPARE(address->cursorPosition(), m_wsdl.size());
        auto* list = control<QListWidget>(window, u"lstOperations"_s);
        if (opening == 0) {
            // This main window has not read anything yet, and nothing carries over from another
            // test's.
            QCOMPARE(list->count(), 0);
            window->read();
            QTRY_COMPARE(control<QLabel>(window, u"lblStatus"_s)->text(), u"1 operations"_s);
        } else {
            // Reopened: the list and the selection as they were, no reading again.
            QCOMPARE(control<QLabel>(window, u"lblStatus"_s)->text(), u"1 operations"_s);
            QCOMPARE(list->count(), 1);
            QCOMPARE(list->currentRow(), 0);
            QVERIFY(control<QPushButton>(window, u"cmdUse"_s)->isEnabled());
            QVERIFY(!control<TextArea>(window, u"txtSample"_s)->text().isEmpty());
            // Use writes the service's address over the description's path in txtUrl. It is
            // therefore tried in the last round: done earlier, the reopened window would show
            // another address.
            control<QPushButton>(window, u"cmdUse"_s)->click();
            QCOMPARE(control<LineView>(&main, u"txtUrl"_s)->text(), u"http://127.0.0.1:1/svc"_s);
        }
        window->close();
        // The closing must be finished before the next round looks for a shown window, or that
        // search could find this one.
        QTRY_VERIFY(window.isNull() || !window->isVisible());
    }
}

void ReadWsdlWindowTest::use_waitsWhileAPressRuns()
{
    // A service that answers nothing until the press is cancelled.
    RawServer server([](RawConnection& c) { c.waitForClose(); });
    // Declared after the server and so destroyed before it: the connection is gone by the time the
    // server goes.
    frmMain main;
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    control<LineView>(&main, u"txtUrl"_s)->setText(m_wsdl);
    QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
    QPointer<frmReadWsdl> window = shownWindow<frmReadWsdl>();
    QVERIFY(!window.isNull());
    QList<OperationSample> used;
    connect(window, &frmReadWsdl::used, this,
            [&used](const OperationSample& sample) { used.append(sample); });
    window->read();
    auto* status = control<QLabel>(window, u"lblStatus"_s);
    QTRY_COMPARE(status->text(), u"1 operations"_s);
    auto* use = control<QPushButton>(window, u"cmdUse"_s);
    QVERIFY(use->isEnabled());

    // The press goes to the silent server, while the window keeps its reading of m_wsdl. The two
    // share only the rule that a sample is not taken during a press.
    control<LineView>(&main, u"txtUrl"_s)->setText(server.url(u"/svc"_s));
    control<LineView>(&main, u"txtSoapAction"_s)->setText(u"urn:test/GetValue"_s);
    control<LineView>(&main, u"txtCampos"_s)->setText(u"GetValueResult"_s);
    control<LineView>(&main, u"txtCriterios"_s)->setText(u"42,seven"_s);
    control<TextArea>(&main, u"txtXmlSoap"_s)->setText(SoapFixtures::request);
    // Set up before the click, because pressStarted is already emitted while click() runs.
    QSignalSpy started(&main, &frmMain::pressStarted);
    QSignalSpy finished(&main, &frmMain::pressFinished);
    control<QPushButton>(&main, u"cmdRequest"_s)->click();
    QCOMPARE(started.size(), 1);
    QVERIFY(!use->isEnabled());
    QCOMPARE(status->text(), u"1 operations · a press is running"_s);
    // Neither Return nor a double click on the operation hands the sample over meanwhile.
    auto* list = control<QListWidget>(window, u"lstOperations"_s);
    QTest::keyClick(list, Qt::Key_Return);
    // The list gives this signal for a double click; emitted directly, it needs no mouse position.
    Q_EMIT list->itemActivated(list->item(0));
    QVERIFY(used.isEmpty());
    QVERIFY(window->isVisible());

    // close() hides the main window but the object lives on until the test ends, so its signals
    // and the window it opened can still be checked.
    main.close(); // ends the exchange
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(use->isEnabled());
    QCOMPARE(status->text(), u"1 operations"_s);
    // The operation was read before the press and is still there: no second reading is needed.
    use->click();
    QCOMPARE(used.size(), 1);
}

void ReadWsdlWindowTest::largeReading_isFollowedByTheIdleRelease_data()
{
    QTest::addColumn<qsizetype>("padding"); // bytes of documentation in the description
    QTest::addColumn<bool>("released");
    // The two sizes lie on either side of the point from which a reading leads to a release: 1,000
    // bytes do not, 9,000,000 do.
    QTest::newRow("a small description") << qsizetype(1000) << false;
    QTest::newRow("a description of 9 MB") << qsizetype(9) * 1000 * 1000 << true;
}

void ReadWsdlWindowTest::largeReading_isFollowedByTheIdleRelease()
{
    QFETCH(qsizetype, padding);
    QFETCH(bool, released);
    Operation op;
    op.inputParts = u"<part name=\"a\" type=\"xsd:int\"/>"_s;
    op.style = u"rpc"_s;
    // The letter d is one byte in UTF-8, so the number of characters is the number of bytes in the
    // file.
    const QString path =
        write(u"padded.wsdl"_s, definitions(u"<documentation>"_s + QString(padding, u'd') +
                                            u"</documentation>"_s + service(op)));
    frmMain main;
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    control<LineView>(&main, u"txtUrl"_s)->setText(path);
    QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
    QPointer<frmReadWsdl> window = shownWindow<frmReadWsdl>();
    QVERIFY(!window.isNull());
    // Without this check, a release already pending from the opening would make the large row pass
    // for the wrong reason.
    QVERIFY(!main.responseBuffers().isReleaseScheduled());
    window->read();
    QTRY_COMPARE(control<QLabel>(window, u"lblStatus"_s)->text(), u"1 operations"_s);
    // Not waited for: the release has to be scheduled by the time the status shows the result.
    QCOMPARE(main.responseBuffers().isReleaseScheduled(), released);
}

QTEST_MAIN(ReadWsdlWindowTest)
#include "test_read_wsdl_window.moc"
