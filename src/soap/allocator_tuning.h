#pragma once

#include <QString>
#include <QtGlobal>

// Called once at the start of the program, before the first exchange: lets the allocator keep
// the pages of large responses for the next one.
void tuneAllocatorForLargeResponses();

// After a response of responseBytes: once the program has been idle for a while (no other
// response meanwhile), the spare text goes and the heap it no longer uses goes back to the
// system. A press soon after reuses the pages instead; only a large response schedules it.
void releaseFreedMemoryWhenIdle(qint64 responseBytes);

// How long the program waits before it gives the freed heap back. Long enough to cover a user
// changing a value and pressing again: a press after the release takes its text from fresh
// pages, about three times as slow at 50 MB (95 against 30 ms in the real window).
constexpr int freedMemoryReleaseDelayMs = 10000;

// The buffer of a large response text that is no longer shown, kept for the next large
// response to be decoded into. Its pages are resident already; freed instead, it would be
// carved up by small blocks before the next text is allocated, and every press would add a
// text's size to the heap. Kept only when nothing else shares it (the box's undo, a copy
// somebody holds) and it is at least spareTextMinimum code units; it goes with the idle
// release above. Any thread may take it; offer it from the thread of the event loop.
void offerSpareText(QString text);
// The spare, emptied, when it holds units code units and is not much larger; else a null text.
// Either way the spare is no longer kept: one that does not fit goes back to the heap before
// the caller allocates its own.
QString takeSpareText(qsizetype units);
// Lets the spare go, for a text that will not be decoded into it.
void dropSpareText();
// Whether a spare is kept now.
bool hasSpareText();

constexpr qsizetype spareTextMinimum = qsizetype(4) << 20;
