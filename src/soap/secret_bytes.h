#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <vector>

// Key material or a passphrase: its memory is cleared when it is dropped. Moved, never copied,
// so that no copy outlives the clearing.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(QByteArrayView bytes);
    // The bytes and a NUL after them, for C functions that take a string.
    static SecretBytes nulTerminated(QByteArrayView bytes);
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    const char* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.empty(); }
    QByteArrayView view() const { return {m_bytes.data(), qsizetype(m_bytes.size())}; }
    void clear();

private:
    std::vector<char> m_bytes;
};
