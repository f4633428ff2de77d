#pragma once

#include <QByteArrayView>
#include <QList>

// Widens the ASCII at the start of bytes into UTF-16 at out: how many bytes it took, the few
// that line out up and then whole blocks of 32, stopping before the first block that holds a
// byte past ASCII or is cut off by the end; 0 when the first block is. Written past the processor's
// caches: a response's text is far larger than they are, and is read again only where it is
// shown or searched. What is written is the same as Qt's UTF-8 and Latin-1 decoders write for
// those bytes.
qsizetype widenAscii(QByteArrayView bytes, char16_t* out);

// The ways of widening, each taking the same bytes; the tests try every one the processor has.
enum class Widening { None, Sse2, Avx2 };
QList<Widening> availableWidenings();
qsizetype widenAsciiWith(Widening widening, QByteArrayView bytes, char16_t* out);
