/*
 * Builds the header list of one request; the version decides whether the action travels in a
 * header of its own or inside Content-Type.
 */
#include "request_headers.h"

using namespace Qt::StringLiterals;

namespace {

// The box holds the action as SOAP 1.1's header carries it, mostly in quotes; the parameter
// quotes it anew.
QString unquoted(const QString& action)
{
    // A lone quote both starts and ends the text; without the size test the slice length would be
    // -1.
    if (action.size() >= 2 && action.startsWith(u'"') && action.endsWith(u'"')) {
        return action.sliced(1, action.size() - 2);
    }
    return action;
}

QString quotedString(const QString& text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    for (const QChar c : text) {
        // Either character would otherwise end the string or start an escape: a"b goes out as
        // "a\"b".
        if (c == u'"' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

} // namespace

QList<std::pair<QString, QString>> soapRequestHeaders(SoapVersion version, const QString& action)
{
    if (version != SoapVersion::Soap12) {
        return {{u"Content-Type"_s, u"text/xml; charset=utf-8"_s}, {u"SOAPAction"_s, action}};
    }
    QString contentType = u"application/soap+xml; charset=utf-8"_s;
    // With or without its quotes, urn:x gives action="urn:x".
    const QString bare = unquoted(action);
    if (!bare.isEmpty()) {
        contentType += u"; action="_s + quotedString(bare);
    }
    return {{u"Content-Type"_s, contentType}};
}
