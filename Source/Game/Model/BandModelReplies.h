// Reading script replies in the game model: attribute readers, debug
// printing of whole replies and role names as the scripts spell them.
#pragma once

#include <cstdint>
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

// Whole replies are player data: printed in debug builds only.
inline void LogReply([[maybe_unused]] int32_t mask, [[maybe_unused]] const char* title,
                     [[maybe_unused]] const ScriptReply& reply) {
#ifndef NDEBUG
    if ((mask & BandModel::DebugMask()) == 0) return;
    Gantry::DebugPrint("%s\n%s\n", title, reply.text ? reply.text : "");
#endif
}

// The scripts call the writing role "writing".
inline std::string RoleName(uint32_t role) {
    std::string name = MusicianRoleFlags::NameOf(role);
    return name == "write" ? std::string("writing") : name;
}

}  // namespace BandModelReplies

}  // namespace Tunemoor
