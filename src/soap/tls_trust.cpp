#include "tls_trust.h"

#include "tls_certificate.h"

#include <QUrl>

using namespace Qt::StringLiterals;

QString tlsPlace(const QString& url)
{
    const QUrl parsed(url);
    if (parsed.host().isEmpty()) {
        return {};
    }
    const int port =
        parsed.port(parsed.scheme().compare(u"http"_s, Qt::CaseInsensitive) == 0 ? 80 : 443);
    const QString host = parsed.host().toLower();
    // An IPv6 address in brackets, as in the URL, so that its colons stay apart from the port's.
    return u"%1:%2"_s.arg(host.contains(u':') ? u'[' + host + u']' : host).arg(port);
}

qsizetype TlsTrust::addAuthorities(QByteArrayView file)
{
    const QList<QByteArray> found = certificatesInFile(file);
    for (const QByteArray& pem : found) {
        m_authorities += pem;
    }
    return found.size();
}
