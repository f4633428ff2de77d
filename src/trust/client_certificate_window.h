#pragma once

#include <soap/secret_bytes.h>
#include <windowing/control_table.h>
#include <windowing/window_builder.h>

#include <QDialog>
#include <QString>

#include <optional>

// What the user gave in "Client certificate": the files as named, and the passphrase, taken out
// of its box (which is emptied).
struct ClientCertificateFiles {
    QString certificateFile; // PEM with the certificate (and maybe its key), or PKCS#12
    QString keyFile;         // the PEM key, when it is apart; empty otherwise
    SecretBytes passphrase;  // UTF-8
};

// The modal window "Client certificate": a label whose accessible description is "Request"
// ("HOST:PORT asks for a client certificate.", after the reason when the last answer was
// refused), the boxes "Certificate file" and "Key file" each with its "Browse...", the password
// box "Passphrase", and "Use" (the default) and "Cancel" (as Escape is).
class ClientCertificateWindow : public QDialog {
    Q_OBJECT

public:
    static const WindowTable& table();

    // The request's text for that place; refusal is the text of why the last files did not
    // open, empty at first.
    static QString requestText(const QString& place, const QString& refusal = {});

    ClientCertificateWindow(const QString& place, const QString& refusal,
                            QWidget* parent = nullptr);

    // The files and passphrase given; the passphrase box is emptied.
    ClientCertificateFiles takeFiles();
    const Controls& controls() const { return m_controls; }

private:
    void browse(const QString& box, const QString& caption, const QString& filter);

    Controls m_controls;
};

// Shows the window modally over parent; nothing when the user cancels. To ask again after a
// refusal, call it again with the refusal's text (clientCertificateErrorText()).
std::optional<ClientCertificateFiles>
askForClientCertificate(const QString& place, const QString& refusal, QWidget* parent);
