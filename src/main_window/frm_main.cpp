#include "frm_main.h"

#include "status_label.h"

#include <help/help_windows.h>
#include <main_window/request/request_path.h>
#include <soap/tls_trust.h>
#include <textview/find_bar.h>
#include <textview/line_view.h>
#include <windowing/message_box.h>
#include <windowing/modal_question.h>
#include <windowing/place_beside.h>
#include <windowing/show_window.h>
#include <windowing/text_area.h>
#include <windowing/wait_cursor.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include <sign_in/frm_sign_in.h>
#include <trust/tls_answers.h>
#include <wsdl/http_fetcher.h>
#include <wsdl_window/frm_read_wsdl.h>

using namespace Qt::StringLiterals;

const QString frmMain::greeting = u"Have a nice Day, Talven Mirosk From Mexico."_s;

frmMain::frmMain(QWidget* parent)
    : QWidget(parent), m_controls(buildWindow(*this, table())),
      m_txtUrl(qobject_cast<LineView*>(m_controls.value(u"txtUrl"_s))),
      m_txtSoapAction(qobject_cast<LineView*>(m_controls.value(u"txtSoapAction"_s))),
      m_txtCampos(qobject_cast<LineView*>(m_controls.value(u"txtCampos"_s))),
      m_txtCriterios(qobject_cast<LineView*>(m_controls.value(u"txtCriterios"_s))),
      m_txtXmlSoap(qobject_cast<TextArea*>(m_controls.value(u"txtXmlSoap"_s))),
      m_txtWsResponse(qobject_cast<TextArea*>(m_controls.value(u"txtWsResponse"_s))),
      m_txtResult(qobject_cast<TextArea*>(m_controls.value(u"txtResult"_s))),
      m_chkString(qobject_cast<QCheckBox*>(m_controls.value(u"chkString"_s))),
      m_trust(std::make_shared<TlsTrust>()),
      m_escape(new QShortcut(QKeySequence(Qt::Key_Escape), this))
{
    m_bounds.trust = m_trust;
    Q_ASSERT(m_txtUrl && m_txtSoapAction && m_txtCampos && m_txtCriterios && m_txtXmlSoap &&
             m_txtWsResponse && m_txtResult && m_chkString);

    // A button acts only while no exchange runs: a click can still come during one, the
    // delayed click of an accessibility press made just before it began, say.
    auto onClick = [this](const QString& name, auto handler) {
        connect(qobject_cast<QPushButton*>(m_controls.value(name)), &QPushButton::clicked, this,
                [this, handler] {
                    if (m_press == nullptr) {
                        handler();
                    }
                });
    };
    onClick(u"cmdRequest"_s, [this] { cmdRequestClick(); });
    onClick(u"btnUrl"_s, [this] { showHelpWindow(m_frmUrl, HelpWindows::frmUrl()); });
    onClick(u"btnSoap"_s,
            [this] { showHelpWindow(m_frmSoapAction, HelpWindows::frmSoapAction()); });
    onClick(u"btnXml"_s,
            [this] { showHelpWindow(m_frmXMLPeticion, HelpWindows::frmXMLPeticion()); });

    onClick(u"cmdReadWsdl"_s, [this] { cmdReadWsdlClick(); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this), &QShortcut::activated, this,
            &frmMain::cmdReadWsdlClick);

    m_controls.value(u"cmdRequest"_s)->setFocus();

    // Find in the several-line boxes; the request and the response coloured as XML.
    const auto latestSearch = std::make_shared<FindBar::LatestSearch>();
    for (TextArea* box : {m_txtXmlSoap, m_txtWsResponse, m_txtResult}) {
        FindBar::attach(box, latestSearch);
    }
    m_txtXmlSoap->setXmlColouring(true);
    m_txtWsResponse->setXmlColouring(true);
    // The texts the response box's undo lets go of are recycled as those it replaces are.
    m_txtWsResponse->setOnForgottenText(
        [this](QString text) { m_responseBuffers.offer(std::move(text)); });
    m_status = new StatusLabel(qobject_cast<QLabel*>(m_controls.value(u"lblStatus"_s)), this);
    connect(this, &frmMain::pressRequested, m_status, &StatusLabel::pressRequested);
    connect(this, &frmMain::pressStarted, m_status, &StatusLabel::pressStarted);
    connect(this, &frmMain::pressFinished, m_status, &StatusLabel::pressFinished);

    // Escape is taken only while an exchange runs; otherwise it stays the boxes' own.
    m_escape->setContext(Qt::WindowShortcut);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, [this] {
        if (m_press != nullptr) {
            m_press->cancel();
        }
    });
}

frmMain::~frmMain()
{
    // A running exchange ends quietly, before the boxes it would write go; the response box
    // offers nothing more to the buffers, which go before it.
    delete m_press;
    m_txtWsResponse->setOnForgottenText({});
}

void frmMain::setBounds(HttpBounds bounds)
{
    m_bounds = std::move(bounds);
    m_bounds.trust = m_trust;
}

std::unique_ptr<frmMain> frmMain::start()
{
    messageBox(greeting);
    auto window = std::make_unique<frmMain>();
    window->show();
    return window;
}

void frmMain::cmdRequestClick()
{
    Q_EMIT pressRequested();
    m_waitCursor.emplace();
    HttpBounds bounds = m_bounds;
    bounds.credentials = m_credentials;
    auto* press = new RequestPath::Press(
        *this,
        [this](const QString& text) {
            const NormalCursor normal;
            messageBox(text, this);
        },
        std::move(bounds), &m_responseBuffers, this);
    // Asked over this window; the press's hold and wait cursor stay meanwhile.
    connect(press, &RequestPath::Press::authenticationRequired, this,
            [this](const SignInQuestion& question, std::optional<Credentials>* answer) {
                *answer = askQuestion(*this, [&] { return askSignIn(question, this); });
            });
    connect(press, &RequestPath::Press::certificateUntrusted, this,
            [this](const CertificateQuestion& question, TrustAnswer* answer) {
                *answer = askQuestion(
                    *this, [&] { return answerUntrustedCertificate(question, *m_trust, this); });
            });
    connect(press, &RequestPath::Press::clientCertificateRequired, this,
            [this](const ClientCertificateQuestion& question, TrustAnswer* answer) {
                *answer = askQuestion(
                    *this, [&] { return answerClientCertificate(question, *m_trust, this); });
            });
    connect(press, &RequestPath::Press::finished, this,
            [this, press](const RequestPath::PressOutcome& outcome) {
                // Comes from the event loop, after start() below has returned.
                if (outcome.exchanged) {
                    m_press = nullptr;
                    releaseInput();
                }
                m_waitCursor.reset();
                press->deleteLater();
                Q_EMIT pressFinished(outcome);
            });
    // The steps before the dispatch run now; the exchange runs on with the event loop.
    if (press->start()) {
        m_press = press;
        holdInput();
        Q_EMIT pressStarted(press);
    }
}

void frmMain::holdInput()
{
    m_hold.emplace(*this, m_controls, *m_escape);
    // The exchange has the event loop to itself: the colouring waits, and no box wraps ahead
    // a text that the answer may replace.
    m_txtXmlSoap->pauseColouring(true);
    m_txtWsResponse->pauseColouring(true);
    for (TextArea* box : {m_txtXmlSoap, m_txtWsResponse, m_txtResult}) {
        box->stopBackgroundWork();
    }
}

void frmMain::releaseInput()
{
    m_txtXmlSoap->pauseColouring(false);
    m_txtWsResponse->pauseColouring(false);
    m_hold.reset();
}

void frmMain::cmdReadWsdlClick()
{
    if (m_press != nullptr) {
        return; // the window takes no input while a press runs
    }
    QString instruction;
    for (const ControlRow& control : table().controls) {
        if (control.name == u"txtUrl"_s) {
            instruction = control.content;
        }
    }
    showWindow(m_frmReadWsdl, [this, &instruction] {
        HttpBounds fetching = m_bounds;
        fetching.credentials = m_credentials;
        auto* window = new frmReadWsdl(frmReadWsdl::addressFor(txtUrl(), instruction),
                                       makeHttpFetcher(fetching), m_trust);
        if (!m_wsdlReading.address.isEmpty()) {
            window->restore(m_wsdlReading);
        }
        moveBeside(*window, *this); // not over the boxes it fills
        connect(this, &frmMain::pressStarted, window, [window] { window->setPressRunning(true); });
        connect(this, &frmMain::pressFinished, window,
                [window] { window->setPressRunning(false); });
        connect(window, &frmReadWsdl::used, this, &frmMain::useSample);
        connect(window, &frmReadWsdl::readingChanged, this,
                [this](const KeptReading& reading) { m_wsdlReading = reading; });
        // A large reading leaves as much freed heap as a large response does.
        connect(window, &frmReadWsdl::readingEnded, this,
                [this](qint64 bytes) { m_responseBuffers.releaseWhenIdle(bytes); });
        return window;
    });
}

void frmMain::useSample(const OperationSample& sample)
{
    if (m_press != nullptr) {
        return; // the boxes take no input while a press runs
    }
    m_txtUrl->setText(sample.url);
    m_txtSoapAction->setText(sample.soapAction);
    m_txtXmlSoap->setText(sample.request); // one undo step of the box
    m_chkString->setChecked(sample.stringInputs);
    m_txtCampos->setText(sample.fields);
    activateWindow();
    // As Tab into the box: the whole text selected, so that the values typed replace it. (The
    // focus reason alone would not do: the window may become active only after this.)
    m_txtCriterios->selectAll();
    m_txtCriterios->setFocus();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (m_press != nullptr) {
        m_press->cancel();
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
    // The next large response is decoded into the buffer of the one it replaces, unless the
    // box keeps that for its undo (a text its undo forgets goes there then) or a copy of it is
    // held elsewhere.
    QString replaced = m_txtWsResponse->text();
    m_txtWsResponse->setText(text);
    m_responseBuffers.offer(std::move(replaced));
}

void frmMain::setTxtResult(const QString& text)
{
    m_txtResult->setText(text);
}
