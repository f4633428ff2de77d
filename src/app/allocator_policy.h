#pragma once

#include <malloc.h>

// The process's allocator policy, set once at the start, before the first exchange (the
// benchmarks set it as the program does). glibc maps every block above its mmap threshold
// afresh and unmaps it when freed, so each press of a large response would fault in and zero
// every page of its body and text again; taken from the heap instead, its top kept up to the
// largest response allowed, a press reuses the pages of the one before. One arena for all the
// threads: a thread's own arena (the WSDL reading's, say) would take a large block from a fresh
// mapping every time and keep small blocks apart from the spare's heap, and the program's few
// threads seldom allocate at the same moment.
inline void applyAllocatorPolicy()
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    mallopt(M_ARENA_MAX, 1);
}
