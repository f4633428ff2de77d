#pragma once

#include <curl/curl.h>

// libcurl's functions, from the library loaded on the first exchange rather than at start:
// libcurl brings two dozen libraries (TLS, Kerberos, LDAP, SSH...) whose loading would
// otherwise delay the greeting.
struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_pause) easy_pause;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_setopt) multi_setopt;
    decltype(&curl_multi_socket_action) multi_socket_action;
    // The benchmarks' bare client, the baseline of the press.
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_strerror) multi_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

// Loads and initialises libcurl once. Throws a Failure when it cannot be loaded.
const CurlLibrary& curlLibrary();

// A multi handle's CURLMOPT_TIMERFUNCTION for a QTimer given as its CURLMOPT_TIMERDATA: curl asks
// to be called back after timeoutMs, or to forget the timeout (-1); 0 means as soon as the event
// loop turns, never from inside curl.
int restartCurlTimer(CURLM* multi, long timeoutMs, void* timer);
