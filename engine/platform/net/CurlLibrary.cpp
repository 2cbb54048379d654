/*
 * Opens libcurl at run time, looks up each listed function by its symbol name and initialises
 * curl, once per process. Success or failure is remembered, so a failed attempt is not repeated.
 * The preloader makes the same call from its own thread, and a request that comes meanwhile waits
 * for that attempt.
 */
#include "engine/platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "engine/core/Warning.h"

namespace Gantry {

namespace {

constexpr const char* kCurlSoname = "libcurl.so.4";

// Fills `library` from the opened handle; false when a symbol is missing.
bool Resolve(void* handle, CurlLibrary* library) {
    // Goes on after a missing symbol, so that each one gets its warning.
    bool complete = true;
#define GANTRY_CURL_RESOLVE(ret, name, params, symbol)                                   \
    library->name = reinterpret_cast<ret(*) params>(dlsym(handle, symbol));              \
    if (library->name == nullptr) {                                                      \
        WarningPrint("Gantry: %s has no %s; HTTP requests fail\n", kCurlSoname, symbol); \
        complete = false;                                                                \
    }
    GANTRY_CURL_FUNCTIONS(GANTRY_CURL_RESOLVE)
#undef GANTRY_CURL_RESOLVE
    return complete;
}

const CurlLibrary* Open() {
    // Never closed: curl keeps global state (TLS back end, DNS cache) until exit.
    void* handle = dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        WarningPrint("Gantry: %s cannot be opened (%s); HTTP requests fail\n", kCurlSoname,
                     why != nullptr ? why : "no reason given");
        return nullptr;
    }
    // Static, because the returned pointer is used long after this function ends.
    static CurlLibrary library;
    if (!Resolve(handle, &library)) return nullptr;
    if (library.GlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        WarningPrint("Gantry: curl_global_init failed; HTTP requests fail\n");
        return nullptr;
    }
    return &library;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get() {
    static std::once_flag once;
    static const CurlLibrary* library = nullptr;
    // Callers arriving during the first call block here until it is done, then read the finished
    // pointer.
    std::call_once(once, [] { library = Open(); });
    return library;
}

CurlPreloader::CurlPreloader() : thread_([] { CurlLibrary::Get(); }) {}

CurlPreloader::~CurlPreloader() {
    // Waits for an opening still under way; destroying a joinable std::thread would terminate the
    // process.
    thread_.join();
}

}  // namespace Gantry
