/*
 * Reads the variadic value of a curl option by the option's numeric range, stores it typed in a
 * SetoptValue and hands that to the installed handler, whose result becomes the call's own. The
 * handler is a single static pointer, so one is in force at a time.
 */
#include "CurlSetoptTrampoline.h"

#include <stdarg.h>
#include <string.h>

static SetoptHandler handler_;

/* The list options share the object pointers' numbers: known by name. */
static int IsListOption(CURLoption option) {
    switch (option) {
        case CURLOPT_HTTPHEADER:
        case CURLOPT_QUOTE:
        case CURLOPT_POSTQUOTE:
        case CURLOPT_TELNETOPTIONS:
        case CURLOPT_PREQUOTE:
        case CURLOPT_HTTP200ALIASES:
        case CURLOPT_MAIL_RCPT:
        case CURLOPT_RESOLVE:
        case CURLOPT_PROXYHEADER:
        case CURLOPT_CONNECT_TO:
            return 1;
        default:
            return 0;
    }
}

/* Takes NULL too, after which readable options are refused as unknown. */
void SetSetoptHandler(SetoptHandler handler) {
    handler_ = handler;
}

CURLcode SetoptTrampoline(CURL* handle, CURLoption option, ...) {
    struct SetoptValue value;
    memset(&value, 0, sizeof(value));
    va_list args;
    va_start(args, option);
    /* The ranges are tested from the lowest up, so each test leans on those before it:
       CURLOPT_HTTPHEADER, for one, must be caught as a list before the pointer branch takes it. */
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        value.kind = kSetoptLong;
        value.number = va_arg(args, long);
    } else if (IsListOption(option)) {
        value.kind = kSetoptList;
        value.list = va_arg(args, struct curl_slist*);
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT || option >= CURLOPTTYPE_BLOB) {
        value.kind = kSetoptPointer;
        value.pointer = va_arg(args, void*);
    } else if (option < CURLOPTTYPE_OFF_T) {
        if (option != CURLOPT_WRITEFUNCTION) {
            /* Ends the argument list on this path too. */
            va_end(args);
            return CURLE_UNKNOWN_OPTION;
        }
        value.kind = kSetoptWriteFunction;
        value.writeFunction = va_arg(args, curl_write_callback);
    } else {
        value.kind = kSetoptOffset;
        value.offset = va_arg(args, curl_off_t);
    }
    va_end(args);
    return handler_ != NULL ? handler_(handle, option, &value) : CURLE_UNKNOWN_OPTION;
}
