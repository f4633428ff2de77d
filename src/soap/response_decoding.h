#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The response body as text: decoded by its byte-order mark, else the Content-Type's charset,
// else the XML declaration's encoding, else as UTF-8. Malformed bytes become U+FFFD.
QString decodeResponse(QByteArrayView body, QByteArrayView contentType);

// The charset parameter of a Content-Type value, empty when it has none.
QByteArray charsetOf(QByteArrayView contentType);

// The encoding named by an XML declaration at the start of body, empty when there is none.
QByteArray xmlDeclarationEncoding(QByteArrayView body);
