#include "frm_main.h"

#include <help/help_windows.h>
#include <main_window/request/request_path.h>
#include <windowing/message_box.h>
#include <windowing/show_window.h>
#include <windowing/text_area.h>
#include <windowing/wait_cursor.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include <wsdl/http_fetcher.h>
#include <wsdl_window/frm_read_wsdl.h>

using namespace Qt::StringLiterals;

const QString frmMain::greeting = u"Have a nice Day, Talven Mirosk From Mexico."_s;

frmMain::frmMain(QWidget* parent)
    : QWidget(parent), m_controls(buildWindow(*this, table())),
      m_txtUrl(qobject_cast<QLineEdit*>(m_controls.value(u"txtUrl"_s))),
      m_txtSoapAction(qobject_cast<QLineEdit*>(m_controls.value(u"txtSoapAction"_s))),
      m_txtCampos(qobject_cast<QLineEdit*>(m_controls.value(u"txtCampos"_s))),
      m_txtCriterios(qobject_cast<QLineEdit*>(m_controls.value(u"txtCriterios"_s))),
      m_txtXmlSoap(qobject_cast<TextArea*>(m_controls.value(u"txtXmlSoap"_s))),
      m_txtWsResponse(qobject_cast<TextArea*>(m_controls.value(u"txtWsResponse"_s))),
      m_txtResult(qobject_cast<TextArea*>(m_controls.value(u"txtResult"_s))),
      m_chkString(qobject_cast<QCheckBox*>(m_controls.value(u"chkString"_s)))
{
    Q_ASSERT(m_txtUrl && m_txtSoapAction && m_txtCampos && m_txtCriterios && m_txtXmlSoap &&
             m_txtWsResponse && m_txtResult && m_chkString);

    auto button = [this](const QString& name) {
        return qobject_cast<QPushButton*>(m_controls.value(name));
    };
    connect(button(u"cmdRequest"_s), &QPushButton::clicked, this, &frmMain::cmdRequestClick);
    connect(button(u"btnUrl"_s), &QPushButton::clicked, this,
            [this] { showHelpWindow(m_frmUrl, HelpWindows::frmUrl()); });
    connect(button(u"btnSoap"_s), &QPushButton::clicked, this,
            [this] { showHelpWindow(m_frmSoapAction, HelpWindows::frmSoapAction()); });
    connect(button(u"btnXml"_s), &QPushButton::clicked, this,
            [this] { showHelpWindow(m_frmXMLPeticion, HelpWindows::frmXMLPeticion()); });

    connect(button(u"cmdReadWsdl"_s), &QPushButton::clicked, this, &frmMain::cmdReadWsdlClick);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this), &QShortcut::activated, this,
            &frmMain::cmdReadWsdlClick);

    button(u"cmdRequest"_s)->setFocus();

    m_cancel.asksToCancel = [](const QEvent& event) {
        return event.type() == QEvent::KeyPress &&
               static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape;
    };
}

frmMain::~frmMain() = default;

std::unique_ptr<frmMain> frmMain::start()
{
    messageBox(greeting);
    auto window = std::make_unique<frmMain>();
    window->show();
    return window;
}

void frmMain::cmdRequestClick()
{
    // The press holds the window until the exchange has finished; the core discards input
    // meanwhile.
    if (RequestPath::pressRunning()) {
        return; // a click that arrived during the exchange (an accessibility press, say)
    }
    const WaitCursor wait;
    m_cancel.reset();
    RequestPath::cmdRequestClick(
        *this,
        [this](const QString& text) {
            const NormalCursor normal;
            messageBox(text, this);
        },
        {}, &m_cancel);
}

void frmMain::cmdReadWsdlClick()
{
    if (RequestPath::pressRunning()) {
        return; // the window takes no input while a press runs
    }
    QString instruction;
    for (const ControlRow& control : table().controls) {
        if (control.name == u"txtUrl"_s) {
            instruction = control.content;
        }
    }
    showWindow(m_frmReadWsdl, [this, &instruction] {
        auto* window =
            new frmReadWsdl(frmReadWsdl::addressFor(txtUrl(), instruction), makeHttpFetcher());
        connect(window, &frmReadWsdl::used, this, &frmMain::useSample);
        return window;
    });
}

void frmMain::useSample(const OperationSample& sample)
{
    m_txtUrl->setText(sample.url);
    m_txtSoapAction->setText(sample.soapAction);
    m_txtXmlSoap->setText(sample.request); // one undo step of the box
    m_chkString->setChecked(sample.stringInputs);
    m_txtCampos->setText(sample.fields);
    activateWindow();
    m_txtCriterios->setFocus();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (RequestPath::pressRunning()) {
        m_cancel.request();
    }
    QWidget::closeEvent(event);
}

QString frmMain::txtUrl() const
{
    return m_txtUrl->text();
}

QString frmMain::txtSoapAction() const
{
    return m_txtSoapAction->text();
}

QString frmMain::txtCampos() const
{
    return m_txtCampos->text();
}

QString frmMain::txtCriterios() const
{
    return m_txtCriterios->text();
}

QString frmMain::txtXmlSoap() const
{
    return m_txtXmlSoap->value();
}

bool frmMain::chkString() const
{
    return m_chkString->isChecked();
}

void frmMain::setTxtXmlSoap(const QString& text)
{
    m_txtXmlSoap->setText(text);
}

void frmMain::setTxtWsResponse(const QString& text)
{
    m_txtWsResponse->setText(text);
}

void frmMain::setTxtResult(const QString& text)
{
    m_txtResult->setText(text);
}
