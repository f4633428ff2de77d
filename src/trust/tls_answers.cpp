/*
 * Puts the TLS questions of an exchange to the user and records the answers in the TlsTrust passed
 * in. Both answer functions loop over a window until the user cancels or an answer takes effect,
 * and return Cancel or TryAgain accordingly. Files are read here, through readFile(), and their
 * contents go to the trust or the certificate loader. A failure inside the loop is told to the
 * user and leads to another round.
 */
#include "tls_answers.h"

#include "client_certificate_window.h"
#include "untrusted_certificate_window.h"

#include <soap/client_certificate.h>
#include <soap/secret_bytes.h>
#include <soap/tls_trust.h>
#include <windowing/message_box.h>
#include <windowing/wait_cursor.h>

#include <QDir>
#include <QFile>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The file's bytes, or why it cannot be read.
std::optional<SecretBytes> readFile(const QString& name, QString* reason)
{
    // The reason is written on failure only. An empty file counts as read and gives an empty
    // value, not nullopt.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = unreadableFileText(name, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so without this check a file read in part
    // would pass for a whole one.
    if (file.error() != QFileDevice::NoError) {
        *reason = unreadableFileText(name, file.errorString());
        return std::nullopt;
    }
    SecretBytes secret(bytes);
    bytes.fill('\0'); // a key may be in it
    return secret;
}

} // namespace

QString unreadableFileText(const QString& file, const QString& reason)
{
    // Both values go into one arg() call, so a file name that contains "%2" is not filled in with
    // the reason.
    return u"The file %1 cannot be read: %2."_s.arg(QDir::toNativeSeparators(file), reason);
}

QString noAuthorityText(const QString& file)
{
    return u"The file %1 holds no certificate."_s.arg(QDir::toNativeSeparators(file));
}

TrustAnswer answerUntrustedCertificate(const CertificateQuestion& question, TlsTrust& trust,
                                       QWidget* parent)
{
    const NormalCursor normal;
    for (;;) {
        switch (askAboutUntrustedCertificate(question.description, parent)) {
        case UntrustedCertificateWindow::Choice::Cancel:
            return TrustAnswer::Cancel;
        case UntrustedCertificateWindow::Choice::TrustForThisRun:
            trust.trustKey(question.place, question.publicKeyPin);
            return TrustAnswer::TryAgain;
        case UntrustedCertificateWindow::Choice::LoadCaFile:
            // Leaves the switch only; the file is chosen and read below.
            break;
        }
        const QString file = chooseAuthorityFile(parent);
        if (file.isEmpty()) {
            continue; // back to the question
        }
        QString reason;
        const std::optional<SecretBytes> bytes = readFile(file, &reason);
        // Adding no authority counts as a failure: bytes is then set, and the message below says
        // that the file holds no certificate. If the read failed, it gives the reason instead.
        if (bytes && trust.addAuthorities(bytes->view()) > 0) {
            return TrustAnswer::TryAgain;
        }
        messageBox(bytes ? noAuthorityText(file) : reason, parent);
    }
}

TrustAnswer answerClientCertificate(const ClientCertificateQuestion& question, TlsTrust& trust,
                                    QWidget* parent)
{
    const NormalCursor normal;
    // Empty for the first window. Each path that goes round again sets it first, so the next
    // window shows the latest reason.
    QString refusal;
    for (;;) {
        const std::optional<ClientCertificateFiles> files =
            askForClientCertificate(question.place, refusal, parent);
        if (!files) {
            return TrustAnswer::Cancel;
        }
        const std::optional<SecretBytes> certificate = readFile(files->certificateFile, &refusal);
        if (!certificate) {
            continue;
        }
        // An empty key means that no key file was named, while nullopt stands for a failed read.
        // Starting with a value keeps key->view() valid below.
        std::optional<SecretBytes> key = SecretBytes();
        if (!files->keyFile.isEmpty()) {
            key = readFile(files->keyFile, &refusal);
            if (!key) {
                continue;
            }
        }
        const auto loaded =
            loadClientCertificate(certificate->view(), key->view(), files->passphrase.view());
        if (const auto* error = std::get_if<ClientCertificateError>(&loaded)) {
            refusal = clientCertificateErrorText(*error);
            continue;
        }
        trust.useClientCertificate(question.place,
                                   std::get<std::shared_ptr<const ClientCertificate>>(loaded));
        return TrustAnswer::TryAgain;
    }
}
