#pragma once

#include <QByteArray>
#include <QString>

#include <unicode/ucnv.h>

// text in the named charset, as ICU writes it; empty when ICU cannot write it there and read
// it back as it was.
inline QByteArray encodedByIcu(const char* name, const QString& text)
{
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &error);
    if (U_FAILURE(error)) {
        return {};
    }
    QByteArray bytes(text.size() * 16 + 64, Qt::Uninitialized);
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const int32_t length = ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()), source,
                                           int32_t(text.size()), &error);
    bytes.resize(U_SUCCESS(error) ? length : 0);
    QString back(bytes.size() + 16, Qt::Uninitialized);
    ucnv_resetToUnicode(converter);
    const int32_t backLength =
        ucnv_toUChars(converter, reinterpret_cast<UChar*>(back.data()), int32_t(back.size()),
                      bytes.constData(), int32_t(bytes.size()), &error);
    ucnv_close(converter);
    back.truncate(U_SUCCESS(error) ? backLength : 0);
    return back == text ? bytes : QByteArray();
}
