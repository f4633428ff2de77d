#pragma once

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
    };

    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Loading is always synchronous; the setting is kept for the caller's sake.
    void setAsync(bool async) { m_async = async; }
    bool async() const { return m_async; }

    // Parses text. On failure the document is empty and parseError() says why.
    bool LoadXml(const QString& text);
    const ParseError& parseError() const { return m_error; }

    // The document serialized as UTF-8 XML text; empty when nothing is loaded.
    QString xml() const;

private:
    struct Doc;
    std::unique_ptr<Doc> m_doc;
    ParseError m_error;
    bool m_async = true;
};
