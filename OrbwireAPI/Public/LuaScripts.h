// The client's script tables by script id, and the run of the static data's
// client scripts: each script fills the table it finds as the global `meta`,
// and store items naming the script reach it through their `__data`.
#pragma once

#include <map>
#include <string>

#include "OrbwireAPI/Public/LuaReference.h"
#include "OrbwireAPI/Public/RefCounted.h"

namespace Orbwire {

class Value;

class LuaScriptRegistry {
public:
    explicit LuaScriptRegistry(LuaVM* vm) : vm_(vm) {}
    LuaScriptRegistry(const LuaScriptRegistry&) = delete;
    LuaScriptRegistry& operator=(const LuaScriptRegistry&) = delete;

    // The table kept under the id, made empty on first request and kept for
    // the registry's life. No reference added; null when the host is closed.
    LuaReference* GetScriptTable(const std::string& scriptId);
    // Null when no table was made for the id.
    LuaReference* FindScriptTable(const std::string& scriptId) const;
    size_t GetCount() const { return tables_.size(); }

    // The "Scripts" file: for each member that is an object with a string
    // "scriptClientCode", the code runs with `meta` set to the member's
    // table. Tables are reused when the file runs again. Returns how many
    // scripts ran without error.
    int32_t RunClientScripts(const Value& scripts);

private:
    LuaVM* vm_;
    std::map<std::string, RefPtr<LuaReference>> tables_;
};

}  // namespace Orbwire
