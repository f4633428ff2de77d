#pragma once

#include <soap/certificate_description.h>
#include <windowing/control_table.h>
#include <windowing/window_builder.h>

#include <QDialog>

class QPushButton;

// The modal window "Untrusted certificate": why the system does not trust a server's
// certificate and what the certificate says, each in a label whose accessible description
// names it ("Problem", "Subject", "Issuer", "Valid", "SHA-256 fingerprint") and whose text is
// its name; "Trust for this run", "Load CA file..." and "Cancel", the default, as Escape is.
class UntrustedCertificateWindow : public QDialog {
    Q_OBJECT

public:
    enum class Choice { Cancel, TrustForThisRun, LoadCaFile };

    static const WindowTable& table();

    explicit UntrustedCertificateWindow(const CertificateDescription& description,
                                        QWidget* parent = nullptr);

    Choice choice() const { return m_choice; }
    const Controls& controls() const { return m_controls; }

private:
    void choose(Choice choice);

    Controls m_controls;
    Choice m_choice = Choice::Cancel;
};

// Shows the window modally over parent and returns what the user chose; closing it cancels.
UntrustedCertificateWindow::Choice
askAboutUntrustedCertificate(const CertificateDescription& description, QWidget* parent);

// The file dialog of "Load CA file...": PEM or DER authority certificates. Empty when the user
// cancels.
QString chooseAuthorityFile(QWidget* parent);
