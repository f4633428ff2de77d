#pragma once

#include <QByteArray>
#include <QString>

using namespace Qt::StringLiterals;

// A request template as a description page shows it, and the answer of its service.
namespace SoapFixtures {

inline const QString request =
    u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
    "  <soap:Body>\r\n"
    "    <GetValue xmlns=\"urn:test\"><id>string</id><name>string</name></GetValue>\r\n"
    "  </soap:Body>\r\n"
    "</soap:Envelope>"_s;

// The same with one parameter, for the exchange's failure cases.
inline const QString oneValueRequest =
    u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
    "  <soap:Body><GetValue xmlns=\"urn:test\"><id>string</id></GetValue></soap:Body>\r\n"
    "</soap:Envelope>"_s;

inline const QByteArray answer =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><GetValueResponse "
    "xmlns=\"urn:test\"><GetValueResult>7</GetValueResult></GetValueResponse></soap:Body>"
    "</soap:Envelope>";

// The template and the answer of a SOAP 1.2 service, under the prefix the structure check wants.
inline const QString request12 =
    u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">\r\n"
    "  <soap:Body>\r\n"
    "    <GetValue xmlns=\"urn:test\"><id>string</id><name>string</name></GetValue>\r\n"
    "  </soap:Body>\r\n"
    "</soap:Envelope>"_s;

inline const QByteArray answer12 =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope "
    "xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><GetValueResponse "
    "xmlns=\"urn:test\"><GetValueResult>7</GetValueResult></GetValueResponse></s:Body>"
    "</s:Envelope>";

} // namespace SoapFixtures
