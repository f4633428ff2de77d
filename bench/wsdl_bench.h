#pragma once

#include <QByteArray>

// Reading a large WSDL and writing one sample, beside a plain libxml2 parse of the same bytes.
void registerWsdlBenchmarks();
// A description of count operations as .NET and Java services write them, about 1 kB each.
QByteArray wsdlOfOperations(int count);
// libxml2's streaming reader over every node of bytes, nothing kept: the floor of any reading.
void streamingParse(const QByteArray& bytes);
