#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/LuaExports.h"
#include "OrbwireAPI/Public/LuaReference.h"
#include "OrbwireAPI/Public/LuaVM.h"
#include "support/LuaFixture.h"

namespace Orbwire {
namespace {

namespace fs = std::filesystem;

class LuaVMTest : public OrbwireTesting::LuaFixture {};

// A library object standing in for a store item.
class Thing : public RefCounted {};

std::string Bytecode(const char* source) {
    lua_State* L = luaL_newstate();
    std::string out;
    luaL_loadstring(L, source);
    lua_dump(
        L,
        [](lua_State*, const void* p, size_t n, void* ud) {
            static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
            return 0;
        },
        &out);
    lua_close(L);
    return out;
}

TEST(LuaTypeIdTest, NamesShareAnIdUpToScopeAndDecorationButNotConst) {
    EXPECT_EQ(GetTypeId("IUser"), GetTypeId("Orbwire::IUser"));
    EXPECT_EQ(GetTypeId("Orbwire::IUser"), GetTypeId("Orbwire::IUser *"));
    EXPECT_EQ(GetTypeId("Orbwire::IUser"), GetTypeId("IUser&"));
    EXPECT_NE(GetTypeId("Orbwire::IValue"), GetTypeId("const Orbwire::IValue"));
    // Only the part after the last ':' is hashed, then one more step with 'C'.
    EXPECT_EQ(GetTypeId("const Orbwire::IValue"), (GetTypeId("IValue") ^ 0x43u) * 16777619u);
    // FNV-1a of "a", and "constant" is no const qualifier.
    EXPECT_EQ(GetTypeId("a"), 0xE40C292Cu);
    EXPECT_EQ(GetTypeId("x::a"), 0xE40C292Cu);
    EXPECT_EQ(GetTypeId("constant"), GetTypeId("Orbwire::constant"));
    // Without a scope the qualifier's letters count too; a tab separates as a space does.
    EXPECT_EQ(GetTypeId("const\tIValue"), (GetTypeId("constIValue") ^ 0x43u) * 16777619u);
}

TEST_F(LuaVMTest, TheSandboxOffersOnlyItsLibraries) {
    const struct {
        const char* expression;
        const char* type;
    } cases[] = {
        {"dofile", "nil"},
        {"loadfile", "nil"},
        {"io", "nil"},
        {"require", "nil"},
        {"package", "nil"},
        {"debug", "nil"},
        {"coroutine", "nil"},
        {"os.execute", "nil"},
        {"os.getenv", "nil"},
        {"os.remove", "nil"},
        {"string.dump", "nil"},
        {"include", "function"},
        {"compile", "function"},
        {"compilestring", "function"},
        {"printstring", "function"},
        {"os.time", "function"},
        {"os.clock", "function"},
        {"os.date", "function"},
        {"string.format", "function"},
        {"table.concat", "function"},
        {"math.floor", "function"},
        {"load", "function"},
        {"OOIndex", "function"},
        {"OONewIndex", "function"},
        {"DeepTableSearch", "function"},
        {"DeepTableSearchData", "function"},
        {"DeepMetaSearch", "function"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(std::string("return type(") + c.expression + ")"), c.type) << c.expression;
    EXPECT_STREQ(vm_->GetVersion(), "Lua 5.2");
}

TEST_F(LuaVMTest, BinaryChunksAreRefusedEverywhere) {
    const std::string chunk = Bytecode("return 42");
    ASSERT_EQ(chunk[0], '\x1b');
    vm_->PushLString(chunk.data(), chunk.size());
    LuaReference* globals = nullptr;
    vm_->GetGlobals(globals);
    globals->PopToField("chunk");
    EXPECT_NE(Eval("local f, e = load(chunk) return e").find("binary"), std::string::npos);
    EXPECT_EQ(Eval("return load(chunk)"), "nil");
    EXPECT_EQ(Eval("return loadstring(chunk)"), "nil");
    EXPECT_EQ(Eval("return load('return 7')()"), "7");
    // A reader function could hand over bytes: refused too.
    EXPECT_EQ(Eval("return load(function() return nil end)"), "nil");
    globals->Release();

    // A folder of this process's own: another build's run of this test may
    // be writing its chunk at the same time.
    const fs::path folder = fs::path(testing::TempDir()) / ("lua-binary-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "compiled.lua", std::ios::binary) << chunk;
    vm_->SetScriptFolder(folder.string());
    testing::internal::CaptureStdout();
    EXPECT_EQ(Eval("return select('#', compile('compiled.lua'))"), "0");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Compile error: "), std::string::npos);
    EXPECT_FALSE(vm_->RunString(chunk.c_str()));
    fs::remove_all(folder);
}

TEST_F(LuaVMTest, ReadsConvertAsTheHostSays) {
    struct Case {
        const char* value;
        bool isInt;
        int32_t asInt;
    } cases[] = {{"2.9", true, 2},
                 {"-2.9", true, -2},
                 {"'3'", true, 3},
                 {"'x'", false, 0},
                 {"true", false, 0},
                 {"1e300", true, 2147483647},
                 {"-1e300", true, -2147483647 - 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(vm_->LoadString((std::string("return ") + c.value).c_str()));
        ASSERT_TRUE(vm_->Call(0, 1));
        int32_t out = 0;
        EXPECT_EQ(vm_->Get(-1, out), c.isInt) << c.value;
        if (c.isInt) {
            EXPECT_EQ(out, c.asInt) << c.value;
        }
        vm_->Pop(1);
    }
    bool b = false;
    vm_->PushInt(1);
    EXPECT_FALSE(vm_->Get(-1, b));
    vm_->PushBool(true);
    EXPECT_TRUE(vm_->Get(-1, b));
    EXPECT_TRUE(b);
    const char* text = nullptr;
    size_t length = 0;
    vm_->PushInt(12);
    EXPECT_TRUE(vm_->Get(-1, text, length));
    EXPECT_STREQ(text, "12");
    EXPECT_EQ(length, 2u);
    vm_->Pop(3);
    EXPECT_EQ(vm_->GetType(vm_->GetTop() + 1), kLuaNoValue);
    EXPECT_FALSE(vm_->IsNil(vm_->GetTop() + 1));
}

TEST_F(LuaVMTest, ARuntimeErrorIsLoggedOnceAndLeavesTheStack) {
    vm_->PushInt(1);
    const int32_t top = vm_->GetTop();
    bool ok = true;
    const std::string log = RunLogged("error('boom')", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log, "Runtime Error: [string \"error('boom')\"]:1: boom\n\n");
    EXPECT_EQ(vm_->GetTop(), top);
    EXPECT_EQ(RunLogged("x = ", &ok).rfind("Compile error: ", 0), 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(vm_->GetTop(), top);
}

TEST_F(LuaVMTest, BridgeErrorsCarryTheirSourceAndLine) {
    const std::string log = RunLogged("printstring({})");
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(^Runtime Error: \(\*vm\)->IsType\(1, LTYPE_STRING\) @ \S+LuaVM\.cpp[0-9]+\n)")))
        << log;
    EXPECT_EQ(RunLogged("printstring('hello')"), "hello\n");
    EXPECT_EQ(vm_->GetTop(), 0);
}

class LuaFilesTest : public LuaVMTest {
protected:
    void SetUp() override {
        LuaVMTest::SetUp();
        root_ = fs::path(testing::TempDir()) / ("lua-files-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        Write("scripts/items.lua", "loaded = 'items'");
        Write("lib/a.lua", "include('sub/b.lua') seen = seen .. ' a'");
        Write("lib/sub/b.lua", "seen = 'lib/sub/b'");
        Write("sub/b.lua", "seen = 'sub/b'");
        Write("broken.lua", "x = = 1");
        Write("outside.lua", "escaped = true");
        vm_->SetScriptFolder((root_ / "root").string());
        // The folder scripts may reach is root/; outside.lua lies beside it.
        for (const char* f : {"scripts/items.lua", "lib/a.lua", "lib/sub/b.lua", "sub/b.lua", "broken.lua"}) {
            fs::create_directories((root_ / "root" / f).parent_path());
            fs::rename(root_ / f, root_ / "root" / f);
        }
    }
    void TearDown() override {
        LuaVMTest::TearDown();
        fs::remove_all(root_);
    }
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name) << text;
    }
    fs::path root_;
};

TEST_F(LuaFilesTest, IncludeLowersTheNameAndLooksInTheIncludingFolderFirst) {
    EXPECT_EQ(RunLogged("include('Scripts\\\\Items.LUA')"), "");
    EXPECT_EQ(Eval("return loaded"), "items");
    RunLogged("include('lib/a.lua')");
    EXPECT_EQ(Eval("return seen"), "lib/sub/b a");
    EXPECT_TRUE(vm_->GetIncludeDirectories().empty());
    RunLogged("include('sub/b.lua')");
    EXPECT_EQ(Eval("return seen"), "sub/b");
}

TEST_F(LuaFilesTest, MissingBrokenAndOutsideFilesGiveNothing) {
    const struct {
        const char* name;
        const char* logged;
    } cases[] = {
        {"Missing.lua", "Script Run Error: Missing.lua could not be found.\n"},
        {"../outside.lua", "Script Run Error: ../outside.lua could not be found.\n"},
        {"lib/../../outside.lua", "Script Run Error: lib/../../outside.lua could not be found.\n"},
        {"/etc/passwd", "Script Run Error: /etc/passwd could not be found.\n"},
        {"broken.lua", "Compile error: "},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(Eval(std::string("return select('#', compile('") + c.name + "'))"), "0") << c.name;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.rfind(c.logged, 0), 0u) << c.name << ": " << log;
    }
    EXPECT_EQ(Eval("return escaped"), "nil");
    EXPECT_TRUE(vm_->GetIncludeDirectories().empty());
    EXPECT_EQ(vm_->GetTop(), 0);
}

TEST_F(LuaVMTest, ARunawayScriptIsStoppedAndTheHostGoesOn) {
    vm_->SetLimits({2000000, 16u << 20});
    const char* scripts[] = {
        "while true do end",
        // Catching the stop does not help.
        "while true do pcall(function() while true do end end) end",
        "while true do xpcall(function() while true do end end, function(e) return e end) end",
        "local t = {} while true do t[#t + 1] = string.rep('x', 4096) .. #t end",
        "local s = string.rep('x', 1000000000)",
    };
    for (const char* s : scripts) {
        bool ok = true;
        const std::string log = RunLogged(s, &ok);
        EXPECT_FALSE(ok) << s;
        EXPECT_EQ(log.rfind("Runtime Error: ", 0), 0u) << s << ": " << log;
        EXPECT_EQ(vm_->GetTop(), 0);
        vm_->CollectGarbage();
        EXPECT_EQ(Eval("x = (x or 0) + 1 return 'alive'"), "alive") << s;
    }
}

// C functions run outside the VM's instruction count: their calls, the size
// of what they are given and what they allocate are charged instead, so a
// loop over them is stopped by the same budget.
TEST_F(LuaVMTest, ALoopOverCFunctionsIsStoppedByTheInstructionBudget) {
    vm_->SetLimits({2000000, 64u << 20});
    struct Case {
        const char* script;
        int maxRounds;  // well under what the VM's own count alone allows
    };
    const Case cases[] = {
        {"local s = string.rep('x', 65536) while true do n = n + 1 s:find('y', 1, true) end", 1000},
        {"local t = {} for i = 1, 4000 do t[i] = 'a' end while true do n = n + 1 table.concat(t) end", 2500},
        {"while true do n = n + 1 local s = string.rep('x', 65536) end", 1000},
        {"local text = string.rep(' ', 65536) .. 'return 1' while true do n = n + 1 compilestring(text) end",
         1000},
        // Cheap calls: the call itself is charged.
        {"for i = 1, 200000 do n = n + 1 math.abs(i) end", 199999},
    };
    for (const Case& c : cases) {
        Eval("n = 0");
        bool ok = true;
        const std::string log = RunLogged(c.script, &ok);
        EXPECT_FALSE(ok) << c.script;
        EXPECT_NE(log.find("budget"), std::string::npos) << c.script << ": " << log;
        const int rounds = std::stoi(Eval("return n"));
        EXPECT_GT(rounds, 0) << c.script;
        EXPECT_LE(rounds, c.maxRounds) << c.script;
        EXPECT_EQ(vm_->GetTop(), 0);
        vm_->CollectGarbage();
    }
    // Ordinary work over the same functions stays well inside it.
    EXPECT_EQ(Eval("local t = {} for i = 1, 20000 do t[#t + 1] = string.format('%d', i % 10) end "
                   "local s = table.concat(t) return #s .. ' ' .. select(2, s:gsub('9', ''))"),
              "20000 2000");
}

// A tail call is charged as a plain call: recursion written either way runs
// under the same budget.
TEST_F(LuaVMTest, TailCallsCostWhatPlainCallsCost) {
    vm_->SetLimits({200000, 64u << 20});
    const char* scripts[] = {
        "local function f(n) if n == 0 then return 'done' end local r = f(n - 1) return r end return f(5000)",
        "local function f(n) if n == 0 then return 'done' end return f(n - 1) end return f(5000)",
    };
    for (const char* s : scripts) EXPECT_EQ(Eval(s), "done") << s;
    // An endless tail loop is still stopped.
    bool ok = true;
    const std::string log = RunLogged("local function f() return f() end f()", &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(log.find("budget"), std::string::npos) << log;
}

TEST_F(LuaVMTest, ScriptsCannotGiveTablesFinalizers) {
    EXPECT_EQ(Eval("return pcall(setmetatable, {}, {__gc = function() end})"), "false");
    EXPECT_EQ(Eval("local t = setmetatable({}, {__index = {a = 1}}) return t.a"), "1");
}

// The sandbox with the library's exports (no client): a script cannot
// finalize an object by hand and then use it.
TEST_F(LuaVMTest, ExportedObjectsCannotBeFinalizedByScripts) {
    RegisterLuaExports(vm_.Get(), nullptr);
    for (const char* script : {
             "local v = Value() getmetatable(v).__gc(v) v:SetAsInt(1)",
             "local v = Value() local m = getmetatable(v) m.__gc = nil",
             "local v = Value() setmetatable(v, {})",
             "local m = getmetatable(OrbwireProvider) m.__index = print",
             "OrbwireProvider:GetStoreProvider()",
         }) {
        bool ok = true;
        const std::string log = RunLogged(script, &ok);
        EXPECT_FALSE(ok) << script;
        EXPECT_NE(log.find("Runtime Error"), std::string::npos) << script;
    }
    EXPECT_EQ(Eval("local v = Value() v:SetAsInt(7) return getmetatable(v) .. v:AsInt()"), "locked7");
}

TEST_F(LuaVMTest, DumpTablePrintsNestedTablesWhereTheyAreMet) {
    ASSERT_TRUE(vm_->RunString("t = {10, 20, x = {y = 'z'}} cyclic = {} cyclic.again = cyclic"));
    LuaReference* globals = nullptr;
    vm_->GetGlobals(globals);
    LuaReference* t = nullptr;
    globals->GetReference("t", t);
    testing::internal::CaptureStdout();
    vm_->DumpTable(t);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 = 10\n2 = 20\ny = z\n");
    t->Release();
    // A table that holds itself ends.
    globals->GetReference("cyclic", t);
    testing::internal::CaptureStdout();
    vm_->DumpTable(t);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    t->Release();
    globals->Release();
}

// Every level of the walk holds two slots: called with a host stack already
// in use, the walk must grow the stack rather than write past its end.
TEST_F(LuaVMTest, DumpTableReservesTheStackAtEveryLevel) {
    ASSERT_TRUE(
        vm_->RunString("deep = {} local t = deep for i = 1, 40 do t.next = {} t.depth = i t = t.next end "
                       "cyclic = {} cyclic.again = cyclic"));
    lua_State* L = vm_->GetState();
    // A collection shrinks the stack to what is in use; the host then asks
    // for its own slots only, and the walk's 17 levels need more than that.
    // (The Lua library carries no sanitizer: an overrun would go unseen, so
    // the test watches the stack grow, which only a reservation does.)
    LuaReference* globals = nullptr;
    vm_->GetGlobals(globals);
    vm_->CollectGarbage();
    constexpr int kHostSlots = 15;
    ASSERT_TRUE(lua_checkstack(L, kHostSlots));
    for (int i = 0; i < kHostSlots; ++i) lua_pushinteger(L, i);
    bool grown = false;
    for (const char* name : {"deep", "cyclic"}) {
        LuaReference* t = nullptr;
        globals->GetReference(name, t);
        testing::internal::CaptureStdout();
        const size_t before = vm_->GetMemoryInUse();
        vm_->DumpTable(t);
        grown = grown || vm_->GetMemoryInUse() > before;
        const std::string out = testing::internal::GetCapturedStdout();
        t->Release();
        if (std::string(name) == "deep") {
            // Seventeen levels (0 to 16) are printed, each with its depth.
            EXPECT_NE(out.find("depth = 17\n"), std::string::npos);
            EXPECT_EQ(out.find("depth = 18\n"), std::string::npos);
        }
        EXPECT_EQ(lua_gettop(L), kHostSlots) << name;
    }
    EXPECT_TRUE(grown);
    globals->Release();
    for (int i = 1; i <= kHostSlots; ++i)
        EXPECT_EQ(lua_tointeger(L, i), i - 1) << luaL_typename(L, i) << " at " << i;
    lua_settop(L, 0);
}

TEST_F(LuaVMTest, ObjectsCarryTheirTypeIdAndTheirTypesMetatable) {
    const LuaTypeId id = GetTypeId("Orbwire::IThing");
    Thing* thing = new Thing();
    thing->AddRef();
    LuaReference* meta = vm_->GetTypeTable(id, "Orbwire::IThing");
    EXPECT_EQ(meta, vm_->GetTypeTable(id, "Orbwire::IThing"));
    meta->Release();
    thing->AddRef();
    vm_->PushObject(id, static_cast<RefCounted*>(thing), nullptr);
    EXPECT_EQ(vm_->GetType(-1), id);
    EXPECT_TRUE(vm_->IsType(-1, LTYPE_USERDATA));
    EXPECT_TRUE(vm_->IsType(-1, id));
    void* p = nullptr;
    EXPECT_TRUE(vm_->Get(-1, p));
    EXPECT_EQ(p, static_cast<RefCounted*>(thing));
    lua_getmetatable(vm_->GetState(), -1);
    lua_getfield(vm_->GetState(), -1, "typename");
    EXPECT_STREQ(lua_tostring(vm_->GetState(), -1), "Orbwire::IThing");
    vm_->Pop(3);
    meta->Release();

    testing::internal::CaptureStdout();
    vm_->PushObject(GetTypeId("Orbwire::INothing"), nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad metatable.\n\n");
    EXPECT_FALSE(lua_getmetatable(vm_->GetState(), -1));
    vm_->Pop(1);
    // A given reference that holds no table leaves the userdata bare, untold.
    LuaReference* number = nullptr;
    vm_->PushInt(5);
    vm_->GetReference(-1, number);
    vm_->Pop(1);
    testing::internal::CaptureStdout();
    vm_->PushObject(id, nullptr, number);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(lua_getmetatable(vm_->GetState(), -1));
    vm_->Pop(1);
    number->Release();
    // The pointer userdata held a reference nobody releases without __gc.
    thing->Release();
    thing->Release();
}

// Many types, some sharing the host's quick slots: every object still gets
// its own type's metatable.
TEST_F(LuaVMTest, ObjectsOfManyTypesEachGetTheirOwnMetatable) {
    lua_State* L = vm_->GetState();
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("Orbwire::IKind" + std::to_string(i));
        vm_->GetTypeTable(GetTypeId(names.back().c_str()), names.back().c_str())->Release();
    }
    for (int round = 0; round < 2; ++round) {
        for (const std::string& name : names) {
            vm_->PushObject(GetTypeId(name.c_str()), nullptr, nullptr);
            ASSERT_TRUE(lua_getmetatable(L, -1)) << name;
            lua_getfield(L, -1, "typename");
            EXPECT_EQ(std::string(lua_tostring(L, -1)), name);
            lua_settop(L, 0);
        }
    }
}

// What a __gc takes from its userdata: the pointer once, of its own type only.
TEST_F(LuaVMTest, TakeObjectGivesThePointerOnceAndOnlyForItsType) {
    const LuaTypeId id = GetTypeId("Orbwire::IThing");
    vm_->GetTypeTable(id, "Orbwire::IThing")->Release();
    Thing thing;
    vm_->PushObject(id, static_cast<RefCounted*>(&thing), nullptr);
    EXPECT_EQ(vm_->TakeObject(-1, GetTypeId("Orbwire::IOther")), nullptr);
    EXPECT_EQ(vm_->TakeObject(-1, id), static_cast<RefCounted*>(&thing));
    EXPECT_EQ(vm_->TakeObject(-1, id), nullptr);
    void* p = &thing;
    EXPECT_TRUE(vm_->Get(-1, p));
    EXPECT_EQ(p, nullptr);
    // Copies and other values own no reference.
    const int64_t bytes = 7;
    vm_->PushObjectCopy(id, &bytes, sizeof bytes, nullptr);
    lua_pushlightuserdata(vm_->GetState(), &thing);
    vm_->PushInt(1);
    for (int index = -3; index <= -1; ++index) EXPECT_EQ(vm_->TakeObject(index, id), nullptr) << index;
    vm_->SetTop(0);
}

// The item's type: methods in the metatable, looked up through OOIndex.
class ScriptMethodCallTest : public LuaVMTest {
protected:
    void SetUp() override {
        LuaVMTest::SetUp();
        id_ = GetTypeId("Orbwire::IStoreItem");
        LuaReference* meta = vm_->GetTypeTable(id_, "Orbwire::IStoreItem");
        LuaReference* globals = nullptr;
        vm_->GetGlobals(globals);
        globals->SetFieldReference("Item", meta);
        globals->Release();
        meta->Release();
        ASSERT_TRUE(
            vm_->RunString("Item.__index = OOIndex "
                           "Item.__gc = function() end "
                           "function Item.Double(self, n) return n * 2 end "
                           "function Item.Fail(self, n) error('no') end "
                           "function Item.Text(self, n) return 'x' end"));
        thing_ = new Thing();
        thing_->AddRef();
    }
    void TearDown() override {
        LuaVMTest::TearDown();
        // The userdata of each call took a reference that __gc (a script
        // function here) does not release.
        while (thing_->GetRefCount() > 1) thing_->Release();
        thing_->Release();
    }
    LuaTypeId id_ = 0;
    Thing* thing_ = nullptr;
};

TEST_F(ScriptMethodCallTest, CallsAFoundMethodAndReadsItsInteger) {
    const struct {
        const char* method;
        bool found;
        bool result;
        int32_t value;
        bool logs;
    } cases[] = {{"Double", true, true, 10, false},
                 {"Missing", false, false, 5, false},
                 {"Fail", true, false, 5, true},
                 {"Text", true, false, 5, false}};
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        int32_t n = 5;
        {
            ScriptMethodCall call;
            call.Begin(vm_.Get(), thing_, id_, c.method);
            call.AddInt(5);
            EXPECT_EQ(call.WasFound(), c.found) << c.method;
            EXPECT_EQ(call.CallInt(n), c.result) << c.method;
        }
        EXPECT_EQ(n, c.value) << c.method;
        EXPECT_EQ(testing::internal::GetCapturedStdout().find("Runtime Error: ") == 0, c.logs) << c.method;
        EXPECT_EQ(vm_->GetTop(), 0) << c.method;
    }
}

// The exports' __gc: the userdata's reference released, its pointer cleared.
int ReleaseObject(lua_State* L) {
    LuaVM* vm = LuaVM::FromState(L);
    void* object = nullptr;
    if (vm->Get(1, object) && object != nullptr) {
        vm->ClearObject(1);
        static_cast<RefCounted*>(object)->Release();
    }
    return 0;
}

// A store item that tells scripts which one it is.
class Numbered : public Thing {
public:
    explicit Numbered(int32_t n) : n_(n) {}
    static int Which(lua_State* L) {
        void* object = nullptr;
        if (!LuaVM::FromState(L)->Get(1, object) || object == nullptr) return 0;
        lua_pushinteger(L, static_cast<Numbered*>(static_cast<RefCounted*>(object))->n_);
        return 1;
    }

private:
    int32_t n_;
};

class CallObjectTest : public ScriptMethodCallTest {
protected:
    void SetUp() override {
        ScriptMethodCallTest::SetUp();
        LuaReference* meta = vm_->GetTypeTable(id_, "Orbwire::IStoreItem");
        meta->SetFieldFunction("__gc", &ReleaseObject);
        meta->SetFieldFunction("Which", &Numbered::Which);
        meta->Release();
        ASSERT_TRUE(
            vm_->RunString("function Item.Keep(self, n) same = rawequal(kept, self) kept = self return n end "
                           "function Item.Pair(self, other, n) return rawequal(self, other) and 1 or 2 end"));
    }
    bool Call(RefCounted* item, const char* method, int32_t& out, RefCounted* other = nullptr,
              LuaTypeId otherType = 0) {
        ScriptMethodCall call;
        call.Begin(vm_.Get(), item, id_, method);
        if (other != nullptr) call.AddObject(other, otherType);
        call.AddInt(1);
        return call.CallInt(out);
    }
};

// Every call hands the script a userdata of its own, holding one reference
// that its __gc gives back once scripts let go of it.
TEST_F(CallObjectTest, EachCallMakesAUserdataThatOwnsOneReference) {
    const int32_t before = thing_->GetRefCount();
    int32_t n = 0;
    ASSERT_TRUE(Call(thing_, "Keep", n));
    ASSERT_TRUE(Call(thing_, "Keep", n));
    EXPECT_EQ(Eval("return same"), "false");
    // The first call's userdata is unreachable now; the second is kept.
    vm_->CollectGarbage();
    EXPECT_EQ(thing_->GetRefCount(), before + 1);
    Eval("kept = nil");
    vm_->CollectGarbage();
    EXPECT_EQ(thing_->GetRefCount(), before);
    // The same object as argument is another userdata too.
    const LuaTypeId other = GetTypeId("Orbwire::IUser");
    LuaReference* userMeta = vm_->GetTypeTable(other, "Orbwire::IUser");
    userMeta->SetFieldFunction("__gc", &ReleaseObject);
    userMeta->Release();
    ASSERT_TRUE(Call(thing_, "Pair", n, thing_, other));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(vm_->GetTop(), 0);
    vm_->CollectGarbage();
    EXPECT_EQ(thing_->GetRefCount(), before);
}

// Many objects called in turn: each call hands the script its own object,
// and every reference comes back once scripts let go.
TEST_F(CallObjectTest, ManyObjectsEachGetTheirOwnUserdata) {
    constexpr int32_t kCount = 400;
    std::vector<RefPtr<Numbered>> items;
    for (int32_t i = 0; i < kCount; ++i) items.emplace_back(new Numbered(i));
    for (int round = 0; round < 2; ++round) {
        for (int32_t i = 0; i < kCount; ++i) {
            int32_t n = -1;
            ASSERT_TRUE(Call(items[i].Get(), "Which", n)) << i;
            EXPECT_EQ(n, i);
        }
    }
    Eval("kept = nil");
    vm_->CollectGarbage();
    for (const RefPtr<Numbered>& item : items) EXPECT_EQ(item->GetRefCount(), 1);
}

TEST_F(ScriptMethodCallTest, ACallNeverMadeLeavesTheStackAsItWas) {
    {
        ScriptMethodCall call;
        call.Begin(vm_.Get(), thing_, id_, "Double");
        EXPECT_TRUE(call.WasFound());
    }
    EXPECT_EQ(vm_->GetTop(), 0);
}

}  // namespace
}  // namespace Orbwire
