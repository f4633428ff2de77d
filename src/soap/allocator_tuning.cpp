#include "allocator_tuning.h"

#include <QTimer>

#include <malloc.h>

void tuneAllocatorForLargeResponses()
{
    // glibc maps every block above its mmap threshold (32 MiB at most) afresh and unmaps it when
    // freed, so each press of a large response faults in and zeroes every page of its body and
    // of its decoded text again, and the cost per byte doubles above that size. Taken from the
    // heap instead, and the heap's top kept up to the largest response allowed, a press reuses
    // the pages of the one before; the first press pays as before.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

void releaseFreedMemoryWhenIdle(qint64 responseBytes)
{
    // Below this, what is kept is too little to matter.
    constexpr qint64 largeResponse = qint64(8) * 1024 * 1024;
    if (responseBytes < largeResponse) {
        return;
    }
    // One timer for the program: a later large response puts the release off again.
    static QTimer* const timer = [] {
        auto* single = new QTimer;
        single->setSingleShot(true);
        single->setInterval(freedMemoryReleaseDelayMs);
        QObject::connect(single, &QTimer::timeout, [] { malloc_trim(0); });
        return single;
    }();
    timer->start();
}
