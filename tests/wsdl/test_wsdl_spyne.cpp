/*
 * Runs the program's own windows against a SOAP service that is started once for all rows. The
 * main window's URL gives the WSDL window its address, the operation chosen there fills the main
 * window's request fields, and sending the request must bring the expected text into the result
 * box. Each row builds a new main window, while the service and its URL are shared through the
 * members.
 */
#include "support/greeting_service.h"
#include "support/shown_window.h"

#include <main_window/frm_main.h>
#include <textview/line_view.h>
#include <windowing/text_area.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <wsdl_window/frm_read_wsdl.h>

using namespace Qt::StringLiterals;

// From the WSDL of a real SOAP stack to the Result box, as a user goes: Ctrl+O, Read, pick the
// operation, Use, type the values, Get It!!.
class WsdlSpyneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void useThenPress_data();
    void useThenPress();

private:
    GreetingService m_service;
    QString m_url;
};

void WsdlSpyneTest::initTestCase()
{
    // The URL is taken after the start and kept for all rows. If it is empty, the check fails here
    // and QtTest runs none of them.
    m_service.start();
    m_url = m_service.url();
    QVERIFY(!m_url.isEmpty());
}

void WsdlSpyneTest::cleanupTestCase()
{
    m_service.stop();
}

void WsdlSpyneTest::useThenPress_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("result");
    // values is entered as one text with commas, and fields is what Use must have put into
    // txtCampos. Here 2,3 goes in and 5 must come back.
    QTest::newRow("Add") << u"Add"_s << u"2,3"_s << u"tns:AddResult"_s << u"5"_s;
    QTest::newRow("Join12: twelve values in order")
        << u"Join12"_s << u"a,b,c,d,e,f,g,h,i,j,k,l"_s << u"tns:Join12Result"_s
        << u"a-b-c-d-e-f-g-h-i-j-k-l"_s;
    QTest::newRow("GetGreeting") << u"GetGreeting"_s << u"Ana,Oslo"_s << u"tns:GetGreetingResult"_s
                                 << u"Hello, Ana from Oslo!"_s;
}

void WsdlSpyneTest::useThenPress()
{
    QFETCH(QString, operation);
    QFETCH(QString, values);
    QFETCH(QString, fields);
    QFETCH(QString, result);

    frmMain main;
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    auto* url = main.findChild<LineView*>(u"txtUrl"_s);
    // Must be set before Ctrl+O, because the WSDL window is expected to open with this URL plus
    // ?wsdl.
    url->setText(m_url);
    QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
    auto* window = shownWindow<frmReadWsdl>();
    QVERIFY(window != nullptr);
    auto* address = window->findChild<LineView*>(u"txtAddress"_s);
    QCOMPARE(address->text(), m_url + u"?wsdl"_s);
    QTest::keyClick(address, Qt::Key_Return);
    auto* status = window->findChild<QLabel*>(u"lblStatus"_s);
    // Waits up to ten seconds for the description to be read. The count is that of the service's
    // operations, so adding one there changes this text.
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), u"3 operations"_s, 10000);
    auto* list = window->findChild<QListWidget*>(u"lstOperations"_s);
    const QList<QListWidgetItem*> items = list->findItems(operation, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    list->setCurrentItem(items.first());
    window->findChild<QPushButton*>(u"cmdUse"_s)->click();

    QCOMPARE(url->text(), m_url);
    // The quotes are part of the expected field text: for Add it is "Add", five characters.
    QCOMPARE(main.findChild<LineView*>(u"txtSoapAction"_s)->text(), u'"' + operation + u'"');
    QVERIFY(main.findChild<QCheckBox*>(u"chkString"_s)->isChecked());
    QCOMPARE(main.findChild<LineView*>(u"txtCampos"_s)->text(), fields);
    auto* inputValues = main.findChild<LineView*>(u"txtCriterios"_s);
    // Use must also leave the focus in the values field; it is polled because focus can change
    // only after events are processed.
    QTRY_COMPARE(QApplication::focusWidget(), inputValues);
    inputValues->setText(values);
    main.findChild<QPushButton*>(u"cmdRequest"_s)->click();
    auto* resultBox = main.findChild<TextArea*>(u"txtResult"_s);
    QTRY_COMPARE_WITH_TIMEOUT(resultBox->text(), result, 10000);
}

QTEST_MAIN(WsdlSpyneTest)
#include "test_wsdl_spyne.moc"
