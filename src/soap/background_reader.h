#pragma once

#include "body_sink.h"
#include "failure.h"
#include "response_reader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A ResponseReader that, once a body proves large, decodes and searches it on a thread of its
// own while the event loop's thread receives the next pieces: the press then takes about as
// long as the transfer, not the transfer and the reading one after the other. A small body is
// read at once, as it comes, at no cost of a thread. What comes out is exactly what the reader
// gives for the same pieces.
class BackgroundReader : public BodySink {
public:
    enum class Threading {
        // A thread only with a core to spare for it beside the event loop's thread and one
        // more (a service on the same machine, the display server): on fewer, it would take
        // its time from the transfer it waits for.
        WhenCoresSpare,
        Always, // whatever the cores
    };
    // buffers, when given, are taken from on the thread as on the event loop's: they guard
    // themselves.
    explicit BackgroundReader(const QString& fields,
                              Threading threading = Threading::WhenCoresSpare,
                              ResponseBuffers* buffers = nullptr);
    // Stops the thread; what is still queued is not read.
    ~BackgroundReader() override;
    BackgroundReader(const BackgroundReader&) = delete;
    BackgroundReader& operator=(const BackgroundReader&) = delete;

    // As ResponseReader's: a head, then the pieces of its body.
    void startBody(const QByteArray& contentType, qint64 expectedBytes) override;
    void feed(QByteArrayView bytes) override;
    // Without a thread every piece is read as it comes, while it is in the processor's cache.
    bool readsInPlace() const override { return !m_mayThread; }
    // Once the thread reads: a piece of a batch's size or more.
    bool takesWhole(qsizetype pieceBytes) const override
    {
        return m_thread.joinable() && pieceBytes >= batchBytes;
    }
    // A piece as feed() takes it, but the buffer is handed over instead of copied; what comes
    // back is freeBuffer().
    QByteArray feedWhole(QByteArray piece) override;
    // An emptied buffer of a piece read, for the next piece to be received into.
    QByteArray freeBuffer();

    // Waits until everything given has been read; the first failure of the reading, if any.
    // Then reader() holds the whole body.
    std::optional<Failure> finish();
    ResponseReader& reader() { return m_reader; }

    // A body of this many bytes (announced, or received so far) is read on the thread.
    static constexpr qint64 largeBody = qint64(1) << 20;
    // The event loop's thread waits while this much is queued and not read yet, so that a
    // reading slower than the network holds a few pieces, not the body.
    static constexpr qsizetype mostQueued = qsizetype(4) << 20;
    // The pieces go over to the thread this many bytes at a time (the last ones at finish()).
    static constexpr qsizetype batchBytes = qsizetype(256) << 10;

private:
    struct Task {
        bool head = false;
        QByteArray contentType; // a head
        qint64 expectedBytes = 0;
        QByteArray bytes; // a piece
    };

    void run(const Task& task);
    void record(std::optional<Failure> failure);
    bool failed();
    void startThread();
    void work();
    void handOver();
    void queue(QByteArray bytes);

    ResponseReader m_reader;
    bool m_mayThread; // decided once: a thread is not tried again for every piece
    qint64 m_bodyBytes = 0;
    QByteArray m_batch;               // pieces not handed over yet
    std::optional<Failure> m_failure; // on the thread: guarded by m_mutex

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Task> m_tasks;
    qsizetype m_queuedBytes = 0;
    bool m_busy = false; // the thread runs a task taken from the queue
    bool m_stop = false;
    std::vector<QByteArray> m_free; // read pieces' buffers, for the next pieces
};
