#pragma once

#include <soap/failure.h>

#include <QMap>
#include <QString>
#include <QUrl>
#include <QXmlStreamReader>

#include <wsdl/description_loader.h>

using namespace Qt::StringLiterals;

// Small descriptions written for the tests: a WSDL of the namespace urn:t (prefix tns) with
// the usual prefixes declared.
namespace WsdlFixtures {

inline QString definitions(const QString& body, const QString& extra = {})
{
    return u"<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
           "xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap12/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:tns=\"urn:t\" targetNamespace=\"urn:t\"%1>%2</definitions>"_s.arg(extra, body);
}

inline QString schema(const QString& content,
                      const QString& attributes = u" elementFormDefault=\"qualified\""_s)
{
    return u"<types><xsd:schema targetNamespace=\"urn:t\"%1>%2</xsd:schema></types>"_s.arg(
        attributes, content);
}

struct Operation {
    QString name = u"Op"_s;
    QString inputParts;  // <part .../> of the input message
    QString outputParts; // of the output message
    QString style = u"document"_s;
    QString use = u"literal"_s;
    QString bodyExtra;  // attributes of the input's soap:body
    QString inputExtra; // more of the binding's input (soap:header)
    QString action = u" soapAction=\"urn:t/Op\""_s;
};

// Messages, port type, a SOAP 1.1 binding and one port for the operation.
inline QString service(const Operation& op, const QString& address = u"http://h/svc"_s)
{
    return u"<message name=\"%1Request\">%2</message>"
           "<message name=\"%1Response\">%3</message>"
           "<portType name=\"PT\"><operation name=\"%1\"><input message=\"tns:%1Request\"/>"
           "<output message=\"tns:%1Response\"/></operation></portType>"
           "<binding name=\"B\" type=\"tns:PT\">"
           "<soap:binding style=\"%4\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>"
           "<operation name=\"%1\"><soap:operation%8/>"
           "<input><soap:body use=\"%5\"%6/>%7</input>"
           "<output><soap:body use=\"%5\"%6/></output></operation></binding>"
           "<service name=\"S\"><port name=\"P\" binding=\"tns:B\">"
           "<soap:address location=\"%9\"/></port></service>"_s.arg(
               op.name, op.inputParts, op.outputParts, op.style, op.use, op.bodyExtra,
               op.inputExtra, op.action, address);
}

// Reads the documents, the first the root, each under its URL.
inline std::unique_ptr<Description> read(const QMap<QString, QString>& documents,
                                         const QString& root)
{
    return readDescription(QUrl(root), [&](const QUrl& url) {
        const auto found = documents.find(url.toString());
        if (found == documents.end()) {
            throw Failure{1106, url.toString() + u" cannot be read"_s};
        }
        return found->toUtf8();
    });
}

// The elements below soap:Header and soap:Body of a request as parsed: one line each,
// "{namespace}name", its attributes " @{namespace}name=value", "=text" for a text, indented
// two blanks a level, "Header:" before the header's. Empty if the request is not XML.
inline QString outline(const QString& request)
{
    QXmlStreamReader xml(request);
    QString out;
    int depth = -3; // Envelope at -2, Header and Body at -1
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == -1 && xml.name() == u"Header"_s) {
                out += u"Header:\n"_s;
            }
            if (depth >= 0) {
                QString line = QString(depth * 2, u' ') + u'{' + xml.namespaceUri().toString() +
                               u'}' + xml.name().toString();
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    line += u" @{"_s + a.namespaceUri().toString() + u'}' + a.name().toString() +
                            u'=' + a.value().toString();
                }
                out += line;
                if (xml.readNext() == QXmlStreamReader::Characters && !xml.isWhitespace()) {
                    out += u'=' + xml.text().toString();
                }
                out += u'\n';
                if (xml.tokenType() == QXmlStreamReader::EndElement) {
                    --depth;
                } else if (xml.tokenType() == QXmlStreamReader::StartElement) {
                    // readNext went one too far: take the child's start now.
                    return u"(mixed outline)"_s;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return xml.hasError() ? QString() : out;
}

} // namespace WsdlFixtures
