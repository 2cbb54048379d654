// One JSON object's member by name, without JsonCpp's pointer-pair spelling
// (`find(key, key + 5)`), whose hand-counted end is easy to get wrong.
#pragma once

#include <string_view>

#include <json/value.h>

namespace Gantry {

// The member `key` of `object` as stored (null members included); null when
// absent, or when `object` is not an object (JsonCpp's own find throws on an
// array or a scalar).
inline const Json::Value* FindJsonMember(const Json::Value& object, std::string_view key) {
    return object.isObject() ? object.find(key.data(), key.data() + key.size()) : nullptr;
}

}  // namespace Gantry
