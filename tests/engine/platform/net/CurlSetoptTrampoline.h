// A curl_easy_setopt stand-in for tests. The variadic entry point is C, as
// libcurl's own is: it reads the option's value by the option's kind and hands
// it, typed, to a handler written in C++ (whose va_start on an enum parameter
// would be undefined there).
#pragma once

#include <curl/curl.h>

#ifdef __cplusplus
extern "C" {
#endif

// What the option's kind says its value is.
enum SetoptValueKind {
    kSetoptLong,
    kSetoptPointer,
    kSetoptList,  // a struct curl_slist*: the object-pointer options that take a list
    kSetoptWriteFunction,
    kSetoptOffset,
};

struct SetoptValue {
    enum SetoptValueKind kind;
    long number;
    void* pointer;
    struct curl_slist* list;
    curl_write_callback writeFunction;
    curl_off_t offset;
};

typedef CURLcode (*SetoptHandler)(CURL* handle, CURLoption option, const struct SetoptValue* value);

// The handler every later call of SetoptTrampoline goes to.
void SetSetoptHandler(SetoptHandler handler);

// Has the signature of curl_easy_setopt. A function option other than the
// write function is refused as unknown, its value unread.
CURLcode SetoptTrampoline(CURL* handle, CURLoption option, ...);

#ifdef __cplusplus
}
#endif
