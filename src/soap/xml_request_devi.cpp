#include "xml_request_devi.h"

#include "element_tags.h"
#include "field_search.h"
#include "xml_document.h"

#include <QStringList>

#include <exception>

using namespace Qt::StringLiterals;

XMLRequestDevi::XMLRequestDevi(ShowResponse showResponse, HttpBounds bounds, Cancellation* cancel)
    : m_showResponse(std::move(showResponse)), m_bounds(std::move(bounds)), m_cancel(cancel)
{
}

QStringView XMLRequestDevi::documentText(const QString& request)
{
    QStringView text(request);
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' ||
                               text[i] == u'\n' || text[i] == QChar::ByteOrderMark)) {
        ++i;
    }
    return text.sliced(i).startsWith(u"<?xml") ? text.sliced(i) : text;
}

QString XMLRequestDevi::PostWebservice(QString fields, QString address, QString action,
                                       QString request)
{
    try {
        // UTF-8 cannot carry a lone surrogate; it would go out as "?".
        refuseLoneSurrogate(request, u"XML Request"_s);
        QByteArray body;
        {
            XmlDocument document;
            if (!document.LoadXml(QByteArrayView(documentText(request).toUtf8()))) {
                const XmlDocument::ParseError& error = document.parseError();
                const QString what =
                    error.pastLimit
                        ? u"The XML Request has a document type declaration (<!DOCTYPE), so the "
                          "XML parser's size limits apply to it, and it passes one: %1"_s
                        : u"The XML Request is not well-formed XML: %1"_s;
                throw Failure{FailureCode::RequestNotWellFormed,
                              (what + u" (line %2, column %3)"_s)
                                  .arg(error.message, QString::number(error.line),
                                       QString::number(error.column))};
            }
            body = document.xmlUtf8();
        }
        request.clear(); // only the body is needed from here on

        QString response;
        {
            HttpRequest http(m_bounds, m_cancel);
            http.open(u"POST"_s, address, false);
            http.setRequestHeader(u"Content-Type"_s, u"text/xml; charset=utf-8"_s);
            http.setRequestHeader(u"SOAPAction"_s, action);
            http.send(body);
            body.clear();
            response = http.responseText();
            // The raw response is shown before any extraction, so it stays even if that fails.
            m_showResponse(response);
        }

        return resultOf(fields, response);
    } catch (const Failure& failure) {
        return errorText(failure);
    } catch (const std::bad_alloc&) {
        return errorText(Failure{FailureCode::OutOfMemory, u"Out of memory"_s});
    } catch (const std::exception& exception) {
        return errorText(
            Failure{FailureCode::Unexpected, QString::fromLocal8Bit(exception.what())});
    }
}

QString XMLRequestDevi::buscarXML(QString tag, QString xml)
{
    const ElementSpan span = searchElement(ElementTags::of(tag), xml);
    if (!span.found()) {
        return u"N/A"_s;
    }
    return xml.mid(span.start, span.end - span.start);
}

QString XMLRequestDevi::resultOf(const QString& fields, const QString& response)
{
    QString joined;
    if (!fields.isEmpty()) {
        // What buscarXML gives field by field, found in one pass over the response.
        joined = joinedElementTexts(fields.split(u','), response);
    }
    if (!joined.isEmpty()) {
        return joined;
    }
    return fallbackCut(response);
}

QString XMLRequestDevi::fallbackCut(const QString& response)
{
    const qsizetype result = response.indexOf(u"Result>");
    if (result < 0) {
        return {};
    }
    const qsizetype start = result + 7;
    const qsizetype end = response.indexOf(u"</", start);
    if (end < 0) {
        return {};
    }
    return response.mid(start, end - start);
}
