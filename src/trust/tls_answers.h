#pragma once

#include <soap/tls_questions.h>

class QWidget;
class TlsTrust;

// The answers to an exchange's questions about TLS, each asked in its window over parent and
// kept in trust for the run. One window at a time: each returns once its window has closed.

// "Untrusted certificate": "Trust for this run" pins the key for the place; "Load CA file..."
// adds the file's authorities (a file that cannot be read, or holds none, is told and the
// window comes again); "Cancel" cancels.
TrustAnswer answerUntrustedCertificate(const CertificateQuestion& question, TlsTrust& trust,
                                       QWidget* parent);

// "Client certificate": asked again, with the reason, until the files given open or the user
// cancels; the certificate is used for the place.
TrustAnswer answerClientCertificate(const ClientCertificateQuestion& question, TlsTrust& trust,
                                    QWidget* parent);

// The texts told of a file the user named that cannot be used.
QString unreadableFileText(const QString& file, const QString& reason);
QString noAuthorityText(const QString& file);
