#pragma once

#include <QtGlobal>

// Called once at the start of the program, before the first exchange: lets the allocator keep
// the pages of large responses for the next one.
void tuneAllocatorForLargeResponses();

// After a response of responseBytes: once the program has been idle for a while (no other
// response meanwhile), the heap it no longer uses goes back to the system. A press soon after
// reuses the pages instead; only a large response schedules it.
void releaseFreedMemoryWhenIdle(qint64 responseBytes);

// How long the program waits before it gives the freed heap back.
constexpr int freedMemoryReleaseDelayMs = 2000;
