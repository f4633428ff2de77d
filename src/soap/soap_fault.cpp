#include "soap_fault.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

std::optional<SoapFault> soapFault(QStringView response)
{
    // An answer is seldom a fault: where the word is nowhere (nor an entity that could spell
    // it), there is nothing to parse, and a large answer's press does not wait for a parse.
    const QStringView head = response.left(qsizetype(64) * 1024);
    if (!head.contains(u"Fault") && !head.contains(u"<!ENTITY")) {
        return std::nullopt;
    }
    QXmlStreamReader reader(head.toString());
    int faultDepth = -1;
    int depth = 0;
    SoapFault fault;
    bool found = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (faultDepth < 0 && reader.name() == u"Fault") {
                faultDepth = depth;
                found = true;
            } else if (faultDepth > 0 && depth == faultDepth + 1) {
                // faultcode and faultstring are unqualified children of the Fault.
                const QString name = reader.name().toString();
                if (name == u"faultcode"_s || name == u"faultstring"_s) {
                    QString& into = name == u"faultcode"_s ? fault.code : fault.string;
                    into = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                    --depth;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == faultDepth) {
                break;
            }
            --depth;
        }
    }
    if (!found) {
        return std::nullopt;
    }
    return fault;
}
