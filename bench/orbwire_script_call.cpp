// A store item's OnAddedToInventory(item, user, count) called from library
// code through ScriptMethodCall (userdata made for item and user, method
// found through OOIndex, protected call, result read), against a bare
// lua_pcall of the same function with the userdata made once (the limit).
// The floor is what each object handed to a script costs at the least: a
// userdata whose metatable has a __gc, made, dropped and finalized; a method
// call hands two (the item and the user). The bare steps are the method
// call's own steps in plain Lua calls, none of the lookup's rules taken: both
// userdata made with their metatables, the method read raw from the item's
// metatable, the protected call: what no host can go below. Items are calls
// or userdata.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstring>

#include "OrbwireAPI/Public/LuaReference.h"
#include "OrbwireAPI/Public/LuaVM.h"

namespace {

using Orbwire::GetTypeId;
using Orbwire::LuaReference;
using Orbwire::LuaVM;
using Orbwire::RefCounted;
using Orbwire::RefPtr;

class Thing : public RefCounted {};

constexpr const char* kItemType = "Orbwire::IStoreItem";
constexpr const char* kUserType = "Orbwire::IUser";

// A type's __gc as the exports have it: the userdata's reference released.
template <const char* const& Type>
int Collect(lua_State* L) {
    static const Orbwire::LuaTypeId id = GetTypeId(Type);
    if (RefCounted* object = LuaVM::FromState(L)->TakeObject(1, id)) object->Release();
    return 0;
}

// The host with both types' metatables: the method lives in the item's type
// table and userdata release their reference when collected.
struct Setup {
    RefPtr<LuaVM> vm = RefPtr<LuaVM>::Adopt(LuaVM::Create());
    RefPtr<Thing> item = new Thing();
    RefPtr<Thing> user = new Thing();
    Setup() {
        LuaReference* globals = nullptr;
        vm->GetGlobals(globals);
        for (const char* type : {kItemType, kUserType}) {
            LuaReference* meta = vm->GetTypeTable(GetTypeId(type), type);
            meta->SetFieldFunction("__gc", type == kItemType ? &Collect<kItemType> : &Collect<kUserType>);
            globals->SetFieldReference(type == kItemType ? "Item" : "User", meta);
            meta->Release();
        }
        globals->Release();
        vm->RunString(
            "Item.__index = OOIndex function Item.OnAddedToInventory(self, user, n) return n * 2 end");
    }
    ~Setup() { vm->Close(); }
};

void BM_ScriptMethodCall(benchmark::State& state) {
    Setup s;
    // The library keeps each exported type's id.
    const Orbwire::LuaTypeId itemType = GetTypeId(kItemType), userType = GetTypeId(kUserType);
    int32_t total = 0;
    for (auto _ : state) {
        Orbwire::ScriptMethodCall call;
        call.Begin(s.vm.Get(), s.item.Get(), itemType, "OnAddedToInventory");
        call.AddObject(s.user.Get(), userType);
        call.AddInt(3);
        int32_t n = 0;
        call.CallInt(n);
        total += n;
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations());
}

void BM_BarePcall(benchmark::State& state) {
    Setup s;
    lua_State* L = s.vm->GetState();
    s.item->AddRef();
    s.vm->PushObject(GetTypeId(kItemType), s.item.Get(), nullptr);
    s.user->AddRef();
    s.vm->PushObject(GetTypeId(kUserType), s.user.Get(), nullptr);
    lua_getglobal(L, "Item");
    lua_getfield(L, -1, "OnAddedToInventory");
    lua_remove(L, -2);  // item, user, function
    int32_t total = 0;
    for (auto _ : state) {
        lua_pushvalue(L, 3);
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_pushinteger(L, 3);
        if (lua_pcall(L, 3, 1, 0) == LUA_OK) total += static_cast<int32_t>(lua_tointeger(L, -1));
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations());
}

int FinalizeNothing(lua_State*) {
    return 0;
}

void BM_UserdataWithFinalizerFloor(benchmark::State& state) {
    Setup s;
    lua_State* L = s.vm->GetState();
    lua_newtable(L);
    lua_pushcfunction(L, &FinalizeNothing);
    lua_setfield(L, -2, "__gc");
    const int metatable = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_newuserdata(L, sizeof(uint64_t) + sizeof(void*));
        lua_rawgeti(L, LUA_REGISTRYINDEX, metatable);
        lua_setmetatable(L, -2);
        lua_pop(L, 1);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, metatable);
    state.SetItemsProcessed(state.iterations());
}

// An object userdata as the host lays it out: type id, mode 0, pointer.
void PushBareObject(lua_State* L, Orbwire::LuaTypeId type, RefCounted* object, int metatable) {
    object->AddRef();
    auto* block = static_cast<unsigned char*>(lua_newuserdata(L, sizeof(uint64_t) + sizeof object));
    const uint32_t words[2] = {type, 0};
    std::memcpy(block, words, sizeof words);
    std::memcpy(block + sizeof words, &object, sizeof object);
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatable);
    lua_setmetatable(L, -2);
}

void BM_BareStepsOfAMethodCall(benchmark::State& state) {
    Setup s;
    lua_State* L = s.vm->GetState();
    lua_getglobal(L, "Item");
    const int itemMeta = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_getglobal(L, "User");
    const int userMeta = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushstring(L, "OnAddedToInventory");
    const int name = luaL_ref(L, LUA_REGISTRYINDEX);
    const Orbwire::LuaTypeId itemType = GetTypeId(kItemType), userType = GetTypeId(kUserType);
    int32_t total = 0;
    for (auto _ : state) {
        const int base = lua_gettop(L);
        PushBareObject(L, itemType, s.item.Get(), itemMeta);
        lua_getmetatable(L, -1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, name);
        lua_rawget(L, -2);
        lua_replace(L, -2);  // item, method
        lua_pushvalue(L, -2);
        PushBareObject(L, userType, s.user.Get(), userMeta);
        lua_pushinteger(L, 3);
        if (lua_pcall(L, 3, 1, 0) == LUA_OK) total += static_cast<int32_t>(lua_tointeger(L, -1));
        lua_settop(L, base);
    }
    for (int slot : {itemMeta, userMeta, name}) luaL_unref(L, LUA_REGISTRYINDEX, slot);
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ScriptMethodCall);
BENCHMARK(BM_BarePcall);
BENCHMARK(BM_BareStepsOfAMethodCall);
BENCHMARK(BM_UserdataWithFinalizerFloor);

}  // namespace

BENCHMARK_MAIN();
