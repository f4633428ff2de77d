#pragma once

#include "kept_reading.h"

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
class QPushButton;
class TextArea;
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
    // Shows a reading kept from an earlier window: its address, its list and its selection.
    void restore(const KeptReading& kept);
    // While a press of the main window runs, Use (and Return or a double click on an
    // operation) does nothing and is disabled, and the status says why.
    void setPressRunning(bool running);

Q_SIGNALS:
    // "Use": the main window takes the sample; the window closes after.
    void used(const OperationSample& sample);
    // What the window shows has changed: a reading began or ended, another operation was
    // selected.
    void readingChanged(const KeptReading& reading);
    // A reading has ended, read or not, after `bytes` of documents.
    void readingEnded(qint64 bytes);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showOperations(std::shared_ptr<const Description> description);
    void showFailure(const Failure& failure);
    void selectionChanged();
    void use();
    void escape();
    void setStatus(const QString& text);
    void keep();

    Controls m_controls;
    LineView* m_address;
    QListWidget* m_operations;
    TextArea* m_sample;
    QLabel* m_status;
    QPushButton* m_use;
    std::shared_ptr<TlsTrust> m_trust;
    std::unique_ptr<WsdlReader> m_reader;
    std::shared_ptr<const Description> m_description;
    std::optional<OperationSample> m_selected;
    QString m_listedStatus;
    QString m_readAddress; // of the latest reading
    QString m_statusText;  // without the note of a running press
    bool m_pressRunning = false;
};
