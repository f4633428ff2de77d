#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

// The fuzzers' inputs are parts one after the other: each part ends at a backslash followed by
// any character but a backslash ("\\" stands for one backslash); the last part takes the rest.
// The corpus files are written that way, so they stay readable.
inline QByteArray nextPart(FuzzedDataProvider& input)
{
    const std::string part = input.ConsumeRandomLengthString(input.remaining_bytes());
    return QByteArray(part.data(), qsizetype(part.size()));
}

inline QByteArray lastPart(FuzzedDataProvider& input)
{
    const std::string part = input.ConsumeRemainingBytesAsString();
    return QByteArray(part.data(), qsizetype(part.size()));
}

// A part as text: UTF-8, or raw UTF-16 code units (lone surrogates included) when the part
// begins with the bytes FF FE.
inline QString textOf(const QByteArray& bytes)
{
    if (bytes.startsWith("\xff\xfe")) {
        const QByteArray units = bytes.sliced(2);
        QString text(units.size() / 2, Qt::Uninitialized);
        std::memcpy(text.data(), units.constData(), size_t(text.size()) * 2);
        return text;
    }
    return QString::fromUtf8(bytes);
}

// Where a text of size units is cut into pieces, drawn from seed: the sizes of the pieces, small
// ones or large ones by turns, and the last piece takes the rest.
inline QList<qsizetype> pieceSizes(qsizetype size, size_t seed)
{
    QList<qsizetype> sizes;
    quint64 state = seed | 1;
    const qsizetype most = (seed & 1) != 0 ? 8 : qMax<qsizetype>(size / 3, 1) + 1;
    for (qsizetype at = 0; at < size;) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        sizes.append(1 + qsizetype(state % quint64(most)));
        at += sizes.back();
    }
    return sizes;
}

// A broken property: the input that shows it is kept by libFuzzer as a crash.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            qWarning("property broken: %s (%s:%d)", #condition, __FILE__, __LINE__);               \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
