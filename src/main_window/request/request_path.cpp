#include "request_path.h"

#include "main_window_fields.h"

#include <soap/failure.h>
#include <soap/xml_request_devi.h>

#include <QScopeGuard>

#include <exception>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace RequestPath {

namespace {

const QString placeholderWord = u"string"_s;
const QString placeholderToken = u"@Parametro"_s;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Characters that a placeholder may end in or be made of after its "@": one of them just before
// a placeholder could join it to what comes before once it is filled.
bool mayJoinPlaceholder(QChar c)
{
    return isDigit(c) || QStringView(placeholderToken).contains(c);
}

[[noreturn]] void refuseTooLarge(qint64 length, qsizetype maxLength)
{
    throw Failure{FailureCode::RequestTooLarge,
                  u"The filled XML Request would be larger than %1 MiB: at least %2 characters"_s
                      .arg(QString::number(maxLength / (1024 * 1024)), QString::number(length))};
}

// A placeholder of the template that a value fills: [at, end) holds "@Parametro<number>".
struct Occurrence {
    qsizetype at;
    qsizetype end;
    qsizetype number;
};

// Whether a value holds "@Parametro", or ends in the start of it, so that once filled in it
// could make a placeholder of its own or with what follows. (An "@" elsewhere, as in an e-mail
// address, cannot.)
bool mayMakePlaceholder(const QString& value)
{
    if (value.contains(placeholderToken)) {
        return true;
    }
    for (qsizetype length = 1; length < placeholderToken.size(); ++length) {
        if (value.endsWith(QStringView(placeholderToken).first(length))) {
            return true;
        }
    }
    return false;
}

// The template's placeholders that values fill, in order, when filling them one value after
// the other gives the same as filling them all at once: no value makes a placeholder, and no
// filled placeholder touches another placeholder or the end of a would-be one, so none changes
// another's number. Otherwise nullopt.
std::optional<std::vector<Occurrence>> directOccurrences(const QString& request,
                                                         const QStringList& values, qint64& work)
{
    for (const QString& value : values) {
        work += value.size();
        if (mayMakePlaceholder(value)) {
            return std::nullopt;
        }
    }
    std::vector<Occurrence> occurrences;
    const qsizetype size = request.size();
    qsizetype from = 0;
    for (qsizetype at = request.indexOf(placeholderToken); at >= 0;
         at = request.indexOf(placeholderToken, from)) {
        qsizetype end = at + placeholderToken.size();
        while (end < size && isDigit(request[end])) {
            ++end;
        }
        work += end - from;
        from = end;
        const qsizetype digits = end - at - placeholderToken.size();
        if (digits == 0 || request[at + placeholderToken.size()] == u'0' || digits > 9) {
            continue; // no number, a leading zero, or beyond any value's number
        }
        const qsizetype number =
            QStringView(request).sliced(at + placeholderToken.size(), digits).toLongLong();
        if (number > values.size()) {
            continue;
        }
        if (at > 0 && mayJoinPlaceholder(request[at - 1])) {
            return std::nullopt;
        }
        occurrences.push_back({at, end, number});
    }
    return occurrences;
}

QString fillDirectly(const QString& request, const QStringList& values,
                     const std::vector<Occurrence>& occurrences, qsizetype maxLength, qint64& work)
{
    qint64 length = request.size();
    for (const Occurrence& o : occurrences) {
        length += values[o.number - 1].size() - (o.end - o.at);
    }
    if (length > maxLength) {
        refuseTooLarge(length, maxLength);
    }
    QString filled;
    filled.reserve(qsizetype(length));
    qsizetype copied = 0;
    for (const Occurrence& o : occurrences) {
        filled.append(QStringView(request).sliced(copied, o.at - copied));
        filled.append(values[o.number - 1]);
        copied = o.end;
    }
    filled.append(QStringView(request).sliced(copied));
    work += length;
    return filled;
}

// One value after the other, each over the whole text: what the direct way cannot take (a value
// that holds a placeholder, placeholders that meet). Each step is measured before it is built.
QString fillStepByStep(QString request, const QStringList& values, qsizetype maxLength,
                       qint64& work)
{
    std::vector<qsizetype> found;
    for (qsizetype k = 0; k < values.size(); ++k) {
        const QString token = placeholderToken + QString::number(k + 1);
        found.clear();
        for (qsizetype at = request.indexOf(token); at >= 0; at = request.indexOf(token, at + 1)) {
            const qsizetype end = at + token.size();
            if (end >= request.size() || !isDigit(request[end])) {
                found.push_back(at);
            }
        }
        work += request.size();
        if (found.empty()) {
            continue;
        }
        const qint64 length =
            request.size() + qint64(found.size()) * (values[k].size() - token.size());
        if (length > maxLength) {
            refuseTooLarge(length, maxLength);
        }
        QString filled;
        filled.reserve(qsizetype(length));
        qsizetype copied = 0;
        for (const qsizetype at : found) {
            filled.append(QStringView(request).sliced(copied, at - copied));
            filled.append(values[k]);
            copied = at + token.size();
        }
        filled.append(QStringView(request).sliced(copied));
        work += length;
        request = std::move(filled);
    }
    return request;
}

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

QString substituteValues(QString request, const QStringList& values, qsizetype maxLength,
                         qint64* work)
{
    qint64 counted = 0;
    QString filled;
    if (values.isEmpty()) {
        filled = std::move(request);
    } else if (const auto occurrences = directOccurrences(request, values, counted)) {
        filled = occurrences->empty()
                     ? std::move(request)
                     : fillDirectly(request, values, *occurrences, maxLength, counted);
    } else {
        filled = fillStepByStep(std::move(request), values, maxLength, counted);
    }
    if (filled.size() > maxLength) {
        refuseTooLarge(filled.size(), maxLength);
    }
    if (work != nullptr) {
        *work += counted;
    }
    return filled;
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
