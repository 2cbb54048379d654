// A value as JSON with object members sorted, so that two trees holding the
// same data compare equal whatever order their members were created in.
// With exactFloats, a float is written with every bit ("%a"), so two floats
// that print alike with six decimals still differ.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "OrbwireAPI/Public/Value.h"

namespace OrbwireTest {

inline std::string CanonicalJson(const Orbwire::Value& v, bool exactFloats = false) {
    Orbwire::Value& value = const_cast<Orbwire::Value&>(v);
    if (v.IsObject()) {
        std::vector<std::pair<std::string, std::string>> members;
        for (int32_t i = 0; i < v.GetMemberCount(); ++i)
            members.emplace_back(value.GetMemberName(i)->ToJson(),
                                 CanonicalJson(*value.GetMemberAt(i), exactFloats));
        std::sort(members.begin(), members.end());
        std::string out = "{";
        for (const auto& [k, m] : members) out += (out.size() > 1 ? "," : "") + k + ":" + m;
        return out + "}";
    }
    if (v.IsArray()) {
        std::string out = "[";
        for (int32_t i = 0; i < v.GetMemberCount(); ++i)
            out += (i > 0 ? "," : "") + CanonicalJson(*value.GetMemberAt(i), exactFloats);
        return out + "]";
    }
    if (exactFloats && v.IsFloat()) {
        char text[64];
        std::snprintf(text, sizeof text, "%a", static_cast<double>(v.AsFloat(0.0f)));
        return text;
    }
    return v.ToJson();
}

}  // namespace OrbwireTest
