#pragma once

#include <windowing/control_table.h>
#include <windowing/window_builder.h>

#include <QWidget>

#include <memory>
#include <optional>
#include <wsdl/description.h>
#include <wsdl/document_fetcher.h>
#include <wsdl/sample_writer.h>

class LineView;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TlsTrust;
class WsdlReader;

// The window "Read WSDL": reads a service's description, lists its SOAP operations and
// shows the sample request of the one selected; "Use" hands the sample to the main window.
class frmReadWsdl : public QWidget {
    Q_OBJECT

public:
    static const WindowTable& table();

    // The address the window opens with for the main window's URL Ws text: "?wsdl" appended
    // to an http or https URL without a query; empty for the box's instruction text.
    static QString addressFor(const QString& urlWs, const QString& instructionText);

    // http fetches the http and https documents; trust, when given, is what its exchanges
    // trust, into which the questions about TLS (asked over this window) are answered.
    frmReadWsdl(const QString& address, std::unique_ptr<DocumentFetcher> http,
                std::shared_ptr<TlsTrust> trust = {}, QWidget* parent = nullptr);
    ~frmReadWsdl() override;

    // Starts reading the address in the box (the "Read" button).
    void read();

Q_SIGNALS:
    // "Use": the main window takes the sample; the window closes after.
    void used(const OperationSample& sample);

private:
    void showOperations(std::shared_ptr<const Description> description);
    void showFailure(const Failure& failure);
    void selectionChanged();
    void use();
    void escape();
    void setStatus(const QString& text);

    Controls m_controls;
    LineView* m_address;
    QListWidget* m_operations;
    QPlainTextEdit* m_sample;
    QLabel* m_status;
    QPushButton* m_use;
    std::shared_ptr<TlsTrust> m_trust;
    std::unique_ptr<WsdlReader> m_reader;
    std::shared_ptr<const Description> m_description;
    std::optional<OperationSample> m_selected;
    QString m_listedStatus;
};
