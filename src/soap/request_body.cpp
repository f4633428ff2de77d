/*
 * Turns the request text into the bytes to send: it is checked, parsed as UTF-8 and serialized
 * from the parsed document, so what goes out is the parser's reading of the text.
 */
#include "request_body.h"

#include "failure.h"
#include "xml_document.h"

using namespace Qt::StringLiterals;

namespace RequestBody {

QStringView documentText(const QString& request)
{
    QStringView text(request);
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' ||
                               text[i] == u'\n' || text[i] == QChar::ByteOrderMark)) {
        ++i;
    }
    // XML allows nothing before its declaration, so blanks are dropped only when one follows: two
    // spaces before "<?xml" are cut, two before "<a/>" stay.
    return text.sliced(i).startsWith(u"<?xml") ? text.sliced(i) : text;
}

QByteArray of(const QString& request, SoapVersion* version)
{
    // UTF-8 cannot carry a lone surrogate; it would go out as "?".
    refuseLoneSurrogate(request, u"XML Request"_s);
    XmlDocument document;
    if (!document.LoadXml(QByteArrayView(documentText(request).toUtf8()))) {
        const XmlDocument::ParseError& error = document.parseError();
        throw ownFailure(
            error.pastLimit ? FailureText::RequestPastParserLimit
                            : FailureText::RequestNotWellFormed,
            {error.message, QString::number(error.line), QString::number(error.column)});
    }
    // Set only after a successful parse: on a throw the caller's value is untouched.
    if (version != nullptr) {
        *version = SoapEnvelope::versionOf(document.rootNamespace());
    }
    return document.xmlUtf8();
}

} // namespace RequestBody
