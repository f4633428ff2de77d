#pragma once

#include <QStringList>

// Keys in a one-line box holding 256 MiB beside the same keys with a short text.
void registerLineBoxBenchmarks();
int lineBoxChild(const QStringList& args);
