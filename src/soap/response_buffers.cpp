#include "response_buffers.h"

#include <malloc.h>
#include <utility>

ResponseBuffers::ResponseBuffers()
{
    m_idleRelease.setSingleShot(true);
    m_idleRelease.setInterval(releaseDelayMs);
    QObject::connect(&m_idleRelease, &QTimer::timeout, [this] {
        drop();
        malloc_trim(0);
    });
}

void ResponseBuffers::releaseWhenIdle(qint64 responseBytes)
{
    // Below this, what is kept is too little to matter.
    constexpr qint64 largeResponse = qint64(8) * 1024 * 1024;
    if (responseBytes >= largeResponse) {
        m_idleRelease.start();
    }
}

void ResponseBuffers::offer(QString text)
{
    // Shared, its characters are still read elsewhere; written over, they would change there.
    if (!text.isDetached() || text.capacity() < spareTextMinimum) {
        return;
    }
    text.resize(0); // keeps the buffer
    m_spare = std::move(text);
    m_idleRelease.start();
}

QString ResponseBuffers::take(qsizetype units)
{
    QString taken = std::exchange(m_spare, QString());
    // Much larger, most of it would stay unused while the text is shown.
    if (taken.capacity() < units || taken.capacity() - units > units / 8) {
        return {};
    }
    return taken;
}

void ResponseBuffers::drop()
{
    m_spare = QString();
}

bool ResponseBuffers::holdsSpare() const
{
    return m_spare.capacity() > 0;
}
