#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// Takes the body of an exchange's response as it comes, in place of the exchange keeping it.
// The exchange calls it on the event loop's thread from within libcurl's callbacks: each head,
// then the pieces of its body, each read in libcurl's own receive buffer, while it is in the
// processor's cache. So a sink must not touch the exchange, nor throw but std::bad_alloc.
class BodySink {
public:
    virtual ~BodySink() = default;

    // A response head: its body starts from empty (after a redirect or an interim 100 a new
    // one comes). expectedBytes is its Content-Length, 0 when not known.
    virtual void startBody(const QByteArray& contentType, qint64 expectedBytes) = 0;
    // A piece, to be copied from: the view is good during the call only.
    virtual void feed(QByteArrayView bytes) = 0;
};
