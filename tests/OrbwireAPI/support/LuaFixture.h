// A script host for tests, with helpers that run a chunk and read back its
// first result as text, and that capture the host's log lines.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "OrbwireAPI/Public/LuaReference.h"
#include "OrbwireAPI/Public/LuaVM.h"

namespace OrbwireTesting {

// The first result of `code` as Lua's tostring gives it, "<compile>" or
// "<runtime>" when the chunk failed. The stack is left as it was.
inline std::string EvalLua(Orbwire::LuaVM* vm, const std::string& code) {
    lua_State* L = vm->GetState();
    const int top = lua_gettop(L);
    if (!vm->LoadString(code.c_str())) return "<compile>";
    if (!vm->Call(0, 1)) return "<runtime>";
    std::string out;
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
        out = lua_tostring(L, -1);
    } else if (lua_type(L, -1) == LUA_TBOOLEAN) {
        out = lua_toboolean(L, -1) ? "true" : "false";
    } else {
        out = luaL_typename(L, -1);
    }
    lua_settop(L, top);
    return out;
}

class LuaFixture : public ::testing::Test {
protected:
    void SetUp() override { vm_ = Orbwire::RefPtr<Orbwire::LuaVM>::Adopt(Orbwire::LuaVM::Create()); }
    void TearDown() override {
        vm_->Close();
        vm_.Reset();
    }

    std::string Eval(const std::string& code) { return EvalLua(vm_.Get(), code); }
    // The log lines written while `code` ran.
    std::string RunLogged(const std::string& code, bool* ok = nullptr) {
        testing::internal::CaptureStdout();
        const bool result = vm_->RunString(code.c_str());
        if (ok != nullptr) *ok = result;
        return testing::internal::GetCapturedStdout();
    }

    Orbwire::RefPtr<Orbwire::LuaVM> vm_;
};

}  // namespace OrbwireTesting
