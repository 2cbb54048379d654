// Reading script replies in the game model: attribute readers, debug
// printing of whole replies and role names as the scripts spell them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <pugixml.hpp>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/ScriptReply.h"
#include "engine/core/Debug.h"

namespace Tunemoor {

namespace BandModelReplies {

inline std::string Text(const pugi::xml_node& e, const char* name) {
    return e.attribute(name).as_string("");
}
inline int32_t Int(const pugi::xml_node& e, const char* name) {
    return std::atoi(e.attribute(name).as_string("0"));
}
inline double Float(const pugi::xml_node& e, const char* name) {
    return std::atof(e.attribute(name).as_string("0"));
}
// A number truncated toward zero and held to the 32-bit range (NaN gives 0):
// converting one outside it is undefined.
inline int32_t Whole(const pugi::xml_node& e, const char* name) {
    const double v = Float(e, name);
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Whole replies are player data: they go to the console only, never to the
// debug log file.
inline void LogReply(int32_t mask, const char* title, const ScriptReply& reply) {
    if ((mask & BandModel::DebugMask()) == 0) return;
    if (title != nullptr && *title != '\0') std::printf("%s\n", title);
    std::printf("%s\n", reply.text ? reply.text : "");
    std::fflush(stdout);
}

// The scripts call the writing role "writing".
inline std::string RoleName(uint32_t role) {
    std::string name = MusicianRoleFlags::NameOf(role);
    return name == "write" ? std::string("writing") : name;
}

}  // namespace BandModelReplies

}  // namespace Tunemoor
