// The client interfaces as scripts see them, on an offline client.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "OrbwireAPI/Public/Bank.h"
#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/LuaExports.h"
#include "OrbwireAPI/Public/LuaReference.h"
#include "OrbwireAPI/Public/LuaScripts.h"
#include "OrbwireAPI/Public/LuaVM.h"
#include "OrbwireAPI/Public/Store.h"
#include "OrbwireAPI/Public/User.h"
#include "support/LuaFixture.h"
#include "support/ParsedJson.h"
#include "support/StandinProcess.h"
#include "support/TestHost.h"

namespace Orbwire {
namespace {

using OrbwireTest::Parse;

class LuaExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = OrbwireTesting::MakeTempFolder("orbwire-lua-");
        host_ = new OrbwireTesting::TestHost(folder_, folder_);
        client_ = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", ""}, host_.Get()));
        vm_ = client_->GetLuaVM();
        user_ = RefPtr<User>::Adopt(client_->CreateUser());
        RefPtr<BankProvider> banks = RefPtr<BankProvider>::Adopt(client_->GetBankProvider());
        banks->LoadCurrencies(
            *Parse(R"([{"referenceId":"cash","currencyName":"Cash"},{"referenceId":"drinks"}])"), true);
        store_ = RefPtr<StoreProvider>::Adopt(client_->GetStoreProvider());
        store_->LoadV3(*Parse(R"([{"referenceId":"amp","itemName":"Amp","itemTags":["gear","loud"],
                                   "itemMetaData":{"watts":100},"itemScriptData":{"k":1}},
                                  {"referenceId":"pick","itemName":"Pick"}])"),
                       *Parse("[]"),
                       *Parse(R"([{"referenceId":"g","name":"Gear","items":[{"referenceId":"amp"}]}])"));
        SetGlobalObject("user", LuaExportType::kUser, user_.Get());
        ASSERT_TRUE(
            vm_->RunString("store = OrbwireProvider:GetStoreProvider() "
                           "bank = OrbwireProvider:GetBankProvider():GetBank(user) "
                           "inventory = OrbwireProvider:GetInventoryProvider():GetInventory(user) "
                           "amp = store:GetItem('amp') group = store:GetItemGroup('g') "
                           "cash = OrbwireProvider:GetBankProvider():GetCurrencyById('cash')"));
    }
    void TearDown() override {
        store_.Reset();
        user_.Reset();
        client_.Reset();
        host_.Reset();
        std::filesystem::remove_all(folder_);
    }
    void SetGlobalObject(const char* name, LuaExportType type, RefCounted* object) {
        PushLuaObject(vm_, type, object);
        LuaReference* globals = nullptr;
        vm_->GetGlobals(globals);
        globals->PopToField(name);
        globals->Release();
    }
    std::string Eval(const std::string& code) { return OrbwireTesting::EvalLua(vm_, code); }
    std::string RunLogged(const std::string& code) {
        testing::internal::CaptureStdout();
        vm_->RunString(code.c_str());
        return testing::internal::GetCapturedStdout();
    }
    // The logged bridge error of a script, without its location.
    std::string BridgeError(const std::string& code) {
        const std::string log = RunLogged(code);
        std::smatch m;
        if (!std::regex_search(log, m, std::regex(R"(Runtime Error: (.*) @ \S+\.(?:cpp|h)[0-9]+\n)")))
            return log;
        return m[1];
    }

    std::string folder_;
    RefPtr<OrbwireTesting::TestHost> host_;
    RefPtr<Client> client_;
    LuaVM* vm_ = nullptr;
    RefPtr<User> user_;
    RefPtr<StoreProvider> store_;
};

TEST_F(LuaExportsTest, ScriptsReachTheStoreThroughTheProvider) {
    EXPECT_EQ(Eval("return store:GetItemCount()"), "2");
    EXPECT_EQ(Eval("return amp:GetName() .. ' ' .. amp:GetTagCount() .. ' ' .. amp:GetTag(1) .. ' ' .. "
                   "tostring(amp:HasTag('gear'))"),
              "Amp 2 loud true");
    EXPECT_EQ(Eval("return group:GetName() .. ' ' .. group:GetItemCount() .. ' ' .. group:GetItem(0)"),
              "Gear 1 amp");
    EXPECT_EQ(Eval("return store:GetItemGroupById('g'):GetReferenceId()"), "g");
    // A script builds a value from what it read.
    EXPECT_EQ(
        Eval(
            "local v = Value() "
            "v:GetMemberByString('watts'):SetAsInt(amp:GetMetaData():GetMemberByString('watts'):AsInt() * 2) "
            "return v:GetMemberByString('watts'):AsInt()"),
        "200");
    EXPECT_EQ(Eval("return amp:GetScriptData():GetMemberByString('k'):AsInt()"), "1");
    EXPECT_EQ(Eval("return tostring(store:GetItem('pick'):GetScriptData())"), "nil");
    // The provider userdata gives its reference back when collected.
    const int32_t held = store_->GetRefCount();
    ASSERT_TRUE(vm_->RunString("store = nil amp = nil group = nil"));
    vm_->CollectGarbage();
    EXPECT_LT(store_->GetRefCount(), held);
}

TEST_F(LuaExportsTest, ArgumentChecksNameTheArgumentAndItsType) {
    const struct {
        const char* code;
        const char* message;
    } cases[] = {
        {"cash.GetName()", "Argument named currency expected type Orbwire::ICurrency"},
        {"bank:GetCurrency(amp)", "Argument named item expected type Orbwire::ICurrency"},
        {"bank.ModifyCurrencyById(user, 'cash', 1)", "Argument named Bank expected type Orbwire::IBank"},
        {"bank:ModifyCurrencyById({}, 1)", "Argument named item expected type const char *"},
        {"bank:ModifyCurrencyById('cash')", "Argument named delta expected type int"},
        {"user:SetMeta('k')", "Argument named value expected type const char *"},
        {"inventory:GetItemCount('amp')", "Argument named item expected type Orbwire::IStoreItem"},
        {"OrbwireProvider:GetBankProvider():GetBank(amp)",
         "Argument named user expected type Orbwire::IUser"},
        {"OrbwireProvider.GetStoreProvider()",
         "Argument named orbwire expected type Orbwire::IOrbwireProvider"},
        {"Value():SetAsBool(1)", "Argument named n expected type bool"},
        {"amp.GetMetaData()", "Argument named item expected type Orbwire::IStoreItem"},
        {"Value().Hash()", "Argument named item expected type Orbwire::IValue"},
    };
    for (const auto& c : cases) EXPECT_EQ(BridgeError(c.code), c.message) << c.code;
    EXPECT_EQ(Eval("return bank:GetCurrencyById('cash')"), "0");  // nothing changed by the failures
}

// A script's transactions are the user's own: a group it leaves open is ended
// when its run is over, a second Begin inside a run replaces the first group,
// and an End without a group changes nothing.
TEST_F(LuaExportsTest, ScriptTransactionsAreTheUsersOwn) {
    const size_t before = user_->GetPendingList().GetCount();
    EXPECT_EQ(RunLogged("user:BeginTransaction() bank:ModifyCurrency(cash, 5)"), "");
    EXPECT_EQ(user_->GetPendingList().GetCount(), before + 1);
    user_->EndTransaction();
    EXPECT_EQ(user_->GetPendingList().GetCount(), before + 1);
    EXPECT_EQ(Eval("return bank:GetCurrency(cash)"), "5");

    EXPECT_EQ(RunLogged("user:BeginTransaction() bank:ModifyCurrency(cash, 7) "
                        "user:BeginTransaction() user:EndTransaction()"),
              "");
    EXPECT_EQ(user_->GetPendingList().GetCount(), before + 2);
    EXPECT_EQ(Eval("return bank:GetCurrency(cash)"), "5");

    EXPECT_EQ(RunLogged("user:EndTransaction() user:EndTransaction()"), "");
    EXPECT_EQ(user_->GetPendingList().GetCount(), before + 2);
}

// A script that begins a group and fails before ending it must not take the
// game's later changes down with it: a metadata text and an item count made
// without a group of the game's own survive the game's next group.
TEST_F(LuaExportsTest, AGroupAFailedScriptLeftOpenDoesNotSwallowTheGamesChanges) {
    RunLogged("user:BeginTransaction() bank:ModifyCurrency(cash, 7) error('boom')");
    user_->SetMeta("band.name", "Moor");
    RefPtr<IInventory> inventory = RefPtr<IInventory>::Adopt(
        RefPtr<InventoryProvider>::Adopt(client_->GetInventoryProvider())->GetInventory(user_.Get()));
    EXPECT_EQ(inventory->ModifyItemCountById("pick", 2), 2);
    user_->BeginTransaction();
    user_->EndTransaction();
    EXPECT_STREQ(user_->GetMeta("band.name"), "Moor");
    EXPECT_EQ(inventory->GetItemCountById("pick"), 2);
    EXPECT_EQ(Eval("return bank:GetCurrency(cash)"), "7");  // the script's own change is kept
}

TEST_F(LuaExportsTest, IntegerArgumentsTruncateAndNumericTextsCount) {
    EXPECT_EQ(Eval("return inventory:ModifyItemCountById('pick', 2.7)"), "2");
    EXPECT_EQ(Eval("return inventory:ModifyItemCountById('pick', '3')"), "5");
    EXPECT_EQ(Eval("return inventory:GetItemCount(store:GetItem('pick'))"), "5");
    EXPECT_EQ(Eval("return bank:ModifyCurrency(cash, 7) .. ' ' .. bank:GetCurrency(cash)"), "7 7");
    EXPECT_EQ(Eval("return bank:GetUser():GetGUID() == user:GetGUID()"), "true");
}

TEST_F(LuaExportsTest, FieldsWrittenOnObjectsLiveInTheirScriptTables) {
    const char* objects[] = {"user", "bank", "inventory", "amp", "group"};
    const char* again[] = {"bank:GetUser()", "OrbwireProvider:GetBankProvider():GetBank(user)",
                           "OrbwireProvider:GetInventoryProvider():GetInventory(user)",
                           "store:GetItem('amp')", "store:GetItemGroup('g')"};
    for (size_t i = 0; i < sizeof objects / sizeof objects[0]; ++i) {
        const std::string o = objects[i];
        EXPECT_EQ(Eval(o + ".note = 'kept' return " + o + ".note"), "kept") << o;
        EXPECT_EQ(Eval("return " + std::string(again[i]) + ".note"), "kept") << o;
        // The script table comes before the type's methods.
        EXPECT_EQ(Eval(o + ".GetName = 5 return " + o + ".GetName"), "5") << o;
    }
    EXPECT_EQ(Eval("cash.note = 'dropped' return cash.note"), "nil");
    EXPECT_EQ(Eval("return cash:GetCurrencyId()"), "cash");
}

// Library code finds an object's methods with raw reads where it can; what it
// finds is what the object's __index gives a script.
TEST_F(LuaExportsTest, MethodsLibraryCodeFindsAreThoseScriptsSee) {
    ASSERT_TRUE(
        vm_->RunString("amp.Own = function() return 'own' end amp.GetTagCount = function() return 9 end "
                       "amp.note = 'kept' user.Own = amp.Own nothing = store:GetItem('nope')"));
    LuaReference* globals = nullptr;
    vm_->GetGlobals(globals);
    for (const char* object : {"amp", "user", "cash"}) {
        LuaReference* ref = nullptr;
        globals->GetReference(object, ref);
        for (const char* key :
             {"GetName", "GetTagCount", "Own", "note", "__data", "__gc", "__index", "missing"}) {
            const std::string lookup = std::string(object) + "['" + key + "']";
            if (ref->PushMethod(key)) {
                globals->PopToField("found");
                EXPECT_EQ(Eval("return rawequal(found, " + lookup + ")"), "true") << lookup;
            } else {
                EXPECT_NE(Eval("return type(" + lookup + ")"), "function") << lookup;
            }
            EXPECT_EQ(vm_->GetTop(), 0) << lookup;
        }
        ref->Release();
    }
    // An object the library no longer has fails its type's __cindex as before.
    LuaReference* nothing = nullptr;
    globals->GetReference("nothing", nothing);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(nothing->PushMethod("GetName"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Runtime Error: Argument named item expected type"),
              std::string::npos);
    EXPECT_EQ(vm_->GetTop(), 0);
    nothing->Release();
    globals->Release();
}

TEST_F(LuaExportsTest, ReadOnlyValuesHaveNoSetters) {
    EXPECT_EQ(Eval("return type(amp:GetMetaData().SetAsInt)"), "nil");
    EXPECT_EQ(Eval("return type(Value().SetAsInt)"), "function");
    // A member the read-only face looks for is not made.
    EXPECT_EQ(Eval("return tostring(amp:GetMetaData():GetMemberByString('nothing'):IsNull())"), "true");
    Value* meta = RefPtr<IStoreItem>::Adopt(store_->GetItem("amp"))->GetMetaData();
    EXPECT_EQ(meta->GetMemberCount(), 1);
    EXPECT_EQ(Eval("local v = Value() v:SetAsUInt(-5) local a = v:AsUInt() v:SetAsUInt(1e12) "
                   "return a .. ' ' .. v:AsUInt()"),
              "0 4294967295");
    EXPECT_EQ(Eval("local v = Value() v:SetAsString('x') return v:AsString() .. tostring(v:IsString())"),
              "xtrue");
    EXPECT_EQ(Eval("local v = Value() v:GetMemberByString('a') return v:GetMemberName(0):AsString()"), "a");
}

TEST_F(LuaExportsTest, KeysAndParentsAreReleasedOnceWhenCollected) {
    RefPtr<Value> v = RefPtr<Value>::Adopt(Value::Create());
    Value* member = v->GetMemberByString("m");
    SetGlobalObject("v", LuaExportType::kValue, v.Get());
    const int32_t parentCount = v->GetRefCount();
    EXPECT_EQ(Eval("return tostring(v:GetKey())"), "nil");
    EXPECT_EQ(Eval("return tostring(v:GetParent())"), "nil");
    EXPECT_EQ(Eval("local m = v:GetMemberByString('m') return m:GetKey():AsString() .. ' ' .. "
                   "tostring(m:GetParent():IsObject())"),
              "m true");
    ASSERT_TRUE(vm_->RunString("v = nil"));
    vm_->CollectGarbage();
    EXPECT_EQ(v->GetRefCount(), parentCount - 1);
    EXPECT_EQ(member->GetParent(), v.Get());
}

TEST_F(LuaExportsTest, MathRandomKeepsItsRanges) {
    const uint32_t seed[4] = {1, 2, 3, 4};
    RandomSeedForTests(seed);
    const double r1 = RandomNext() / 4294967295.0;
    const double r2 = RandomNext() / 4294967295.0;
    const double r3 = RandomNext() / 4294967295.0;
    RandomSeedForTests(seed);
    EXPECT_EQ(Eval("return math.random(6)"), std::to_string(static_cast<int>(5 * r1 + 1)));
    EXPECT_EQ(Eval("return math.random(10, 20)"), std::to_string(static_cast<int>(10 + 10 * r2)));
    char text[32];
    std::snprintf(text, sizeof text, "%.14g", r3);
    EXPECT_EQ(Eval("return math.random()"), text);
    EXPECT_EQ(
        Eval(
            "for i = 1, 2000 do local r = math.random(6) if r < 1 or r > 5 or r % 1 ~= 0 then return r end "
            "end "
            "for i = 1, 2000 do local x = math.random() if x < 0 or x > 1 then return x end end return 'ok'"),
        "ok");
}

TEST_F(LuaExportsTest, NullResultsGiveUserdataWhoseMethodsFail) {
    EXPECT_EQ(Eval("missing = store:GetItem('none') return type(missing)"), "userdata");
    EXPECT_EQ(BridgeError("missing:GetName()"), "Argument named item expected type Orbwire::IStoreItem");
    EXPECT_EQ(Eval("missing = nil collectgarbage() return 'ok'"), "ok");
}

// A script must not reach an exported type's finalizer: called by hand it
// would release the object and leave the userdata pointing at freed memory.
TEST_F(LuaExportsTest, ScriptsCannotReachTheExportedMetatables) {
    for (const char* object : {"OrbwireProvider", "store", "bank", "inventory", "amp", "group", "cash",
                               "user", "Value()", "amp:GetMetaData()", "OrbwireProvider:GetBankProvider()"}) {
        EXPECT_EQ(Eval(std::string("return getmetatable(") + object + ")"), "locked") << object;
        EXPECT_EQ(Eval(std::string("return pcall(setmetatable, ") + object + ", {})"), "false") << object;
    }
    EXPECT_EQ(Eval("local v = Value() return pcall(function() getmetatable(v).__gc(v) end)"), "false");
    EXPECT_EQ(Eval("local v = Value() v:SetAsInt(1) return v:AsInt()"), "1");
    // Nor through the class-style lookup, on any exported object.
    for (const char* object :
         {"store", "bank", "inventory", "amp", "group", "cash", "user", "Value()", "amp:GetMetaData()"}) {
        EXPECT_EQ(Eval(std::string("local o = ") + object + " return type(o.__gc)"), "nil") << object;
        EXPECT_EQ(Eval(std::string("local f = OOIndex(") + object + ", '__gc') return type(f)"), "nil")
            << object;
        // Short names beginning like the script table's are looked up safely.
        EXPECT_EQ(Eval(std::string("local o = ") + object + " return type(o._d)"), "nil") << object;
    }
    EXPECT_EQ(Eval("local v = Value() v:SetAsInt(2) return v:AsInt()"), "2");
}

// A read-only handle carries the value's type; the mutable methods, reached
// through a mutable handle, still refuse it.
TEST_F(LuaExportsTest, ReadOnlyHandlesRefuseTheMutableMethods) {
    Value* meta = RefPtr<IStoreItem>::Adopt(store_->GetItem("amp"))->GetMetaData();
    ASSERT_TRUE(vm_->RunString("ro = amp:GetMetaData() rw = Value()"));
    for (const char* call :
         {"rw.SetAsInt(ro, 5)", "rw.SetAsUInt(ro, 5)", "rw.SetAsFloat(ro, 5)", "rw.SetAsBool(ro, true)",
          "rw.SetAsString(ro, 'x')", "rw.SetAsValue(ro, rw)", "rw.GetMemberByString(ro, 'added')",
          "rw.GetMemberByInt(ro, 3)", "rw.GetMemberAt(ro, 4)"}) {
        EXPECT_EQ(BridgeError(call), "Argument named v expected type Orbwire::IValue") << call;
    }
    EXPECT_TRUE(meta->IsObject());
    EXPECT_EQ(meta->GetMemberCount(), 1);
    EXPECT_EQ(meta->FindMember("watts")->AsInt(0), 100);
    // A parent reached from a member is read-only too.
    EXPECT_EQ(BridgeError("local m = rw:GetMemberByString('a') rw.SetAsInt(m:GetParent(), 1)"),
              "Argument named v expected type Orbwire::IValue");
    // The mutable handle keeps every method, and reads from a read-only one.
    EXPECT_EQ(Eval("rw:SetAsValue(ro) return rw:GetMemberByString('watts'):AsInt()"), "100");
    ASSERT_TRUE(vm_->RunString("ro = nil rw = nil"));
}

// The host's finalizer run by hand (or twice) leaves a userdata whose every
// method raises, for each exported type.
TEST_F(LuaExportsTest, ACollectedUserdataRefusesEveryCall) {
    lua_State* L = vm_->GetState();
    const struct {
        const char* make;
        const char* call;
        const char* self;
        const char* type;
    } cases[] = {
        {"Value()", "x:SetAsInt(1)", "v", "Orbwire::IValue"},
        {"amp:GetMetaData()", "x:AsInt()", "v", "Orbwire::IValue"},
        {"store:GetItem('amp')", "x:GetName()", "item", "Orbwire::IStoreItem"},
        {"OrbwireProvider:GetBankProvider():GetBank(user)", "x:GetUser()", "Bank", "Orbwire::IBank"},
        {"OrbwireProvider:GetStoreProvider()", "x:GetItemCount()", "storeProvider",
         "Orbwire::IStoreProvider"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        ASSERT_TRUE(vm_->RunString((std::string("x = ") + c.make).c_str()));
        for (int twice = 0; twice < 2; ++twice) {
            lua_getglobal(L, "x");
            ASSERT_TRUE(lua_getmetatable(L, -1));
            lua_getfield(L, -1, "__gc");
            lua_pushvalue(L, -3);
            ASSERT_EQ(lua_pcall(L, 1, 0, 0), LUA_OK);
            lua_pop(L, 2);
        }
        EXPECT_EQ(BridgeError(c.call), std::string("Argument named ") + c.self + " expected type " + c.type);
        EXPECT_EQ(BridgeError(std::string("Value():SetAsValue(x)")),
                  "Argument named n expected type Orbwire::IValue");
        EXPECT_EQ(Eval("x = nil collectgarbage() return 'ok'"), "ok");
    }
    EXPECT_EQ(Eval("return store:GetItem('amp'):GetName()"), "Amp");
}

// Values a script makes or grows live outside the script's own heap: they
// count against its memory budget all the same, so no script holds more
// than its cap, and the budget stop cannot be caught.
TEST_F(LuaExportsTest, ValuesAScriptGrowsCountAgainstItsMemoryBudget) {
    constexpr size_t kBudget = 4u << 20;
    vm_->SetLimits({10000000, kBudget});
    const char* growers[] = {
        "local v = Value() local s = string.rep('x', 100000) for i = 1, 200 do "
        "v:GetMemberByInt(i):SetAsString(s) end",
        "local v = Value() v:GetMemberByInt(2000000000)",
        "local v = Value() v:GetMemberAt(2000000000)",
        "local v = Value() local s = string.rep('k', 1000) for i = 1, 100000 do v:GetMemberByString(s .. i) "
        "end",
        "local v = Value() v:GetMemberByInt(0):SetAsString(string.rep('x', 500000)) "
        "local t = {} for i = 1, 200 do t[i] = Value() t[i]:SetAsValue(v) end",
        "local t = {} for i = 1, 1000000 do t[i] = Value() end",
        "local v = Value() v:GetMemberByInt(0):SetAsString(string.rep('x', 500000)) "
        "local ok = pcall(function() for i = 1, 200 do v:GetMemberByInt(i):SetAsValue(v:GetMemberByInt(0)) "
        "end end) "
        "error('caught: ' .. tostring(ok))",
    };
    for (const char* code : growers) {
        SCOPED_TRACE(code);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(vm_->RunString(code));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("memory"), std::string::npos) << log;
        vm_->CollectGarbage();
    }
    // The charge is per run: the next one has its whole budget again.
    EXPECT_EQ(Eval("local v = Value() v:GetMemberByInt(0):SetAsString(string.rep('x', 1000000)) "
                   "return v:GetMemberByInt(0):AsString():len()"),
              "1000000");
}

// What a script keeps between runs (a global, an upvalue, a recorded change)
// still counts in later runs: a script that grows it a little each run is
// stopped by its budget with a Lua error instead of taking the process's
// memory, while one that lets go of what it made runs on for ever.
TEST_F(LuaExportsTest, WhatAScriptKeepsAcrossRunsStaysWithinItsBudget) {
    constexpr size_t kBudget = 1u << 20;
    constexpr int kRuns = 400;  // 400 x 20 KB: eight budgets' worth
    vm_->SetLimits({10000000, kBudget});
    struct Case {
        const char* run;
        bool stops;
    } cases[] = {
        {"kept = kept or Value() kept:GetMemberByInt(kept:GetMemberCount()):SetAsString(string.rep('x', "
         "20000))",
         true},
        {"list = list or {} local v = Value() v:SetAsString(string.rep('y', 20000)) list[#list + 1] = v",
         true},
        {"grow = grow or (function() local t = {} return function() local v = Value() "
         "v:GetMemberByString('s'):SetAsString(string.rep('z', 20000)) t[#t + 1] = v:GetMemberByString('s') "
         "end "
         "end)() grow()",
         true},
        {"fresh = Value() fresh:GetMemberByInt(0):SetAsString(string.rep('w', 20000))", false},
        {"local v = Value() v:SetAsString(string.rep('v', 20000)) local w = Value() w:SetAsValue(v)", false},
        // Last: a recorded change is held until the service takes it.
        {"user:SetMeta('note', string.rep('m', 20000))", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        int stoppedAt = 0;
        std::string log;
        for (int run = 1; run <= kRuns && stoppedAt == 0; ++run) {
            testing::internal::CaptureStdout();
            const bool ok = vm_->RunString(c.run);
            log = testing::internal::GetCapturedStdout();
            if (!ok) stoppedAt = run;
        }
        if (c.stops) {
            EXPECT_GT(stoppedAt, 10);
            EXPECT_LT(stoppedAt, 60);
            // The budget's stop, or Lua's own refusal of the run's next allocation.
            EXPECT_NE(log.find("memory"), std::string::npos) << log;
        } else {
            EXPECT_EQ(stoppedAt, 0) << log;
        }
        EXPECT_LE(vm_->GetMemoryInUse() + vm_->GetKeptLibraryBytes(), kBudget + (64u << 10));
        ASSERT_TRUE(vm_->RunString("kept, list, grow, fresh = nil, nil, nil, nil"));
        vm_->CollectGarbage();
    }
}

// A recorded change counts while the library keeps it, not until the host
// closes: once the service has taken the changes (the ledger let go of them)
// the script records as much again.
TEST_F(LuaExportsTest, RecordedChangesCountUntilTheServiceTookThem) {
    constexpr size_t kBudget = 1u << 20;
    vm_->SetLimits({10000000, kBudget});
    for (const char* record : {
             "user:SetMeta('note', string.rep('m', 20000))",
             "inventory:ModifyItemCountById(string.rep('p', 20000), 1)",
         }) {
        SCOPED_TRACE(record);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            int stoppedAt = 0;
            for (int run = 1; run <= 200 && stoppedAt == 0; ++run) {
                testing::internal::CaptureStdout();
                if (!vm_->RunString(record)) stoppedAt = run;
                testing::internal::GetCapturedStdout();
            }
            EXPECT_GT(stoppedAt, 10);
            EXPECT_LT(stoppedAt, 60);
            ASSERT_GT(user_->GetPendingList().GetCount(), 0u);
            user_->GetPendingList().DropFront(-1);
            user_->RefreshView();
        }
    }
}

TEST_F(LuaExportsTest, ObjectsScriptsStillHoldAreReleasedWithTheClient) {
    ASSERT_TRUE(vm_->RunString("kept = {bank, inventory, amp, group, user, Value(), cash}"));
    user_.Reset();
    store_.Reset();
    client_.Reset();  // leaks, if any, are reported by the sanitizer build
    SUCCEED();
}

}  // namespace
}  // namespace Orbwire

namespace Orbwire {
namespace {

TEST_F(LuaExportsTest, AnItemScriptChangesWhatTheInventoryCredits) {
    vm_->SetLimits({1000000, 32u << 20});
    store_->LoadV3(
        *Parse(
            R"([{"referenceId":"drink","itemScriptId":"double"},{"referenceId":"bad","itemScriptId":"fails"},
                              {"referenceId":"slow","itemScriptId":"loops"},{"referenceId":"pick"}])"),
        *Parse("[]"), *Parse("[]"));
    testing::internal::CaptureStdout();
    client_->GetScriptRegistry()->RunClientScripts(*Parse(R"json({
        "double": {"scriptClientCode": "function meta.OnAddedToInventory(item, user, n) if item:GetReferenceId() == 'drink' and user:GetGUID() then return n * 2 end end"},
        "fails": {"scriptClientCode": "function meta.OnAddedToInventory(item, user, n) error('refused') end"},
        "loops": {"scriptClientCode": "function meta.OnAddedToInventory(item, user, n) while true do end end"}
    })json"));
    RefPtr<InventoryProvider> inventories = RefPtr<InventoryProvider>::Adopt(client_->GetInventoryProvider());
    RefPtr<IInventory> inventory = RefPtr<IInventory>::Adopt(inventories->GetInventory(user_.Get()));
    const struct {
        const char* id;
        int32_t credited;
    } cases[] = {{"drink", 6}, {"pick", 3}, {"bad", 3}, {"slow", 3}};
    for (const auto& c : cases) EXPECT_EQ(inventory->ModifyItemCountById(c.id, 3), c.credited) << c.id;
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
    EXPECT_NE(log.find("script stopped"), std::string::npos) << log;
    // From a script too: the call nests inside the running script.
    EXPECT_EQ(Eval("return inventory:ModifyItemCountById('drink', 2)"), "10");
    EXPECT_EQ(vm_->GetTop(), 0);
}

}  // namespace
}  // namespace Orbwire
