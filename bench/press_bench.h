#pragma once

#include <QStringList>

// The press of "Get It!!" and the extraction: their benchmarks, the child processes that measure
// a fresh program, and the service process that answers them.
void registerExtractionBenchmarks();
void registerPressBenchmarks();
int pressChild(const QStringList& args);
// This program started with --service CHARACTERS: builds the sample response, serves it on
// 127.0.0.1, prints the address and the response's size in bytes, and ends when its standard
// input closes.
int serviceProcess(qsizetype characters);
