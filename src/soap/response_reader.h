#pragma once

#include "field_search.h"
#include "response_decoder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What a press makes of a response while it arrives: each piece of the body is decoded and
// searched for the fields as it comes, while its bytes are at hand, so that after the last
// byte only the ends are left. text() and result() are then what decodeResponse and
// Extraction::resultOf give for the whole body.
class ResponseReader {
public:
    // buffers, when given, lend each body's text the buffer of an earlier one.
    explicit ResponseReader(const QString& fields, ResponseBuffers* buffers = nullptr);
    ~ResponseReader();
    ResponseReader(const ResponseReader&) = delete;
    ResponseReader& operator=(const ResponseReader&) = delete;

    // A response head: the body starts again from empty (after a redirect or an interim 100).
    // expectedBytes is its Content-Length, 0 when not known.
    void startBody(const QByteArray& contentType, qint64 expectedBytes = 0);
    void feed(QByteArrayView bytes);

    // After the last piece: the response as text, once.
    QString takeText();
    // After takeText(): the result taken from it.
    QString result();

private:
    QString m_fields;
    ResponseBuffers* m_buffers;
    QStringList m_tags; // the fields, empty when there are none
    std::optional<ResponseDecoder> m_decoder;
    std::unique_ptr<ElementScan> m_scan;
    QString m_text;
    bool m_taken = false;
};
