/*
 * Builds a mailto link with percent-encoded subject and body and passes it to the URL handler the
 * platform installed.
 */
#include "engine/platform/os/MailComposer.h"

namespace Gantry {

namespace {
OpenUrlHandler g_openUrl = nullptr;

// '&' and '=' are encoded too: left bare they would end the subject or body
// field of the mailto link early.
bool KeptAsIs(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '*' || c == '_';
}
}  // namespace

std::string UrlEncodeForMail(const char* text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        // Unsigned, so that bytes from 128 up give an index of 8 to 15 in the shift below; a
        // negative char would index before the table. The UTF-8 bytes C3 A9 become "%C3%A9".
        unsigned char c = static_cast<unsigned char>(*p);
        if (KeptAsIs(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string BuildMailtoUrl(const char* address, const char* subject, const char* body) {
    return std::string("mailto:") + (address ? address : "") + "?subject=" + UrlEncodeForMail(subject) +
           "&body=" + UrlEncodeForMail(body);
}

OpenUrlHandler SetOpenUrlHandler(OpenUrlHandler handler) {
    OpenUrlHandler previous = g_openUrl;
    g_openUrl = handler;
    return previous;
}

bool OpenMailComposer(const char* address, const char* subject, const char* body) {
    if (!g_openUrl) return false;
    // The link is a temporary that lives until the handler returns, so a handler that needs it
    // longer must copy it.
    return g_openUrl(BuildMailtoUrl(address, subject, body).c_str());
}

}  // namespace Gantry
