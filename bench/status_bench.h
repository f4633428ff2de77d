#pragma once

// The press with the status label counting the bytes beside the same press without it.
void registerStatusBenchmarks();
