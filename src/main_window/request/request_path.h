#pragma once

#include "placeholder.h"

#include <soap/credentials.h>
#include <soap/failure.h>
#include <soap/http_bounds.h>
#include <soap/sign_in_question.h>
#include <soap/soap_fault.h>
#include <soap/soap_version.h>
#include <soap/tls_questions.h>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ResponseBuffers;
class XMLRequestDevi;

using namespace Qt::StringLiterals;

class MainWindowFields;

// What happens when "Get It!!" is pressed, from the window's texts to the Result box.
namespace RequestPath {

inline const QString structureMessage =
    u"the XML Structure is not Correct. please verify your XML structura data."_s;
inline const QString requiredMessage =
    u"Error: Please, review the values of: URL, Soap Action, XML"_s;

// The Input Values divided at every ","; items are not trimmed, empty items count, an empty
// text gives no values.
QStringList parameterValues(const QString& inputValues);

// "<?xml" within the first six characters, "<soap:Envelope" and "<soap:Body>" somewhere.
bool structureIsCorrect(const QString& request);

// Replaces the word "string", first occurrence first, by "@Parametro1", "@Parametro2", ...
QString numberPlaceholders(const QString& request);

// The longest filled request, in characters: the same 256 Mi as the bound on a response.
inline constexpr qsizetype maxRequestLength = qsizetype(256) * 1024 * 1024;

// Fills value k into every "@Parametro<k>" that no further digit follows, for k = 1, 2, ...,
// with the result of doing so one value after the other (a value may make or break the
// placeholders of later values). Throws a RequestTooLarge Failure, before building it, when
// the text would pass maxLength. When work is given, the code units read and written are added.
QString substituteValues(QString request, const QStringList& values,
                         qsizetype maxLength = maxRequestLength, qint64* work = nullptr);

// How a press ended, for whoever tells the user how the exchange went.
struct PressOutcome {
    bool exchanged = false; // an exchange was started; false: the press ended before it
    QString result;         // the text written to the Result box
    // The exchange's failure, if it failed; failure->notSent: nothing went out.
    std::optional<Failure> failure;
    bool responseShown = false;           // the XML response box was written
    std::optional<SoapFault> fault;       // the Fault of the response shown, if it is one
    int status = 0;                       // the last response head's status, 0 when none came
    QByteArray statusLine;                // that head's status line, trimmed
    qint64 bodyBytes = 0;                 // the bytes of that response's body
    std::chrono::milliseconds elapsed{0}; // from the dispatch to the end
    SoapVersion soapVersion = SoapVersion::None; // of the envelope sent; None: none was
};

// The whole press: reads and writes the fields, shows input errors through messageBox. No
// exception leaves it: a failure of any kind ends the press with its error text in the Result
// box. One object per press.
class Press : public QObject {
    Q_OBJECT

public:
    using MessageBox = std::function<void(const QString&)>;

    // buffers, when given, are the window's: they outlive the press.
    Press(MainWindowFields& fields, MessageBox messageBox, HttpBounds bounds = {},
          ResponseBuffers* buffers = nullptr, QObject* parent = nullptr);
    ~Press() override; // a running exchange is ended quietly

    // Runs the steps up to the dispatch. True: the exchange runs on. False: the press ended
    // before it. Either way finished() follows, from the event loop, never from within start().
    bool start();
    // Ends a running exchange: the Result box gets the cancellation's error text, finished()
    // comes at once.
    void cancel();

Q_SIGNALS:
    // The exchange's signals (see Exchange), passed on while it runs.
    void headReceived(int status, const QByteArray& statusLine, const QByteArray& contentType);
    void progress(qint64 bytesReceived, qint64 bytesSent);
    void authenticationRequired(const SignInQuestion& question, std::optional<Credentials>* answer);
    void finished(const RequestPath::PressOutcome& outcome);
    // The exchange's questions about TLS, passed on: the window that pressed answers.
    void certificateUntrusted(const CertificateQuestion& question, TrustAnswer* answer);
    void clientCertificateRequired(const ClientCertificateQuestion& question, TrustAnswer* answer);

private:
    bool prepareAndDispatch();
    void onResult(const QString& result);
    void endWith(const QString& result);
    // The press ended before its exchange: finished() once the event loop turns.
    void endBeforeExchange();

    MainWindowFields& m_fields;
    MessageBox m_messageBox;
    HttpBounds m_bounds;
    ResponseBuffers* m_buffers;
    std::unique_ptr<XMLRequestDevi> m_devi;
    PressOutcome m_outcome;
    QElapsedTimer m_clock;
};

} // namespace RequestPath