/*
 * Keeps one Lua table per script id and runs the script texts found in an object Value.
 * RunClientScripts walks the members, gets each script's table from GetScriptTable, which makes it
 * on first use, and lends it to the code as the global meta while that code runs.
 */
#include "OrbwireAPI/Public/LuaScripts.h"

#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

// The registry keeps the owning reference; the caller gets a bare pointer and must not release it.
LuaReference* LuaScriptRegistry::GetScriptTable(const std::string& scriptId) {
    auto it = tables_.find(scriptId);
    if (it != tables_.end()) return it->second.Get();
    if (vm_ == nullptr || !vm_->IsOpen()) return nullptr;
    RefPtr<LuaReference> table = RefPtr<LuaReference>::Adopt(vm_->NewScriptTable());
    LuaReference* raw = table.Get();
    tables_.emplace(scriptId, std::move(table));
    return raw;
}

LuaReference* LuaScriptRegistry::FindScriptTable(const std::string& scriptId) const {
    auto it = tables_.find(scriptId);
    return it != tables_.end() ? it->second.Get() : nullptr;
}

int32_t LuaScriptRegistry::RunClientScripts(const Value& scripts) {
    if (vm_ == nullptr || !vm_->IsOpen() || !scripts.IsObject()) return 0;
    int32_t succeeded = 0;
    const int32_t count = scripts.GetMemberCount();
    for (int32_t i = 0; i < count; ++i) {
        Value& all = const_cast<Value&>(scripts);
        Value* name = all.GetMemberName(i);
        Value* entry = all.GetMemberAt(i);
        if (name == nullptr || entry == nullptr || !name->IsString() || !entry->IsObject()) continue;
        const Value* code = entry->FindMember("scriptClientCode");
        if (code == nullptr || !code->IsString()) continue;
        LuaReference* table = GetScriptTable(name->AsString(""));
        if (table == nullptr) continue;
        LuaReference* globals = nullptr;
        vm_->GetGlobals(globals);
        globals->SetFieldReference("meta", table);
        if (vm_->RunString(code->AsString(""))) ++succeeded;
        // Cleared after a failed run as well, so the next script cannot pick up this one's table.
        globals->SetFieldNil("meta");
        globals->Release();
    }
    return succeeded;
}

}  // namespace Orbwire
