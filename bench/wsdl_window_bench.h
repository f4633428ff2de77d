#pragma once

#include <QtGlobal>

// The Read WSDL window reading a description over HTTP on an X server (Xvfb, started for the
// run), to the server's paint of its list and first sample, beside libcurl's fetch of the same
// bytes and libxml2's streaming reader over them, measured by turns in one child.
void registerWsdlWindowBenchmarks();
// The child: `count` readings of a description of `operations` operations, each followed by the
// baseline's; prints each pair of times in milliseconds.
int wsdlWindowChild(int operations, int count);
// This program started with --wsdl-service OPERATIONS: serves that description on 127.0.0.1
// (and one of a single operation under /warm), prints its address and size in bytes, and ends
// when its standard input closes.
int wsdlServiceProcess(int operations);
