// A value as JSON with object members sorted, so that two trees holding the
// same data compare equal whatever order their members were created in.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "OrbwireAPI/Public/Value.h"

namespace OrbwireTest {

inline std::string CanonicalJson(const Orbwire::Value& v) {
    Orbwire::Value& value = const_cast<Orbwire::Value&>(v);
    if (v.IsObject()) {
        std::vector<std::pair<std::string, std::string>> members;
        for (int32_t i = 0; i < v.GetMemberCount(); ++i)
            members.emplace_back(value.GetMemberName(i)->ToJson(), CanonicalJson(*value.GetMemberAt(i)));
        std::sort(members.begin(), members.end());
        std::string out = "{";
        for (const auto& [k, m] : members) out += (out.size() > 1 ? "," : "") + k + ":" + m;
        return out + "}";
    }
    if (v.IsArray()) {
        std::string out = "[";
        for (int32_t i = 0; i < v.GetMemberCount(); ++i)
            out += (i > 0 ? "," : "") + CanonicalJson(*value.GetMemberAt(i));
        return out + "]";
    }
    return v.ToJson();
}

}  // namespace OrbwireTest
