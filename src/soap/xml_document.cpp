#include "xml_document.h"

#include "libxml_setup.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <limits>
#include <new>

using namespace Qt::StringLiterals;

namespace {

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

// What one parse saw, reached through the context's _private.
struct ParseNotes {
    bool documentType = false;
    bool hasFirstError = false;
    QString firstError;
    int firstErrorLine = 0;
    int firstErrorColumn = 0;
};

ParseNotes& notesOf(void* context)
{
    return *static_cast<ParseNotes*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// libxml2 reports a document type declaration here, which only the prolog can hold: the parse
// without limits stops, to start again with them.
void stopAtDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    notesOf(context).documentType = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

// The first fatal error says what went wrong; libxml2's last one often only follows from it.
void keepFirstError(void* context, xmlErrorPtr error)
{
    ParseNotes& notes = notesOf(context);
    if (notes.hasFirstError || error == nullptr || error->level != XML_ERR_FATAL) {
        return;
    }
    notes.hasFirstError = true;
    notes.firstError = QString::fromUtf8(error->message).trimmed();
    notes.firstErrorLine = error->line;
    notes.firstErrorColumn = error->int2;
}

// libxml2's default limits, by the words of the error that each one raises (first match counts).
struct Limit {
    const char* says;
    const char* passed;
};
constexpr Limit defaultLimits[] = {
    {"Huge input lookup", "a text of over 10,000,000 bytes"},
    {"huge text node", "a text of over 10,000,000 bytes"},
    {"CData section too big", "a CDATA section of over 10,000,000 bytes"},
    {"AttValue length too long", "an attribute value of over 10,000,000 bytes"},
    {"Comment too big", "a comment of over 10,000,000 bytes"},
    {"too big found", "a processing instruction of over 10,000,000 bytes"},
    {"entity value too long", "an entity value of over 10,000,000 bytes"},
    {"Name too long", "a name of over 50,000 characters"},
    {"Excessive depth in document", "nesting deeper than 256 elements"},
    {"too deep, use XML_PARSE_HUGE", "an element content model nested deeper than 128 levels"},
};

DocPointer parse(xmlParserCtxtPtr context, ParseNotes& notes, QByteArrayView utf8, int options)
{
    context->_private = &notes;
    context->sax->serror = keepFirstError;
    return DocPointer(
        xmlCtxtReadMemory(context, utf8.constData(), int(utf8.size()), nullptr, "UTF-8", options));
}

// The limit that the first error of a parse with libxml2's limits says was passed; empty for
// any other error.
QString limitPassed(const QString& error)
{
    for (const Limit& limit : defaultLimits) {
        if (error.contains(QLatin1StringView(limit.says))) {
            return QString::fromLatin1(limit.passed);
        }
    }
    return {};
}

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
    // No XML_PARSE_NOENT and no XML_PARSE_DTDLOAD: entity references stay references and
    // nothing outside the text is read. Without a document type declaration no entity can be
    // declared, so nothing can expand and libxml2's size limits only refuse good documents; with
    // one, they stay (libxml2 drops its entity guard together with them).
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    ParseNotes notes;
    ParserContext context(xmlNewParserCtxt());
    if (!context) {
        m_error.message = u"out of memory"_s;
        return false;
    }
    context->sax->internalSubset = stopAtDocumentType;
    DocPointer doc = parse(context.get(), notes, utf8, options | XML_PARSE_HUGE);
    const bool documentType = notes.documentType;
    if (documentType) {
        doc.reset();
        notes = {};
        context.reset(xmlNewParserCtxt());
        if (!context) {
            m_error.message = u"out of memory"_s;
            return false;
        }
        doc = parse(context.get(), notes, utf8, options);
    }
    if (!doc || context->wellFormed == 0) {
        const QString limit = documentType ? limitPassed(notes.firstError) : QString();
        const xmlError* error = xmlCtxtGetLastError(context.get());
        if (!limit.isEmpty()) {
            m_error.message = limit;
            m_error.pastLimit = true;
            m_error.line = notes.firstErrorLine;
            m_error.column = notes.firstErrorColumn;
        } else if (error != nullptr && error->message != nullptr) {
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

QString XmlDocument::rootNamespace() const
{
    const xmlNode* root = m_doc ? xmlDocGetRootElement(m_doc->doc.get()) : nullptr;
    if (root == nullptr || root->ns == nullptr || root->ns->href == nullptr) {
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(root->ns->href));
}
