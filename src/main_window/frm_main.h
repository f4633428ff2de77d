#pragma once

#include <main_window/request/main_window_fields.h>
#include <main_window/request/request_path.h>
#include <soap/credential_store.h>
#include <soap/response_buffers.h>
#include <windowing/control_table.h>
#include <windowing/input_hold.h>
#include <windowing/wait_cursor.h>
#include <windowing/window_builder.h>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <wsdl_window/kept_reading.h>

struct OperationSample;
class QCheckBox;
class LineView;
class QShortcut;
class StatusLabel;
class TextArea;
class TlsTrust;

// The program's start-up window: the texts that make up a request, the response and the
// result. Its fields live in its controls and nowhere else.
class frmMain : public QWidget, public MainWindowFields {
    Q_OBJECT

public:
    static const QString greeting;

    // The window's controls, places in twips, initial contents and focus order.
    static const WindowTable& table();

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Greets the user with a modal message box, then builds the window and shows it. Building it
    // after the greeting lets the greeting show sooner; nobody sees the difference otherwise.
    static std::unique_ptr<frmMain> start();

    QString txtUrl() const override;
    QString txtSoapAction() const override;
    QString txtCampos() const override;
    QString txtCriterios() const override;
    QString txtXmlSoap() const override;
    bool chkString() const override;

    void setTxtXmlSoap(const QString& text) override;
    void setTxtWsResponse(const QString& text) override;
    void setTxtResult(const QString& text) override;

    // The memory of the large texts the response box shows and lets go of.
    const ResponseBuffers& responseBuffers() const { return m_responseBuffers; }

    // Bounds of the exchanges of later presses (tests shorten them).
    void setBounds(HttpBounds bounds);

Q_SIGNALS:
    // "Get It!!" was pressed: a press begins.
    void pressRequested();
    // A press has dispatched its exchange; the press's signals tell how it goes.
    void pressStarted(const RequestPath::Press* press);
    // A press has ended, with or without an exchange; the Result box holds outcome.result.
    void pressFinished(const RequestPath::PressOutcome& outcome);

protected:
    // Closing the window during an exchange ends the exchange; the window closes as usual.
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdRequestClick();
    // While an exchange runs no control takes input and Escape cancels; the boxes' background
    // work waits for it.
    void holdInput();
    void releaseInput();
    // "Read WSDL..." and Ctrl+O: the window that reads a description; Use fills the boxes.
    void cmdReadWsdlClick();
    void useSample(const OperationSample& sample);

    Controls m_controls;
    LineView* m_txtUrl;
    LineView* m_txtSoapAction;
    LineView* m_txtCampos;
    LineView* m_txtCriterios;
    TextArea* m_txtXmlSoap;
    TextArea* m_txtWsResponse;
    TextArea* m_txtResult;
    QCheckBox* m_chkString;

    // What the user trusts for the run, lent to every exchange and answered into by the
    // questions about TLS, those of the Read WSDL window's readings too.
    std::shared_ptr<TlsTrust> m_trust;
    HttpBounds m_bounds;
    ResponseBuffers m_responseBuffers; // lent to each press
    // What the user signed in with, for the run: lent to each press and WSDL reading.
    std::shared_ptr<CredentialStore> m_credentials = std::make_shared<CredentialStore>();
    RequestPath::Press* m_press = nullptr; // the press whose exchange runs now
    std::optional<WaitCursor> m_waitCursor;
    QShortcut* m_escape;
    StatusLabel* m_status;
    std::optional<InputHold> m_hold; // while a press's exchange runs

    // The help windows; each exists at most once, from its showing until it is closed.
    QPointer<QWidget> m_frmUrl;
    QPointer<QWidget> m_frmSoapAction;
    QPointer<QWidget> m_frmXMLPeticion;
    QPointer<QWidget> m_frmReadWsdl;
    KeptReading m_wsdlReading; // what the window "Read WSDL" showed last
};
