// libcurl, opened by the HTTP client when it first needs it instead of by the
// loader at process start. curl brings some thirty libraries of its own (TLS,
// LDAP, Kerberos, SSH, IDN ...) whose mapping and relocation would otherwise
// come before the game's first frame, which sends no request.
#pragma once

#include <curl/curl.h>

#include <thread>

namespace Gantry {

// X(return type, name, parameter list, symbol)
#define GANTRY_CURL_FUNCTIONS(X)                                                                \
    X(CURLcode, GlobalInit, (long flags), "curl_global_init")                                   \
    X(CURL*, EasyInit, (void), "curl_easy_init")                                                \
    X(void, EasyCleanup, (CURL * handle), "curl_easy_cleanup")                                  \
    X(CURLcode, EasySetopt, (CURL * handle, CURLoption option, ...), "curl_easy_setopt")        \
    X(CURLcode, EasyGetinfo, (CURL * handle, CURLINFO info, ...), "curl_easy_getinfo")          \
    X(CURLM*, MultiInit, (void), "curl_multi_init")                                             \
    X(CURLMcode, MultiCleanup, (CURLM * multi), "curl_multi_cleanup")                           \
    X(CURLMcode, MultiAddHandle, (CURLM * multi, CURL * handle), "curl_multi_add_handle")       \
    X(CURLMcode, MultiRemoveHandle, (CURLM * multi, CURL * handle), "curl_multi_remove_handle") \
    X(CURLMcode, MultiPerform, (CURLM * multi, int* running), "curl_multi_perform")             \
    X(CURLMsg*, MultiInfoRead, (CURLM * multi, int* queued), "curl_multi_info_read")            \
    X(curl_slist*, SlistAppend, (curl_slist * list, const char* text), "curl_slist_append")     \
    X(void, SlistFreeAll, (curl_slist * list), "curl_slist_free_all")                           \
    X(CURLU*, Url, (void), "curl_url")                                                          \
    X(void, UrlCleanup, (CURLU * url), "curl_url_cleanup")                                      \
    X(CURLUcode, UrlSet, (CURLU * url, CURLUPart part, const char* text, unsigned int flags),   \
      "curl_url_set")                                                                           \
    X(CURLUcode, UrlGet, (const CURLU* url, CURLUPart part, char** text, unsigned int flags),   \
      "curl_url_get")                                                                           \
    X(void, Free, (void* text), "curl_free")

// The functions of libcurl the HTTP client calls.
struct CurlLibrary {
#define GANTRY_CURL_POINTER(ret, name, params, symbol) ret(*name) params = nullptr;
    GANTRY_CURL_FUNCTIONS(GANTRY_CURL_POINTER)
#undef GANTRY_CURL_POINTER

    // The library, opened and globally initialised on the first call (from
    // any thread); null when it cannot be opened, which is warned of once:
    // every request then fails as one that could not start.
    static const CurlLibrary* Get();
};

// Opens curl on a thread of its own while the caller goes on (the game, with
// its first frame up, starts itself), so that the first request finds it
// open instead of waiting for the loader. Joined when destroyed.
class CurlPreloader {
public:
    CurlPreloader();
    ~CurlPreloader();
    CurlPreloader(const CurlPreloader&) = delete;
    CurlPreloader& operator=(const CurlPreloader&) = delete;

private:
    std::thread thread_;
};

}  // namespace Gantry
