#pragma once

// Process start to the greeting painted, and to the main window painted, each beside a bare Qt
// program doing the same.
void registerStartUpBenchmarks();
