#include "request_path.h"

#include "main_window_fields.h"

#include <soap/xml_request_devi.h>

using namespace Qt::StringLiterals;

namespace RequestPath {

namespace {

const QString placeholderWord = u"string"_s;
const QString placeholderToken = u"@Parametro"_s;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QStringList parameterValues(const QString& inputValues)
{
    if (inputValues.isEmpty()) {
        return {};
    }
    return inputValues.split(u',');
}

bool structureIsCorrect(const QString& request)
{
    const qsizetype declaration = request.indexOf(u"<?xml");
    return declaration >= 0 && declaration <= 5 && request.contains(u"<soap:Envelope") &&
           request.contains(u"<soap:Body>");
}

QString numberPlaceholders(const QString& request)
{
    // One occurrence per step of a counter that runs over the template's length and moves on
    // by 7 for each replacement. A replacement never makes a new "string", so each search can
    // start where the last replacement ended.
    const qsizetype length = request.size();
    QString result;
    qsizetype copied = 0;
    qint64 number = 1;
    for (qsizetype counter = 1; counter <= length; counter += 7) {
        const qsizetype at = request.indexOf(placeholderWord, copied);
        if (at < 0) {
            break;
        }
        result.append(QStringView(request).sliced(copied, at - copied));
        result.append(placeholderToken);
        result.append(QString::number(number++));
        copied = at + placeholderWord.size();
    }
    if (copied == 0) {
        return request;
    }
    result.append(QStringView(request).sliced(copied));
    return result;
}

QString substituteValues(QString request, const QStringList& values)
{
    for (qsizetype k = 0; k < values.size(); ++k) {
        const QString token = placeholderToken + QString::number(k + 1);
        qsizetype at = request.indexOf(token);
        if (at < 0) {
            continue;
        }
        QString filled;
        qsizetype copied = 0;
        while (at >= 0) {
            const qsizetype end = at + token.size();
            if (end < request.size() && isDigit(request[end])) {
                at = request.indexOf(token, end); // the start of a placeholder of a higher number
                continue;
            }
            filled.append(QStringView(request).sliced(copied, at - copied));
            filled.append(values[k]);
            copied = end;
            at = request.indexOf(token, end);
        }
        filled.append(QStringView(request).sliced(copied));
        request = std::move(filled);
    }
    return request;
}

void cmdRequestClick(MainWindowFields& fields,
                     const std::function<void(const QString&)>& messageBox,
                     const HttpBounds& bounds)
{
    const QStringList values = parameterValues(fields.txtCriterios());

    if (!structureIsCorrect(fields.txtXmlSoap())) {
        fields.setTxtResult(structureMessage);
        return;
    }

    if (fields.chkString()) {
        const QString numbered = numberPlaceholders(fields.txtXmlSoap());
        if (numbered != fields.txtXmlSoap()) {
            fields.setTxtXmlSoap(numbered);
        }
    }

    const QString filled = substituteValues(fields.txtXmlSoap(), values);
    if (filled != fields.txtXmlSoap()) {
        fields.setTxtXmlSoap(filled);
    }

    if (fields.txtUrl().isEmpty() || fields.txtSoapAction().isEmpty() ||
        fields.txtXmlSoap().isEmpty()) {
        messageBox(requiredMessage);
        return;
    }

    XMLRequestDevi request(
        [&fields](const QString& response) { fields.setTxtWsResponse(response); }, bounds);
    fields.setTxtResult(request.PostWebservice(fields.txtCampos(), fields.txtUrl(),
                                               fields.txtSoapAction(), fields.txtXmlSoap()));
}

} // namespace RequestPath
