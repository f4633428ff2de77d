/*
 * Reads a response body with one ResponseReader, first in place on the caller's thread and, once
 * the body is large, on a thread that takes tasks from a queue. Small pieces gather in m_batch, go
 * through handOver() and queue() into m_tasks, and work() gives them to run() in the order queued;
 * emptied buffers come back through m_free. Once the thread runs, m_reader is its own until
 * finish() has returned.
 */
#include "background_reader.h"

#include <QThread>

#include <system_error>
#include <utility>

namespace {

// The cores this process may run on, not those of the machine.
bool coresToSpare()
{
    constexpr int coresForThread = 3;
    return QThread::idealThreadCount() >= coresForThread;
}

} // namespace

BackgroundReader::BackgroundReader(const QString& fields, Threading threading,
                                   ResponseBuffers* buffers)
    : m_reader(fields, buffers), m_mayThread(threading == Threading::Always || coresToSpare())
{
}

BackgroundReader::~BackgroundReader()
{
    if (m_thread.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
}

void BackgroundReader::record(std::optional<Failure> failure)
{
    if (failure) {
        const std::lock_guard lock(m_mutex);
        m_failure = std::move(failure);
    }
}

bool BackgroundReader::failed()
{
    const std::lock_guard lock(m_mutex);
    return m_failure.has_value();
}

void BackgroundReader::run(const Task& task)
{
    record(failureOf([&] {
        if (task.head) {
            m_reader.startBody(task.contentType, task.expectedBytes);
        } else {
            m_reader.feed(task.bytes);
        }
    }));
}

void BackgroundReader::startBody(const QByteArray& contentType, qint64 expectedBytes)
{
    m_bodyBytes = 0;
    Task head{true, contentType, expectedBytes, {}};
    if (!m_thread.joinable()) {
        if (!failed()) {
            run(head);
        }
        if (m_mayThread && expectedBytes >= largeBody) {
            startThread();
        }
        return;
    }
    // What is left of the previous body must be queued before this head, or the reader would take
    // it for part of the new body.
    handOver();
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(head));
    }
    m_changed.notify_all();
}

void BackgroundReader::feed(QByteArrayView bytes)
{
    m_bodyBytes += bytes.size();
    // Earlier pieces were read in place, so the reader is used by one thread at a time. With no
    // length announced and pieces of 16 KiB, the 64th brings the count to 1 MiB, starts the thread
    // and is itself batched.
    if (m_mayThread && !m_thread.joinable() && m_bodyBytes >= largeBody) {
        startThread();
    }
    if (!m_thread.joinable()) {
        if (!failed()) {
            record(failureOf([&] { m_reader.feed(bytes); }));
        }
        return;
    }
    // The pieces go over in batches: a thread woken for every few kilobytes would cost more
    // than it saves.
    if (m_batch.isNull()) {
        m_batch = freeBuffer();
    }
    m_batch.append(bytes.data(), bytes.size());
    if (m_batch.size() >= batchBytes) {
        handOver();
    }
}

// Call it once takesWhole() has agreed: the piece goes straight to the queue, which nothing
// empties without the thread.
QByteArray BackgroundReader::feedWhole(QByteArray piece)
{
    m_bodyBytes += piece.size();
    handOver(); // what came before it goes first
    queue(std::move(piece));
    return freeBuffer();
}

QByteArray BackgroundReader::freeBuffer()
{
    // The thread only puts buffers back; they are dropped here, on the event loop's thread,
    // where no view of a piece is still being read.
    constexpr size_t keptBuffers = 8;
    const std::lock_guard lock(m_mutex);
    while (m_free.size() > keptBuffers) {
        m_free.pop_back();
    }
    if (m_free.empty()) {
        return {};
    }
    QByteArray buffer = std::move(m_free.back());
    m_free.pop_back();
    buffer.resize(0);
    return buffer;
}

void BackgroundReader::handOver()
{
    if (!m_batch.isEmpty()) {
        queue(std::exchange(m_batch, QByteArray()));
    }
}

void BackgroundReader::queue(QByteArray bytes)
{
    {
        std::unique_lock lock(m_mutex);
        // The limit is checked before the piece is added, so one piece may pass it: with a byte
        // less than 4 MiB queued, another 256 KiB still goes in. The piece being read counts too.
        m_changed.wait(lock, [this] { return m_queuedBytes < mostQueued; });
        m_queuedBytes += bytes.size();
        m_tasks.push_back(Task{false, {}, 0, std::move(bytes)});
    }
    m_changed.notify_all();
}

std::optional<Failure> BackgroundReader::finish()
{
    handOver();
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough: the last task has left it while it is still being read, which
    // m_busy tells.
    m_changed.wait(lock, [this] { return m_tasks.empty() && !m_busy; });
    return m_failure;
}

void BackgroundReader::startThread()
{
    try {
        m_thread = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // No thread to be had: the body is read as it comes, as a small one is.
        m_mayThread = false;
    }
}

void BackgroundReader::work()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
        if (m_stop) {
            return;
        }
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_busy = true;
        // After a failure, tasks are still taken and their bytes discounted, though not read, so
        // that queue() and finish() do not wait for ever.
        const bool skipped = m_failure.has_value();
        // The task runs without the lock: more can be queued meanwhile, and record() locks the
        // same mutex itself.
        lock.unlock();
        if (!skipped) {
            run(task);
        }
        lock.lock();
        m_busy = false;
        m_queuedBytes -= task.bytes.size();
        if (!task.head) {
            m_free.push_back(std::move(task.bytes));
        }
        lock.unlock();
        m_changed.notify_all();
        lock.lock();
    }
}
