/*
 * Holds the platform-independent part of HTTP requests and responses: filling and draining body
 * bytes, copying a request, calling back, and encoding URL text. Both ReadBody methods go through
 * TakeFront, so the two kinds of body drain alike. NotifyComplete does no transfer; it hands the
 * callback whatever GetResponse returns at that moment.
 */
#include "engine/platform/net/Http.h"

#include <algorithm>
#include <cstring>

namespace Gantry {
namespace {

// Returns how many bytes it took, at most n. A null destination copies nothing, yet remove still
// drops them: a body of 10 with n = 4 keeps its last 6.
size_t TakeFront(std::vector<uint8_t>& body, void* destination, size_t n, bool remove) {
    size_t count = std::min(n, body.size());
    if (count > 0 && destination != nullptr) std::memcpy(destination, body.data(), count);
    if (remove) body.erase(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

}  // namespace

void HttpResponse::AppendBody(const void* bytes, size_t length) {
    if (length == 0) return;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    body.insert(body.end(), p, p + length);
}

size_t HttpResponse::ReadBody(void* destination, size_t n, bool remove) {
    return TakeFront(body, destination, n, remove);
}

bool HttpResponse::ReadBodyAsString(AsciiString& out) {
    if (body.empty()) return false;
    // A text: it ends at the first zero byte, and the whole body is used up.
    const char* text = reinterpret_cast<const char*>(body.data());
    // The body has no terminator of its own, so its size bounds the search.
    out.Assign(text, strnlen(text, body.size()));
    body.clear();
    return true;
}

HttpRequest::HttpRequest() = default;

HttpRequest::HttpRequest(const std::string& url, int32_t method) : m_url(url), m_method(method) {}

// Members are listed by hand, so a new one must be added here or copies get its default.
HttpRequest::HttpRequest(const HttpRequest& other)
    : m_url(other.m_url),
      m_method(other.m_method),
      m_headers(other.m_headers),
      m_body(other.m_body),
      m_callback(other.m_callback),
      m_timeout(other.m_timeout),
      m_maxBodySize(other.m_maxBodySize),
      m_discardBody(other.m_discardBody) {}

HttpRequest::~HttpRequest() = default;

void HttpRequest::NotifyComplete() {
    m_callback.Invoke(this, GetResponse());
}

void HttpRequest::AppendBody(const void* bytes, size_t length) {
    if (length == 0) return;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    m_body.insert(m_body.end(), p, p + length);
}

size_t HttpRequest::ReadBody(void* destination, size_t n, bool remove) {
    return TakeFront(m_body, destination, n, remove);
}

void UrlEncode(const char* text, AsciiString& out, bool encodeAll, bool spaceAsPlus) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        // Unsigned, so that bytes from 0x80 up index kHex within 0 to 15: 0xE9 becomes %E9.
        unsigned char c = static_cast<unsigned char>(*p);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '*' || c == '_' || (!encodeAll && (c == '&' || c == '='));
        if (plain) {
            encoded += static_cast<char>(c);
        } else if (c == ' ' && spaceAsPlus) {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    // out changes only after text is fully read; null text encodes as empty.
    out.Assign(encoded.data(), encoded.size());
}

}  // namespace Gantry
