#include "request_path.h"

#include "main_window_fields.h"

#include <soap/exchange.h>
#include <soap/failure.h>
#include <soap/xml_request_devi.h>

using namespace Qt::StringLiterals;

namespace RequestPath {

namespace {

const QString placeholderWord = u"string"_s;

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
    // One occurrence per step of a counter that runs over the template's length. Each
    // replacement moves it on by 7, its own step of 1 and the 6 letters of the word it replaced,
    // as though the scan had passed over that word; yet it counts the template's length as it
    // was, so a template packed closer than one "string" in 7 characters keeps its last ones.
    // A replacement never makes a new "string", so each search can start where the last
    // replacement ended.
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

Press::Press(MainWindowFields& fields, MessageBox messageBox, HttpBounds bounds,
             ResponseBuffers* buffers, QObject* parent)
    : QObject(parent), m_fields(fields), m_messageBox(std::move(messageBox)),
      m_bounds(std::move(bounds)), m_buffers(buffers)
{
}

Press::~Press() = default;

bool Press::start()
{
    bool dispatched = false;
    if (const std::optional<Failure> failure =
            failureOf([this, &dispatched] { dispatched = prepareAndDispatch(); })) {
        m_devi.reset();
        m_outcome.exchanged = false;
        m_outcome.failure = failure;
        // Nothing more can be shown when even this fails; the boxes keep what they hold.
        (void)failureOf([this, &failure] { m_fields.setTxtResult(errorText(*failure)); });
        endBeforeExchange();
        return false;
    }
    if (!dispatched) {
        endBeforeExchange();
    }
    return dispatched;
}

void Press::endBeforeExchange()
{
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT finished(m_outcome); }, Qt::QueuedConnection);
}

bool Press::prepareAndDispatch()
{
    const QStringList values = parameterValues(m_fields.txtCriterios());

    // The box is read once: each read of an edited box copies the whole text.
    const QString typed = m_fields.txtXmlSoap();
    if (!structureIsCorrect(typed)) {
        m_fields.setTxtResult(structureMessage);
        m_outcome.result = structureMessage;
        return false;
    }

    QString request = m_fields.chkString() ? numberPlaceholders(typed) : typed;
    request = substituteValues(std::move(request), values);
    // Set once, numbered and filled, so that one undo brings the template back.
    if (request != typed) {
        m_fields.setTxtXmlSoap(request);
    }

    const QString url = m_fields.txtUrl();
    const QString soapAction = m_fields.txtSoapAction();
    if (url.isEmpty() || soapAction.isEmpty() || request.isEmpty()) {
        m_messageBox(requiredMessage);
        return false;
    }

    m_devi = std::make_unique<XMLRequestDevi>(
        [this](const QString& response) { m_fields.setTxtWsResponse(response); }, m_bounds,
        m_buffers);
    const Exchange& exchange = m_devi->exchange();
    connect(&exchange, &Exchange::headReceived, this,
            [this](int status, const QByteArray& statusLine, const QByteArray& contentType) {
                m_outcome.status = status;
                m_outcome.statusLine = statusLine;
                m_outcome.bodyBytes = 0;
                Q_EMIT headReceived(status, statusLine, contentType);
            });
    connect(&exchange, &Exchange::progress, this, [this](qint64 received, qint64 sent) {
        m_outcome.bodyBytes = received;
        Q_EMIT progress(received, sent);
    });
    connect(m_devi.get(), &XMLRequestDevi::finished, this, &Press::onResult);
    connect(m_devi.get(), &XMLRequestDevi::authenticationRequired, this,
            &Press::authenticationRequired);
    connect(m_devi.get(), &XMLRequestDevi::certificateUntrusted, this,
            &Press::certificateUntrusted);
    connect(m_devi.get(), &XMLRequestDevi::clientCertificateRequired, this,
            &Press::clientCertificateRequired);
    m_outcome.exchanged = true;
    m_clock.start();
    m_devi->PostWebservice(m_fields.txtCampos(), url, soapAction, std::move(request));
    return true;
}

void Press::onResult(const QString& result)
{
    m_outcome.elapsed = std::chrono::milliseconds(m_clock.elapsed());
    m_outcome.failure = m_devi->failure();
    m_outcome.responseShown = m_devi->responseShown();
    m_outcome.soapVersion = m_devi->soapVersion();
    m_outcome.fault = m_devi->fault();
    // The exchange object is done; it goes once its signal has returned.
    m_devi.release()->deleteLater();
    endWith(result);
}

void Press::endWith(const QString& result)
{
    m_outcome.result = result;
    if (const std::optional<Failure> failure =
            failureOf([this, &result] { m_fields.setTxtResult(result); })) {
        (void)failureOf([this, &failure] { m_fields.setTxtResult(errorText(*failure)); });
    }
    Q_EMIT finished(m_outcome);
}

void Press::cancel()
{
    if (m_devi) {
        m_devi->cancel();
    }
}

} // namespace RequestPath
