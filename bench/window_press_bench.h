#pragma once

#include <QtGlobal>

// Warm presses through the real main window on an X server (Xvfb, started for the run), beside
// curl's own time for the same answer from the same service, measured by turns in one child.
void registerWindowPressBenchmarks();
// The child: `count` presses of a response of `characters`, each followed by one curl fetch;
// prints each pair of times in milliseconds.
int windowPressChild(qsizetype characters, int count);
