#include "xml_document.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <limits>
#include <mutex>
#include <new>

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

// A parser context that is freed however the parse ends.
struct ContextFree {
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};
using ParserContext = std::unique_ptr<xmlParserCtxt, ContextFree>;

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using DocPointer = std::unique_ptr<xmlDoc, DocFree>;

struct BufferFree {
    void operator()(xmlChar* buffer) const { xmlFree(buffer); }
};
using XmlBuffer = std::unique_ptr<xmlChar, BufferFree>;

} // namespace

struct XmlDocument::Doc {
    DocPointer doc;
};

XmlDocument::XmlDocument()
{
    initLibxml();
}

XmlDocument::~XmlDocument() = default;

bool XmlDocument::LoadXml(const QString& text)
{
    return LoadXml(QByteArrayView(text.toUtf8()));
}

bool XmlDocument::LoadXml(QByteArrayView utf8)
{
    m_doc.reset();
    m_error = {};

    if (utf8.size() > std::numeric_limits<int>::max()) {
        m_error.message = u"the text is too large to parse"_s;
        return false;
    }
    const ParserContext context(xmlNewParserCtxt());
    if (!context) {
        m_error.message = u"out of memory"_s;
        return false;
    }
    // No XML_PARSE_NOENT and no XML_PARSE_DTDLOAD: entity references stay references and
    // nothing outside the text is read. Without a document type declaration no entity can be
    // declared, so nothing can expand and libxml2's size limits only refuse good documents; with
    // one, they stay (libxml2 drops its entity guard together with them).
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (!utf8.contains(QByteArrayView("<!DOCTYPE"))) {
        options |= XML_PARSE_HUGE;
    }
    DocPointer doc(xmlCtxtReadMemory(context.get(), utf8.constData(), int(utf8.size()), nullptr,
                                     "UTF-8", options));
    if (!doc || context->wellFormed == 0) {
        const xmlError* error = xmlCtxtGetLastError(context.get());
        if (error != nullptr && error->message != nullptr) {
            m_error.message = QString::fromUtf8(error->message).trimmed();
            m_error.line = error->line;
            m_error.column = error->int2;
        } else {
            m_error.message = u"the text is not XML"_s;
        }
        return false;
    }
    m_doc = std::make_unique<Doc>();
    m_doc->doc = std::move(doc);
    return true;
}

QString XmlDocument::xml() const
{
    return QString::fromUtf8(xmlUtf8());
}

QByteArray XmlDocument::xmlUtf8() const
{
    if (!m_doc) {
        return {};
    }
    xmlChar* dumped = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(m_doc->doc.get(), &dumped, &size, "UTF-8");
    const XmlBuffer buffer(dumped);
    if (!buffer) {
        throw std::bad_alloc();
    }
    return QByteArray(reinterpret_cast<const char*>(buffer.get()), size);
}
