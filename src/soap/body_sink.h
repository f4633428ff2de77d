#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// Takes the body of an exchange's response as it comes, in place of the exchange keeping it.
// The exchange calls it on the event loop's thread: each head, then the pieces of its body.
// Once libcurl has returned, unless the sink reads in place.
class BodySink {
public:
    virtual ~BodySink() = default;

    // A response head: its body starts from empty (after a redirect or an interim 100 a new
    // one comes). expectedBytes is its Content-Length, 0 when not known.
    virtual void startBody(const QByteArray& contentType, qint64 expectedBytes) = 0;
    // A piece, to be copied from: the view is good during the call only.
    virtual void feed(QByteArrayView bytes) = 0;
    // Whether the pieces may be fed straight from libcurl's receive buffer, from within its
    // callback: one copy of every byte fewer. Such a sink must not touch the exchange from
    // startBody() or feed(). Asked when an exchange starts.
    virtual bool readsInPlace() const { return false; }
    // Whether a piece of this many bytes is best handed over whole (feedWhole), buffer and all.
    virtual bool takesWhole(qsizetype pieceBytes) const = 0;
    // A piece handed over, exactly its bytes; in return an emptied buffer for the next pieces to
    // be received into (a null one when there is none to spare).
    virtual QByteArray feedWhole(QByteArray piece) = 0;
};
