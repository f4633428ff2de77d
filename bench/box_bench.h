#pragma once

#include <QStringList>

// The box's benchmarks, and what their child processes measure.
void registerBoxBenchmarks();
int boxChild(const QStringList& args);
