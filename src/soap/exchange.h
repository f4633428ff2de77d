#pragma once

#include "body_sink.h"
#include "exchange_types.h"
#include "failure.h"
#include "http_bounds.h"
#include "sign_in_question.h"
#include "tls_questions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class CertificateProbe;
struct CertificateDetails;
struct ExchangeRunning;
struct SignInRound;

// One HTTP exchange over libcurl's multi interface, driven by the event loop: curl's sockets on
// QSocketNotifiers, its timeouts on a single-shot QTimer, the idle bound on another. No polling,
// and no signal is emitted from inside libcurl: each is emitted once curl has returned, so a
// receiver may call cancel() (or delete the object later). Do not delete it from a slot
// connected to it; use deleteLater().
class Exchange : public QObject {
    Q_OBJECT

public:
    explicit Exchange(HttpBounds bounds = {}, QObject* parent = nullptr);
    ~Exchange() override; // a running exchange is ended quietly, with no signal

    // Starts the exchange; ends with exactly one of finished() and failed(). Never throws: a
    // request refused before sending (a URL or header that cannot go out, libcurl missing) is
    // refused as refuse() does. Starting while an exchange runs cancels it first.
    void start(ExchangeRequest request);
    // An exchange that sends nothing: it fails with `failure`, notSent set, from the event loop,
    // and runs until then (cancel() ends it as any other). The one way a request is refused.
    void refuse(Failure failure);
    // Ends a running exchange at once with failed(Cancelled); nothing when none runs.
    void cancel();
    bool isRunning() const;

    const HttpBounds& bounds() const { return m_bounds; }

    // Whether finished() carries the body (the default). A receiver that takes each piece from
    // dataReceived() may do without it: then each piece is let go once signalled, and only a
    // few of them are ever held.
    void setKeepsBody(bool keeps) { m_keepsBody = keeps; }
    bool keepsBody() const { return m_keepsBody && m_sink == nullptr; }
    // Where the body of later exchanges goes as it comes, read in libcurl's buffer: each head
    // before headReceived(), each piece as it arrives; the body is then neither kept nor told of
    // by dataReceived(). Null: none. The sink outlives the exchanges it is given for.
    void setBodySink(BodySink* sink) { m_sink = sink; }
    // The Content-Length of the present response, 0 when it announced none (or one beyond the
    // size bound); known from headReceived() on.
    qint64 announcedBodyBytes() const;

Q_SIGNALS:
    // The head of a response has arrived. After a redirect or an interim 100 a new head comes:
    // the body starts again from empty.
    void headReceived(int status, const QByteArray& statusLine, const QByteArray& contentType);
    // The body bytes that came since the last signal (since the head, for the first).
    void dataReceived(QByteArrayView chunk);
    // The body bytes of the present response so far and the request bytes sent: at most about
    // every 100 ms while bytes move, and once more at the end.
    void progress(qint64 bytesReceived, qint64 bytesSent);
    void finished(const ExchangeResponse& response);
    void failed(const Failure& failure);
    // A 401 or 407 asks for credentials that none given before answers (or those given were
    // refused). A receiver fills answer, and may open a modal window meanwhile; the same request
    // then goes again with exactly that scheme. Left empty: the exchange ends with that response.
    void authenticationRequired(const SignInQuestion& question, std::optional<Credentials>* answer);
    // A handshake the user may let through, asked only while a receiver is connected and the
    // bounds hold a trust. The receiver changes that trust and answers TryAgain, or leaves
    // *answer as Cancel: the exchange then fails as it would have. Nothing of the exchange
    // changes while a question is out; cancel() meanwhile ends it.
    void certificateUntrusted(const CertificateQuestion& question, TrustAnswer* answer);
    void clientCertificateRequired(const ClientCertificateQuestion& question, TrustAnswer* answer);

private:
    // exchange_trust.cpp: a refused handshake goes to the user; true when a question is out
    // (or its probe runs), and the exchange goes on from there.
    bool askAboutTls(const Failure& failure);
    void askAboutCertificate(const QList<CertificateDetails>& chain);
    void askLater(std::function<void(TrustAnswer*)> ask);
    void afterTlsAnswer(quint64 serial, TrustAnswer answer);
    void endTls();
    // A redirect to another place, followed with a handle of its own; true when it was.
    bool followElsewhere();

    void fail(Failure failure);
    void finish(int curlResult);
    void socketAction(qintptr socket, int events);
    void afterAction(int stillRunning);
    void checkIdle();
    void end();
    void run(const ExchangeRequest& request);
    // Sign-in (exchange_sign_in.cpp): the request kept for a repeat, with what the store holds
    // for Basic; and after a 401 or 407, the question and the repeat. True: the response was
    // taken care of.
    void prepareSignIn(ExchangeRequest& request);
    bool signInAgain(ExchangeResponse& response);

    HttpBounds m_bounds;
    bool m_keepsBody = true;
    BodySink* m_sink = nullptr;
    // libcurl's timeouts and the idle bound; here rather than in ExchangeRunning, which may end
    // while one of them is firing.
    QTimer m_curlTimer;
    QTimer m_idleTimer;
    // A request refused before sending, failed once the event loop turns; stopped with the
    // exchange.
    QTimer m_refusalTimer;
    std::unique_ptr<ExchangeRunning> m_running;
    std::optional<Failure> m_refusal;
    std::unique_ptr<SignInRound> m_signIn;
    bool m_asking = false; // a sign-in question is out
    // Counts starts: a receiver of a signal may have ended this exchange and started another.
    quint64 m_serial = 0;
    // Kept for a try again once the user has answered a question about TLS.
    ExchangeRequest m_request;
    std::optional<Failure> m_tlsFailure; // while a question about TLS is out
    QString m_tlsUrl;                    // where that handshake failed
    CertificateProbe* m_probe = nullptr; // deleted later: it may be the sender being handled
    int m_redirectsElsewhere = 0;        // followed by the exchange itself since start()
};
