#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// The XML document of the exchange: parses a text and serializes it again, over libxml2.
// Parsing never touches the network or any file: external entities and DTDs are not loaded.
class XmlDocument {
public:
    struct ParseError {
        QString message;
        int line = 0;
        int column = 0;
        // The text has a document type declaration and passed one of libxml2's limits, which
        // message names.
        bool pastLimit = false;
    };

    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Loading is always synchronous.
    // Parses text. On failure the document is empty and parseError() says why. Size limits of
    // libxml2 (10 MB text nodes, 256 levels of nesting...) do not apply, except to a text whose
    // prolog holds a document type declaration: there the limits keep guarding the expansion of
    // entities.
    bool LoadXml(const QString& text);
    bool LoadXml(QByteArrayView utf8);
    const ParseError& parseError() const { return m_error; }

    // The document serialized as XML text; empty when nothing is loaded.
    QString xml() const;
    // The same, as the UTF-8 bytes that are sent.
    QByteArray xmlUtf8() const;
    // The namespace of the root element; empty when it has none or nothing is loaded.
    QString rootNamespace() const;

private:
    struct Doc;
    std::unique_ptr<Doc> m_doc;
    ParseError m_error;
};
