#pragma once

// Called once at the start of the program, before the first exchange: lets the allocator keep
// the pages of large responses for the next one.
void tuneAllocatorForLargeResponses();
