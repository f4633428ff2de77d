/*
 * Widens a range of a string's units to page bounds and asks Linux to populate it for writing;
 * elsewhere it does nothing.
 */
#include "resident_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

void makeResident(QString& text, qsizetype from, qsizetype to)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // A caller may ask for more than the buffer holds; memory past it is not the text's.
    to = qMin(to, text.capacity());
    if (from < 0 || to <= from) {
        return;
    }
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto units = reinterpret_cast<std::uintptr_t>(text.data());
    // madvise needs a page-aligned start: with 4096-byte pages, 0x5010 becomes 0x5000.
    const std::uintptr_t begin = (units + std::uintptr_t(from) * sizeof(QChar)) & ~(page - 1);
    const std::uintptr_t end = units + std::uintptr_t(to) * sizeof(QChar);
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(text);
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}
