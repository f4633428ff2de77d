#pragma once

#include <main_window/request/main_window_fields.h>
#include <soap/cancellation.h>
#include <windowing/control_table.h>
#include <windowing/window_builder.h>

#include <QPointer>
#include <QWidget>

#include <memory>

struct OperationSample;
class QCheckBox;
class QLineEdit;
class TextArea;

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

protected:
    // Closing the window during an exchange ends the exchange; the window closes as usual.
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdRequestClick();
    // "Read WSDL..." and Ctrl+O: the window that reads a description; Use fills the boxes.
    void cmdReadWsdlClick();
    void useSample(const OperationSample& sample);

    Controls m_controls;
    QLineEdit* m_txtUrl;
    QLineEdit* m_txtSoapAction;
    QLineEdit* m_txtCampos;
    QLineEdit* m_txtCriterios;
    TextArea* m_txtXmlSoap;
    TextArea* m_txtWsResponse;
    TextArea* m_txtResult;
    QCheckBox* m_chkString;

    // Ends the running exchange: Escape, or closing the window.
    Cancellation m_cancel;

    // The help windows; each exists at most once, from its showing until it is closed.
    QPointer<QWidget> m_frmUrl;
    QPointer<QWidget> m_frmSoapAction;
    QPointer<QWidget> m_frmXMLPeticion;
    QPointer<QWidget> m_frmReadWsdl;
};
