#pragma once

#include "loopback_server.h"

#include <QRegularExpression>

// A SOAP 1.2 endpoint as strict as WCF's: a request that is not application/soap+xml is
// answered 415, and one whose wsa:Action differs from the content type's action parameter
// gets a SOAP 1.2 fault; any other request gets answer.
namespace StrictSoap12 {

using namespace Qt::StringLiterals;

// The action parameter of a content type, its quoted string undone; null when it has none.
inline QByteArray actionParameter(const QByteArray& contentType)
{
    static const QRegularExpression action(uR"re(;\s*action="((?:[^"\\]|\\.)*)")re"_s);
    const QRegularExpressionMatch match = action.match(QString::fromUtf8(contentType));
    if (!match.hasMatch()) {
        return {};
    }
    QString text = match.captured(1);
    text.replace(QRegularExpression(uR"(\\(.))"_s), u"\\1"_s);
    return text.toUtf8();
}

inline QByteArray fault(const QByteArray& subcode, const QByteArray& reason)
{
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Body><s:Fault><s:Code>"
           "<s:Value>s:Sender</s:Value><s:Subcode><s:Value>" +
           subcode + "</s:Value></s:Subcode></s:Code><s:Reason><s:Text xml:lang=\"en-US\">" +
           reason + "</s:Text></s:Reason></s:Fault></s:Body></s:Envelope>";
}

inline LoopbackServer::Handler handler(QByteArray answer)
{
    return [answer](const LoopbackServer::Request& request, RawConnection& connection) {
        const QByteArray contentType = request.header("Content-Type");
        if (!contentType.startsWith("application/soap+xml")) {
            connection.write(LoopbackServer::response(
                415,
                "Cannot process the message because the content type '" + contentType +
                    "' was not the expected type 'application/soap+xml; charset=utf-8'.",
                "text/plain"));
            return;
        }
        static const QRegularExpression wsaAction(
            uR"(<(?:\w+:)?Action\b[^>]*>\s*([^<]*?)\s*</(?:\w+:)?Action>)"_s);
        const QRegularExpressionMatch match = wsaAction.match(QString::fromUtf8(request.body));
        const QByteArray http = actionParameter(contentType);
        if (match.hasMatch() && match.captured(1).toUtf8() != http) {
            connection.write(LoopbackServer::response(
                500,
                fault("a:ActionMismatch",
                      "The SOAP action specified on the message, '" + match.captured(1).toUtf8() +
                          "', does not match the HTTP SOAP Action, '" + http + "'."),
                "application/soap+xml; charset=utf-8"));
            return;
        }
        connection.write(
            LoopbackServer::response(200, answer, "application/soap+xml; charset=utf-8"));
    };
}

} // namespace StrictSoap12
