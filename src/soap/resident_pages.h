#pragma once

#include <QString>

// Faults in the pages of units [from, to) of a text's buffer in one call, before they are
// written: otherwise a large text takes a fault for every page as it is decoded (a 50 MB
// answer's first press took 89 ms, 61 with its pages faulted in a few megabytes ahead, 23 in
// reused pages). Advice only: where the system cannot (before Linux 5.14), the pages come as they
// are written. The text is unchanged.
void makeResident(QString& text, qsizetype from, qsizetype to);
