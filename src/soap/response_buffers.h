#pragma once

#include <QString>
#include <QTimer>
#include <QtGlobal>

// The memory of large response texts, kept between the presses of one window. The buffer of a
// text no longer shown is kept for the next large response to be decoded into: its pages are
// resident already; freed instead, it would be carved up by small blocks before the next text
// is allocated, and every press would add a text's size to the heap. Once the window has been
// idle for a while the spare goes and the freed heap goes back to the system; a press soon
// after reuses the pages instead.
//
// Lives on the thread of the event loop, where the responses are read.
class ResponseBuffers {
public:
    ResponseBuffers();
    ResponseBuffers(const ResponseBuffers&) = delete;
    ResponseBuffers& operator=(const ResponseBuffers&) = delete;

    // Keeps text's buffer as the spare, emptied, when nothing else shares it (the box's undo, a
    // copy somebody holds) and it is at least spareTextMinimum code units.
    void offer(QString text);
    // The spare, emptied, when it holds units code units and is not much larger; else a null
    // text. Either way the spare is no longer kept: one that does not fit goes back to the heap
    // before the caller allocates its own.
    QString take(qsizetype units);
    // Lets the spare go, for a text that will not be decoded into it.
    void drop();
    // Whether a spare is kept now.
    bool holdsSpare() const;

    // After a response of responseBytes: only a large one schedules the idle release (or puts
    // it off again).
    void releaseWhenIdle(qint64 responseBytes);
    bool isReleaseScheduled() const { return m_idleRelease.isActive(); }

    static constexpr qsizetype spareTextMinimum = qsizetype(4) << 20;
    // Long enough to cover a user changing a value and pressing again: a press after the
    // release takes its text from fresh pages, about three times as slow at 50 MB (95 against
    // 30 ms in the real window).
    static constexpr int releaseDelayMs = 10000;

private:
    QString m_spare; // empty, its capacity the point
    QTimer m_idleRelease;
};
