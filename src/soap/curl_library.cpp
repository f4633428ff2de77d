/*
 * Opens libcurl on the first call, fills a table of its functions and hands that same table to
 * later callers. load() opens the library, resolves the names and initialises libcurl, in that
 * order; a step that fails leaves functions empty and error set, which curlLibrary() turns into a
 * thrown Failure. restartCurlTimer() stands apart: libcurl calls it to move its wanted timeout
 * onto a QTimer.
 */
#include "curl_library.h"

#include "failure.h"

#include <QLibrary>
#include <QTimer>

#include <limits>
#include <mutex>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct Loaded {
    std::optional<CurlLibrary> functions;
    QString error;
};

template <typename Function> bool resolve(QLibrary& library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // libcurl.so.4: libcurl's ABI number, the same since 2006. The library stays loaded until
    // the process ends, whatever becomes of this object.
    static QLibrary library(u"curl"_s, 4);
    if (!library.load()) {
        loaded.error = library.errorString();
        return loaded;
    }
    CurlLibrary f{};
    // The chain stops at the first name the library lacks, so errorString() below is about that
    // name and global_init is not called through a null pointer.
    const bool all = resolve(library, "curl_global_init", f.global_init) &&
                     resolve(library, "curl_easy_init", f.easy_init) &&
                     resolve(library, "curl_easy_cleanup", f.easy_cleanup) &&
                     resolve(library, "curl_easy_setopt", f.easy_setopt) &&
                     resolve(library, "curl_easy_getinfo", f.easy_getinfo) &&
                     resolve(library, "curl_easy_strerror", f.easy_strerror) &&
                     resolve(library, "curl_easy_pause", f.easy_pause) &&
                     resolve(library, "curl_multi_init", f.multi_init) &&
                     resolve(library, "curl_multi_cleanup", f.multi_cleanup) &&
                     resolve(library, "curl_multi_add_handle", f.multi_add_handle) &&
                     resolve(library, "curl_multi_remove_handle", f.multi_remove_handle) &&
                     resolve(library, "curl_multi_setopt", f.multi_setopt) &&
                     resolve(library, "curl_multi_socket_action", f.multi_socket_action) &&
                     resolve(library, "curl_multi_perform", f.multi_perform) &&
                     resolve(library, "curl_multi_poll", f.multi_poll) &&
                     resolve(library, "curl_multi_info_read", f.multi_info_read) &&
                     resolve(library, "curl_multi_strerror", f.multi_strerror) &&
                     resolve(library, "curl_slist_append", f.slist_append) &&
                     resolve(library, "curl_slist_free_all", f.slist_free_all);
    if (!all) {
        loaded.error = library.errorString();
        return loaded;
    }
    if (const CURLcode result = f.global_init(CURL_GLOBAL_DEFAULT); result != CURLE_OK) {
        loaded.error = QString::fromUtf8(f.easy_strerror(result));
        return loaded;
    }
    loaded.functions = f;
    return loaded;
}

} // namespace

const CurlLibrary& curlLibrary()
{
    static std::once_flag once;
    static Loaded loaded;
    // A failed load is remembered too: later calls throw with the same error and do not try again.
    // Threads that arrive during the first load wait for it.
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.functions) {
        throw ownFailure(FailureText::CurlNotLoaded, {loaded.error});
    }
    return *loaded.functions;
}

int restartCurlTimer(CURLM*, long timeoutMs, void* timer)
{
    auto* qtimer = static_cast<QTimer*>(timer);
    if (timeoutMs < 0) {
        qtimer->stop();
    } else {
        // start() on a running timer restarts it, so the newest timeout replaces the one before. A
        // long may be wider than an int: 3000000000 ms is cut to 2147483647 rather than turning
        // negative.
        qtimer->start(int(qMin<long>(timeoutMs, std::numeric_limits<int>::max())));
    }
    // Zero tells libcurl that the timer was set; -1 would report an error.
    return 0;
}
