#include "request_path.h"

#include "main_window_fields.h"

#include <soap/failure.h>
#include <soap/xml_request_devi.h>

#include <QScopeGuard>

#include <exception>

using namespace Qt::StringLiterals;

namespace RequestPath {

namespace {

const QString placeholderWord = u"string"_s;

bool pressIsRunning = false;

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

namespace {

void press(MainWindowFields& fields, const std::function<void(const QString&)>& messageBox,
           const HttpBounds& bounds, Cancellation* cancel)
{
    const QStringList values = parameterValues(fields.txtCriterios());

    // The box is read once: each read of an edited box copies the whole text.
    const QString typed = fields.txtXmlSoap();
    if (!structureIsCorrect(typed)) {
        fields.setTxtResult(structureMessage);
        return;
    }

    QString request = fields.chkString() ? numberPlaceholders(typed) : typed;
    request = substituteValues(std::move(request), values);
    // Set once, numbered and filled, so that one undo brings the template back.
    if (request != typed) {
        fields.setTxtXmlSoap(request);
    }

    const QString url = fields.txtUrl();
    const QString soapAction = fields.txtSoapAction();
    if (url.isEmpty() || soapAction.isEmpty() || request.isEmpty()) {
        messageBox(requiredMessage);
        return;
    }

    XMLRequestDevi exchange(
        [&fields](const QString& response) { fields.setTxtWsResponse(response); }, bounds, cancel);
    fields.setTxtResult(
        exchange.PostWebservice(fields.txtCampos(), url, soapAction, std::move(request)));
}

void showFailure(MainWindowFields& fields, const Failure& failure)
{
    try {
        fields.setTxtResult(errorText(failure));
    } catch (...) {
        // Nothing more can be shown; the boxes keep what they hold.
    }
}

} // namespace

void cmdRequestClick(MainWindowFields& fields,
                     const std::function<void(const QString&)>& messageBox,
                     const HttpBounds& bounds, Cancellation* cancel)
{
    // A click that arrives during the exchange (the button's delayed click of an accessibility
    // press, say) would start a second exchange inside the first.
    if (pressIsRunning) {
        return;
    }
    pressIsRunning = true;
    const auto done = qScopeGuard([] { pressIsRunning = false; });
    try {
        press(fields, messageBox, bounds, cancel);
    } catch (const Failure& failure) {
        showFailure(fields, failure);
    } catch (const std::bad_alloc&) {
        showFailure(fields, Failure{FailureCode::OutOfMemory, u"Out of memory"_s});
    } catch (const std::exception& exception) {
        showFailure(fields,
                    Failure{FailureCode::Unexpected, QString::fromLocal8Bit(exception.what())});
    }
}

bool pressRunning()
{
    return pressIsRunning;
}

} // namespace RequestPath