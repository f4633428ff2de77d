#include "soap_fault.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// The text of the element just started. One that runs past the end of what is read (a fault
// string longer than the head) still shows its start, as written: the reader reports no text
// it has not seen the end of.
QString elementText(QXmlStreamReader& reader, QStringView head)
{
    constexpr qsizetype shownStart = 200;
    const qint64 start = reader.characterOffset();
    QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
    if (text.isEmpty() && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        const QStringView rest = head.mid(qsizetype(start), shownStart);
        text = rest.left(rest.indexOf(u'<')).toString(); // the whole rest when there is no tag
    }
    return text;
}

// Whether text holds word: its first unit found by Qt's vectorised search, the rest compared
// there. Qt's search for a whole word took a tenth of a millisecond over the 64 KiB head.
bool holds(QStringView text, QStringView word)
{
    for (qsizetype at = text.indexOf(word.front()); at >= 0 && at + word.size() <= text.size();
         at = text.indexOf(word.front(), at + 1)) {
        if (text.sliced(at, word.size()) == word) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<SoapFault> soapFault(QStringView response)
{
    // An answer is seldom a fault: where the word is nowhere (nor an entity that could spell
    // it), there is nothing to parse, and a large answer's press does not wait for a parse.
    const QStringView head = response.left(qsizetype(64) * 1024);
    if (!holds(head, u"Fault") && !holds(head, u"<!ENTITY")) {
        return std::nullopt;
    }
    QXmlStreamReader reader(head.toString());
    int faultDepth = -1;
    int depth = 0;
    SoapFault fault;
    bool found = false;
    // SOAP 1.2's Code/Value, Code/Subcode/Value and Reason/Text, as they are met.
    QString value;
    QString subcode;
    bool inCode = false;
    bool inSubcode = false;
    bool inReason = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = reader.name();
            if (faultDepth < 0 && name == u"Fault") {
                faultDepth = depth;
                found = true;
            } else if (faultDepth > 0 && depth == faultDepth + 1) {
                // SOAP 1.1's faultcode and faultstring are unqualified children of the Fault.
                if (name == u"faultcode" || name == u"faultstring") {
                    QString& into = name == u"faultcode" ? fault.code : fault.string;
                    into = elementText(reader, head);
                    --depth;
                }
                inCode = name == u"Code";
                inReason = name == u"Reason";
            } else if (inCode && depth == faultDepth + 2) {
                inSubcode = name == u"Subcode";
                if (name == u"Value") {
                    value = elementText(reader, head);
                    --depth;
                }
            } else if (inSubcode && depth == faultDepth + 3 && name == u"Value") {
                subcode = elementText(reader, head);
                --depth;
            } else if (inReason && depth == faultDepth + 2 && name == u"Text" &&
                       fault.string.isEmpty()) {
                fault.string = elementText(reader, head);
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == faultDepth) {
                break;
            }
            if (depth == faultDepth + 2) {
                inSubcode = false;
            } else if (depth == faultDepth + 1) {
                inCode = false;
                inReason = false;
            }
            --depth;
        }
    }
    if (!found) {
        return std::nullopt;
    }
    if (!value.isEmpty()) {
        fault.code = subcode.isEmpty() ? value : value + u'/' + subcode;
    }
    return fault;
}
