/*
 * Compares names with ASCII case folded, and reads numbers and style declarations out of
 * NUL-terminated text. The number readers build on ReadNumber, which learns from
 * ParseLeadingDouble where a number ends and moves the pointer only on success, so a caller can
 * try another form at the same place. ForEachDeclaration passes each accepted name and value to a
 * callback.
 */
#include "engine/render/vector/SvgText.h"

#include "engine/render/vector/SvgPathTokenizer.h"

#include <algorithm>
#include <cmath>

namespace Gantry::SvgText {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool StartsWithNoCase(const char* text, std::string_view prefix) {
    // The test for NUL keeps the scan inside a text shorter than the prefix.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (text[i] == '\0' || Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

bool ReadNumber(const char*& p, float* value) {
    const char* end = p;
    const double v = ParseLeadingDouble(p, &end);
    // An unmoved end means no number. "nan" does parse, but clamp would let it through, so it is
    // refused here.
    if (end == p || std::isnan(v)) return false;
    *value = static_cast<float>(std::clamp(v, double(-kMaxMagnitude), double(kMaxMagnitude)));
    p = end;
    return true;
}

bool ReadNumberOrPercent(const char*& p, float* value) {
    if (!ReadNumber(p, value)) return false;
    // q only looks ahead: without a "%" the blanks after the number stay unread. "50 %" gives 0.5.
    const char* q = SkipSpace(p);
    if (*q == '%') {
        *value /= 100.0f;
        p = q + 1;
    }
    return true;
}

bool ReadAttributeNumber(const char* text, float* value) {
    if (text == nullptr) return false;
    return ReadNumber(text, value);
}

}  // namespace Gantry::SvgText

namespace Gantry::SvgText {

void ForEachDeclaration(const char* text, const std::function<void(std::string_view, const char*)>& visit) {
    if (text == nullptr) return;
    const char* p = text;
    while (*p != '\0') {
        const char* end = p;
        while (*end != '\0' && *end != ';') ++end;
        const char* q = SkipSpace(p);
        const char* nameStart = q;
        while (q < end && ((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || (*q >= '0' && *q <= '9') ||
                           *q == '_' || *q == '-'))
            ++q;
        const size_t nameLength = static_cast<size_t>(q - nameStart);
        while (q < end && IsSpace(*q)) ++q;
        // An empty name passes, but "a.b:c" does not, as the name scan stops at the dot.
        if (q < end && *q == ':' && nameLength < 32) {
            ++q;
            while (q < end && IsSpace(*q)) ++q;
            const size_t valueLength = static_cast<size_t>(end - q);
            if (valueLength < 256) {
                char name[32];
                char value[256];
                std::copy(nameStart, nameStart + nameLength, name);
                std::copy(q, end, value);
                value[valueLength] = '\0';
                // Both arguments point into this block's buffers, so visit must copy whatever it
                // keeps.
                visit(std::string_view(name, nameLength), value);
            }
        }
        p = *end == ';' ? end + 1 : end;
    }
}

}  // namespace Gantry::SvgText
