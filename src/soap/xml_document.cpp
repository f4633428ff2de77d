#include "xml_document.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

void ignoreGenericError(void*, const char*, ...) {}

void initLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
        xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
    });
}

} // namespace

struct XmlDocument::Doc {
    xmlDocPtr doc = nullptr;
    ~Doc() { xmlFreeDoc(doc); }
};

XmlDocument::XmlDocument()
{
    initLibxml();
}

XmlDocument::~XmlDocument() = default;

bool XmlDocument::LoadXml(const QString& text)
{
    m_doc.reset();
    m_error = {};
    const QByteArray utf8 = text.toUtf8();

    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) {
        m_error.message = u"out of memory"_s;
        return false;
    }
    // No XML_PARSE_NOENT and no XML_PARSE_DTDLOAD: entity references stay references and
    // nothing outside the text is read.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc =
        xmlCtxtReadMemory(context, utf8.constData(), int(utf8.size()), nullptr, "UTF-8", options);
    const bool wellFormed = doc != nullptr && context->wellFormed != 0;
    if (!wellFormed) {
        const xmlError* error = xmlCtxtGetLastError(context);
        if (error != nullptr && error->message != nullptr) {
            m_error.message = QString::fromUtf8(error->message).trimmed();
            m_error.line = error->line;
            m_error.column = error->int2;
        } else {
            m_error.message = u"the text is not XML"_s;
        }
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(context);
    if (doc == nullptr) {
        return false;
    }
    m_doc = std::make_unique<Doc>();
    m_doc->doc = doc;
    return true;
}

QString XmlDocument::xml() const
{
    if (!m_doc) {
        return {};
    }
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(m_doc->doc, &buffer, &size, "UTF-8");
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    return text;
}
