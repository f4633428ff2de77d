#pragma once

// Servers that misbehave, and the press each case makes: served on 127.0.0.1 by a server the
// case starts; the Result box, the XML response box and a following good exchange are looked
// at. The cases are split by topic over the hostile-server suites.
#include "support/raw_server.h"

#include <soap/http_bounds.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

class PlainFields;

namespace Hostile {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

extern const QString& request;
extern const QString filledRequest;
extern const QByteArray& answer;
extern const QByteArray fault;

constexpr qint64 mebibyte = 1024 * 1024;

// A script that writes bytes and closes the connection.
RawServer::Script replyWith(QByteArray bytes);

struct HostileCase {
    const char* name;
    RawServer::Script script; // none: nothing listens on the port
    QString fields;
    HttpBounds bounds;
    // What the Result box shows: exactly `result`, or text starting with `result` when
    // `resultIsPrefix`, and holding `says`.
    QString result;
    bool resultIsPrefix;
    QString says;
    // The XML response box afterwards: null means it keeps its earlier text.
    QString shown;
    int requests;
    // What the user typed, where a case types something else: the Input Values, the template,
    // the SOAP action, a tail for the URL; and the XML Request box afterwards (null: the
    // template filled with 42).
    QString criterios = u"42"_s;
    QString xmlSoap = request;
    QString soapAction = u"urn:test/GetValue"_s;
    QString urlTail = QString();
    QString kept = QString();
    // Whether the script reads the request itself (a server that reads slowly, or not at all).
    RawServer::Reading reading = RawServer::Reading::Request;
};

HttpBounds shortBounds();
HttpBounds idleBound(std::chrono::milliseconds idle);

// Presses "Get It!!" against the case's server and compares what the boxes show.
void pressCase(const HostileCase& c);

// The press goes on as usual after a failure: a good exchange right after it gives its result,
// and input reaches the program again.
void checkAnswersAgain(PlainFields& fields);

// The cases of one suite as rows of its table, by name.
void addRows(const QList<HostileCase>& cases);

} // namespace Hostile
