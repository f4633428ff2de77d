#include "allocator_tuning.h"

#include <QTimer>

#include <malloc.h>
#include <mutex>
#include <utility>

namespace {

std::mutex spareMutex;
QString spare; // guarded by spareMutex; empty, its capacity the point

// Started by a large response or a spare; at its end the spare goes, then the freed heap.
void startIdleRelease()
{
    // One timer for the program: a later large response puts the release off again.
    static QTimer* const timer = [] {
        auto* single = new QTimer;
        single->setSingleShot(true);
        single->setInterval(freedMemoryReleaseDelayMs);
        QObject::connect(single, &QTimer::timeout, [] {
            dropSpareText();
            malloc_trim(0);
        });
        return single;
    }();
    timer->start();
}

} // namespace

void tuneAllocatorForLargeResponses()
{
    // glibc maps every block above its mmap threshold (32 MiB at most) afresh and unmaps it when
    // freed, so each press of a large response faults in and zeroes every page of its body and
    // of its decoded text again, and the cost per byte doubles above that size. Taken from the
    // heap instead, and the heap's top kept up to the largest response allowed, a press reuses
    // the pages of the one before; the first press pays as before.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    // A response is decoded on a thread of its own: a thread's own arena would take a text
    // larger than its 64 MiB heaps from a fresh mapping every time, whatever the settings
    // above, and keep small blocks apart from the spare's heap. One arena for all the threads:
    // the program's few threads seldom allocate at the same moment.
    mallopt(M_ARENA_MAX, 1);
}

void releaseFreedMemoryWhenIdle(qint64 responseBytes)
{
    // Below this, what is kept is too little to matter.
    constexpr qint64 largeResponse = qint64(8) * 1024 * 1024;
    if (responseBytes >= largeResponse) {
        startIdleRelease();
    }
}

void offerSpareText(QString text)
{
    // Shared, its characters are still read elsewhere; written over, they would change there.
    if (!text.isDetached() || text.capacity() < spareTextMinimum) {
        return;
    }
    text.resize(0); // keeps the buffer
    QString previous;
    {
        const std::lock_guard lock(spareMutex);
        previous = std::exchange(spare, std::move(text));
    }
    startIdleRelease();
}

QString takeSpareText(qsizetype units)
{
    QString taken;
    {
        const std::lock_guard lock(spareMutex);
        taken = std::exchange(spare, QString());
    }
    // Much larger, most of it would stay unused while the text is shown.
    if (taken.capacity() < units || taken.capacity() - units > units / 8) {
        return {};
    }
    return taken;
}

void dropSpareText()
{
    QString dropped;
    const std::lock_guard lock(spareMutex);
    dropped = std::exchange(spare, QString());
}

bool hasSpareText()
{
    const std::lock_guard lock(spareMutex);
    return spare.capacity() > 0;
}
