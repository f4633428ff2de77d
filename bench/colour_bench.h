#pragma once

#include <QStringList>

// The text view coloured beside itself plain, and finding in it beside the standard searcher.
void registerColourBenchmarks();
int colourChild(const QStringList& args);
