/*
 * Wraps one Lua state as a sandbox with an instruction and a memory budget, and gives the host
 * typed access to its stack, tables and objects. Lua's allocations pass through Allocate and
 * running code through Hook; both charge counters that Call starts afresh at the outermost script
 * call. stopped_ carries a spent budget through nested calls until that outermost call ends. Host
 * objects travel as userdata blocks with a type id, a mode and a pointer or copied bytes. Script
 * files are found through a stack of include folders. ScriptMethodCall builds on Call to run one
 * method of an object.
 */
#include "OrbwireAPI/Public/LuaVM.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include <lua.hpp>

#include "OrbwireAPI/Public/IUser.h"
#include "OrbwireAPI/Public/LuaReference.h"
#include "OrbwireAPI/Source/LuaInternal.h"
#include "OrbwireAPI/Source/LuaLookup.h"
#include "config/Deployment.h"

namespace Orbwire {

namespace {

// The standard 32-bit FNV parameters. Type ids depend on them, so every id must be made with the
// same pair.
constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;
constexpr size_t kLogLineBytes = 512;
constexpr size_t kErrorLineBytes = 256;
constexpr size_t kBridgeErrorBytes = 512;
// The instruction hook runs every this many VM instructions.
constexpr int kHookInterval = 1000;
// What a C function costs in VM instructions: its call, the bytes of its
// string arguments and the elements of its table arguments (the library
// functions' time grows with those), and the bytes a script allocates (what
// string.rep and its kind spend their time on).
constexpr uint64_t kCFunctionCallCost = 16;
// A string argument of 1600 bytes adds 100 instructions to the call; one under 16 bytes adds
// nothing.
constexpr uint64_t kArgumentBytesPerInstruction = 16;
constexpr uint64_t kTableElementsPerInstruction = 4;
constexpr uint64_t kAllocatedBytesPerInstruction = 16;
// Nested tables printed by DumpTable; a cycle stops here.
constexpr int kDumpDepth = 16;
// lua_next leaves a key and a value on the stack at each level.
constexpr int kDumpSlotsPerLevel = 2;
// The userdata block: type id, mode, then the pointer or the copied bytes.
constexpr size_t kObjectHeader = 8;
// A script file larger than this is not read.
constexpr uint64_t kMaxScriptFileBytes = 4u << 20;
// What getmetatable gives for a host type's object.
constexpr const char* kProtectedMetatable = "locked";
// The texts of LuaVM::LookupKey, in its order.
constexpr std::string_view kLookupKeyNames[] = {"__index", "__cindex", "__super", "__data", "__gc"};
// Fails the build when a key is added to the enum but not to the texts, which are indexed by it.
static_assert(std::size(kLookupKeyNames) == static_cast<size_t>(LuaVM::LookupKey::kCount));

// One slot for the whole process: a later error from any VM replaces the earlier one.
struct BridgeErrorSlot {
    LuaVM* vm = nullptr;
    char text[kBridgeErrorBytes] = {};
};
BridgeErrorSlot g_lastError;

// One log line on standard output, cut to the line limit. Never a format.
void LogLine(const char* text) {
    char line[kLogLineBytes];
    std::snprintf(line, sizeof line, "%s", text != nullptr ? text : "");
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The format must hold exactly one %s and come from this code, never from a script.
void LogFormatted(const char* format, const char* argument) {
    char line[kErrorLineBytes];
    std::snprintf(line, sizeof line, format, argument != nullptr ? argument : "");
    LogLine(line);
}

// The text of an error value; other kinds by their type name.
const char* ErrorText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) return lua_tostring(L, index);
    return luaL_typename(L, index);
}

// The whole text must be a decimal number: an empty value or "12k" gives the fallback. A plain "0"
// is accepted, and the budget checks read a limit of 0 as no limit.
uint64_t ParseSetting(const char* key, uint64_t fallback) {
    const std::string text = Tunemoor::Config::Get(key);
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    return (end != nullptr && *end == '\0' && !text.empty()) ? v : fallback;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The working name of a script file: lowercased, forward slashes. Absolute
// names and ".." parts would leave the script folder: refused.
bool MakeWorkingName(const char* path, std::string& out) {
    // "UI\Main.lua" becomes "ui/main.lua". Only ASCII letters are lowered, whatever the locale.
    out.clear();
    for (const char* p = path; *p != '\0'; ++p) {
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '\\') c = '/';
        out += c;
    }
    // A colon is refused anywhere in the name, which covers drive prefixes such as "c:".
    if (out.empty() || out[0] == '/' || out.find(':') != std::string::npos) return false;
    size_t start = 0;
    while (start <= out.size()) {
        const size_t slash = out.find('/', start);
        const size_t end = slash == std::string::npos ? out.size() : slash;
        // Only a part that is exactly ".." is refused; a name such as "..a" passes.
        if (out.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace

// Access for the C-style callbacks of this file.
struct LuaVMAccess {
    // Static members give Lua plain function pointers, while the struct as a whole can reach the
    // private state of LuaVM.
    static void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize);
    static void Hook(lua_State* L, lua_Debug* ar);
    static uint64_t CFunctionCost(lua_State* L);
    static int GuardedProtectedCall(lua_State* L);
    static int GuardedProtectedCallWithHandler(lua_State* L);
    static int TextOnlyLoad(lua_State* L);
    static int SetMetatableWithoutFinalizer(lua_State* L);
    static int Include(lua_State* L, LuaVM* vm);
    static int Compile(lua_State* L, LuaVM* vm);
    static int CompileString(lua_State* L, LuaVM* vm);
    static int PrintString(lua_State* L, LuaVM* vm);
    static int Panic(lua_State* L);
};

void SetBridgeError(LuaVM* vm, const char* message, const char* file, int line) {
    g_lastError.vm = vm;
    std::snprintf(g_lastError.text, sizeof g_lastError.text, "%s @ %s%d", message, file, line);
}

// The pointer leads into the shared slot, so the text changes with the next SetBridgeError. It is
// empty before the first error.
const char* GetLastBridgeError() {
    return g_lastError.text;
}

// FNV-1a over the last part of a qualified name, leaving out spaces, tabs, & and *.
// "Orbwire::IUser*" and "IUser" therefore share one id, while "const Orbwire::IUser" gets another
// through the extra step at the end.
LuaTypeId GetTypeId(const char* typeName) {
    uint32_t h = kFnvBasis;
    for (const char* p = typeName; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == ':') {
            // Starting again at each colon drops the namespace, along with a const written before
            // it.
            h = kFnvBasis;
        } else if (c != ' ' && c != '\t' && c != '&' && c != '*') {
            h = (h ^ c) * kFnvPrime;
        }
    }
    const char* k = std::strstr(typeName, "const");
    while (k != nullptr) {
        // strstr matched five characters, so k[5] is at worst the terminator. The blank after it
        // keeps a name that merely begins with "const" from counting as a qualifier.
        if (k[5] == ' ' || k[5] == '\t') {
            h = (h ^ 0x43u) * kFnvPrime;
            break;
        }
        k = std::strstr(k + 1, "const");
    }
    return h;
}

LuaLimits GetDefaultLuaLimits() {
    return LuaLimits{ParseSetting("ORBWIRE_SCRIPT_INSTRUCTION_LIMIT", 50000000u),
                     static_cast<size_t>(ParseSetting("ORBWIRE_SCRIPT_MEMORY_BYTES", 64u << 20))};
}

// --- the sandbox's allocator, hook and guarded library functions ----------

void* LuaVMAccess::Allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* vm = static_cast<LuaVM*>(ud);
    // For a new block Lua passes a kind of object in osize, not a size, so the old size counts as
    // 0.
    const size_t old = ptr != nullptr ? osize : 0;
    if (nsize == 0) {
        // Small blocks of each size are kept for the next of that size: a
        // method call's userdata come and go with every call.
        if (ptr != nullptr && old <= LuaVM::kSpareBlockBytes &&
            vm->spareBlocks_[old].size() < LuaVM::kSpareBlocksPerSize)
            vm->spareBlocks_[old].push_back(ptr);
        else
            std::free(ptr);
        // A spare block no longer counts as in use, although its memory has not gone back to the
        // system.
        vm->memoryInUse_ -= old;
        return nullptr;
    }
    // Only a running script's own allocations may be refused: a refusal is a
    // Lua error, and library code must never be jumped over.
    const size_t limit = vm->limits_.memoryBytes;
    // Only growth can be refused, since Lua relies on shrinking a block never failing. Subtracting
    // old first avoids counting the block twice.
    if (vm->allocationMayFail_ && limit != 0 && nsize > old &&
        vm->memoryInUse_ + vm->keptBytes_ - old + nsize > limit) {
        // What scripts kept may have gone since it was measured.
        vm->MeasureKeptMemory();
        if (vm->memoryInUse_ + vm->keptBytes_ - old + nsize > limit) return nullptr;
    }
    void* block = nullptr;
    // Spares are filed by exact size and serve only new blocks; resizing an existing one goes
    // through realloc.
    if (ptr == nullptr && nsize <= LuaVM::kSpareBlockBytes && !vm->spareBlocks_[nsize].empty()) {
        block = vm->spareBlocks_[nsize].back();
        vm->spareBlocks_[nsize].pop_back();
    } else {
        block = std::realloc(ptr, nsize);
        // The old block stays valid and the counters are untouched, so Lua can collect and try
        // again.
        if (block == nullptr) return nullptr;
    }
    // Growing a block from 100 to 260 bytes raises the total by 160 and, in a running script,
    // charges 160 / 16 = 10 instructions.
    vm->memoryInUse_ = vm->memoryInUse_ - old + nsize;
    // Charged now, checked at the next hook: the allocator may not raise.
    if (vm->allocationMayFail_ && nsize > old)
        vm->instructions_ += (nsize - old) / kAllocatedBytesPerInstruction;
    return block;
}

// The hook's call event comes with the C function's frame entered and its
// arguments as the whole stack.
uint64_t LuaVMAccess::CFunctionCost(lua_State* L) {
    // One string argument of 1600 bytes costs 16 + 100 = 116. For a table, lua_rawlen gives the
    // length of its array part, so named fields add nothing.
    uint64_t cost = kCFunctionCallCost;
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        const int type = lua_type(L, i);
        if (type == LUA_TSTRING) cost += lua_rawlen(L, i) / kArgumentBytesPerInstruction;
        if (type == LUA_TTABLE) cost += lua_rawlen(L, i) / kTableElementsPerInstruction;
    }
    return cost;
}

void LuaVMAccess::Hook(lua_State* L, lua_Debug* ar) {
    // A tail call is always to a Lua function, whose instructions the count
    // event charges: the call itself costs nothing, as a plain call's does.
    if (ar->event == LUA_HOOKTAILCALL) return;
    // The allocator's pointer gives the VM, so the hook needs no lookup in the registry.
    LuaVM* vm = LuaVM::FromState(L);
    if (ar->event == LUA_HOOKCALL) {
        // "f" is the cheap question: a Lua function's call pays for it too.
        if (!lua_getinfo(L, "f", ar)) return;
        const bool cFunction = lua_iscfunction(L, -1);
        lua_pop(L, 1);
        if (!cFunction) return;
        // The charge is made even when the check below is put off, so the cost of nested library
        // calls is not lost.
        vm->instructions_ += CFunctionCost(L);
        // Library code calling back into Lua is never jumped over: the next
        // check in the script's own code stops it.
        if (!vm->allocationMayFail_) return;
    } else {
        // A count event arrives after each full interval, so a script may run up to that many
        // instructions past its limit before it is noticed.
        vm->instructions_ += kHookInterval;
    }
    const LuaLimits& limits = vm->limits_;
    bool over = limits.instructions != 0 && vm->instructions_ > limits.instructions;
    // Memory is tested on count events only. A full collection and a fresh measure come first, so
    // garbage alone does not stop a script.
    if (!over && ar->event != LUA_HOOKCALL && limits.memoryBytes != 0 &&
        vm->memoryInUse_ + vm->keptBytes_ > limits.memoryBytes) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        vm->MeasureKeptMemory();
        over = vm->memoryInUse_ + vm->keptBytes_ > limits.memoryBytes;
    }
    if (over || vm->stopped_) {
        // Stays set until the outermost Call returns. If an error handler or a nested call
        // swallows this error, the next hook raises it again.
        vm->stopped_ = true;
        luaL_error(L, "script stopped: it ran past its instruction or memory budget");
    }
}

// pcall and xpcall of scripts: a script stopped by its budget cannot catch
// that, the error goes on to the host.
int LuaVMAccess::GuardedProtectedCall(lua_State* L) {
    luaL_checkany(L, 1);
    // The call takes the function and its arguments off the stack, so what remains is exactly the
    // results or one error value.
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    // Tested before the status is reported: a stopped script must not get false and carry on.
    if (LuaVM::FromState(L)->stopped_) return lua_error(L);
    lua_pushboolean(L, status == LUA_OK);
    // The status goes below the results, giving the usual order of true followed by the values.
    lua_insert(L, 1);
    return lua_gettop(L);
}

int LuaVMAccess::GuardedProtectedCallWithHandler(lua_State* L) {
    const int n = lua_gettop(L);
    luaL_argcheck(L, n >= 2, 2, "value expected");
    // Turns f, h, a into h, f, a: the handler must sit below the function, at a fixed index that
    // lua_pcall can be given.
    lua_pushvalue(L, 1);  // f
    lua_copy(L, 2, 1);    // handler in slot 1
    lua_replace(L, 2);    // f in slot 2
    const int status = lua_pcall(L, n - 2, LUA_MULTRET, 1);
    if (LuaVM::FromState(L)->stopped_) return lua_error(L);
    lua_pushboolean(L, status == LUA_OK);
    // The handler's slot takes the status, which already stands in front of the results.
    lua_replace(L, 1);
    return lua_gettop(L);
}

// load(chunk [, chunkname [, mode [, env]]]) for text only; a chunk given
// as a reader function is refused.
int LuaVMAccess::TextOnlyLoad(lua_State* L) {
    size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    // lua_tolstring turns a number into a string in its own slot, so a number is compiled as text
    // too. Tables and functions give null and are refused.
    if (text == nullptr || lua_type(L, 1) != LUA_TSTRING) {
        lua_pushnil(L);
        lua_pushliteral(L, "load: only script text is accepted");
        return 2;
    }
    // Without a name the text itself names the chunk in messages. The mode argument is not read:
    // the loader is told "t" in each case.
    const char* name = luaL_optstring(L, 2, text);
    // Only an absent fourth argument means no environment; an explicit nil is set as one.
    const int env = !lua_isnone(L, 4) ? 4 : 0;
    if (luaL_loadbufferx(L, text, length, name, "t") != LUA_OK) {
        lua_pushnil(L);
        // Moves nil below the message, so the script receives nil, message.
        lua_insert(L, -2);
        return 2;
    }
    if (env != 0) {
        lua_pushvalue(L, env);
        // The first upvalue of a loaded chunk is its _ENV. lua_setupvalue pops the value only when
        // it succeeds, hence the pop on null.
        if (lua_setupvalue(L, -2, 1) == nullptr) lua_pop(L, 1);
    }
    return 1;
}

// A script may not give its tables finalizers: they would run inside the
// collector, where no budget applies.
int LuaVMAccess::SetMetatableWithoutFinalizer(lua_State* L) {
    const int t = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    // A missing second argument has type none and is refused; removing a metatable needs an
    // explicit nil.
    luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
    if (luaL_getmetafield(L, 1, "__metatable")) return luaL_error(L, "cannot change a protected metatable");
    if (t == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        // A raw read finds the field itself and runs no __index. Lua decides about finalizing when
        // the metatable is set, which is why the field is looked for at this point.
        lua_rawget(L, 2);
        const bool finalizer = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (finalizer) return luaL_error(L, "__gc is not available to scripts");
    }
    // Drops extra arguments so the metatable is on top; lua_setmetatable pops it, and the table
    // remains as the result.
    lua_settop(L, 2);
    lua_setmetatable(L, 1);
    return 1;
}

// Reached when an error is raised outside any protected call. Lua would end the process on return,
// so the text is logged first.
int LuaVMAccess::Panic(lua_State* L) {
    LogFormatted("Lua panic: %s", ErrorText(L, -1));
    std::abort();
}

// --- the host's globals ----------------------------------------------------

int LuaVMAccess::Include(lua_State* L, LuaVM* vm) {
    const char* name = nullptr;
    if (!vm->IsType(1, LTYPE_STRING) || !vm->Get(1, name))
        return ORBWIRE_LUA_FAIL(vm, "(*vm)->IsType(1, LTYPE_STRING)");
    (void)L;
    // The file runs in its own protected Call: its errors are logged and the including script goes
    // on. A spent budget still stops that script at its next hook, because stopped_ is kept.
    vm->RunFile(name);
    return 0;
}

int LuaVMAccess::Compile(lua_State* L, LuaVM* vm) {
    const char* name = nullptr;
    if (!vm->IsType(1, LTYPE_STRING) || !vm->Get(1, name))
        return ORBWIRE_LUA_FAIL(vm, "(*vm)->IsType(1, LTYPE_STRING)");
    (void)L;
    // On success LoadFile has left the compiled function on the stack as the result; on failure
    // the script receives nothing.
    return vm->LoadFile(name) ? 1 : 0;
}

int LuaVMAccess::CompileString(lua_State* L, LuaVM* vm) {
    const char* text = nullptr;
    if (!vm->IsType(1, LTYPE_STRING) || !vm->Get(1, text))
        return ORBWIRE_LUA_FAIL(vm, "(*vm)->IsType(1, LTYPE_STRING)");
    (void)L;
    return vm->LoadString(text) ? 1 : 0;
}

int LuaVMAccess::PrintString(lua_State* L, LuaVM* vm) {
    const char* text = nullptr;
    if (!vm->IsType(1, LTYPE_STRING) || !vm->Get(1, text))
        return ORBWIRE_LUA_FAIL(vm, "(*vm)->IsType(1, LTYPE_STRING)");
    (void)L;
    LogLine(text);
    return 0;
}

// --- making and closing ----------------------------------------------------

LuaVM* LuaVM::Create() {
    // The caller owns the one reference taken here. The object exists even if Lua could not make a
    // state, so test IsOpen.
    auto* vm = new LuaVM();
    vm->AddRef();
    return vm;
}

// Works only for states made by this class, since it takes the allocator's user pointer to be a
// LuaVM.
LuaVM* LuaVM::FromState(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<LuaVM*>(ud);
}

LuaVM::LuaVM() : limits_(GetDefaultLuaLimits()) {
    // The allocator's user pointer leads every bridge function back here.
    state_ = lua_newstate(&LuaVMAccess::Allocate, this);
    // Without a state there is no handle either; Close and the destructor allow for both being
    // null.
    if (state_ == nullptr) return;
    handle_ = new Handle();
    handle_->AddRef();
    handle_->vm = this;
    handle_->L = state_;
    lua_State* L = state_;
    lua_atpanic(L, &LuaVMAccess::Panic);

    for (size_t i = 0; i < static_cast<size_t>(LookupKey::kCount); ++i) {
        // The registry slot keeps the string alive, so the stored text pointer stays valid for
        // IsLookupKey until the state closes.
        lookupKeyTexts_[i] = lua_pushlstring(L, kLookupKeyNames[i].data(), kLookupKeyNames[i].size());
        lookupKeySlots_[i] = luaL_ref(L, LUA_REGISTRYINDEX);
    }

    // The sandbox's libraries: base, string, table, math, and three of os.
    luaL_requiref(L, "_G", luaopen_base, 1);
    luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
    luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
    luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
    // Each luaL_requiref leaves a copy of its library on the stack.
    lua_pop(L, 4);
    // luaopen_os is called directly, so the full library never becomes a global; three functions
    // are copied to a new table and the full one is popped.
    lua_pushcfunction(L, luaopen_os);
    lua_call(L, 0, 1);
    lua_createtable(L, 0, 3);
    for (const char* name : {"time", "clock", "date"}) {
        lua_getfield(L, -2, name);
        lua_setfield(L, -2, name);
    }
    lua_setglobal(L, LUA_OSLIBNAME);
    lua_pop(L, 1);
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    // Precompiled chunks are neither produced nor accepted: load takes text only.
    lua_setfield(L, -2, "dump");
    lua_pop(L, 1);

    LuaReference* globals = nullptr;
    GetGlobals(globals);
    globals->SetFieldNil("dofile");
    globals->SetFieldNil("loadfile");
    // These replace the functions the base library has just installed, so they must come after it.
    globals->SetFieldFunction("load", &LuaVMAccess::TextOnlyLoad);
    globals->SetFieldFunction("loadstring", &LuaVMAccess::TextOnlyLoad);
    globals->SetFieldFunction("pcall", &LuaVMAccess::GuardedProtectedCall);
    globals->SetFieldFunction("xpcall", &LuaVMAccess::GuardedProtectedCallWithHandler);
    globals->SetFieldFunction("setmetatable", &LuaVMAccess::SetMetatableWithoutFinalizer);
    globals->SetFieldFunction("include", &LuaBridge<&LuaVMAccess::Include>);
    globals->SetFieldFunction("compile", &LuaBridge<&LuaVMAccess::Compile>);
    globals->SetFieldFunction("compilestring", &LuaBridge<&LuaVMAccess::CompileString>);
    globals->SetFieldFunction("printstring", &LuaBridge<&LuaVMAccess::PrintString>);
    InstallLookupGlobals(globals);
    globals->Release();

    // Installed last, so that the setup above is not charged to any budget.
    lua_sethook(L, &LuaVMAccess::Hook, LUA_MASKCOUNT | LUA_MASKCALL, kHookInterval);
}

// May be called more than once; the destructor calls it again. References and registry slots go
// first, while the state still exists.
void LuaVM::Close() {
    if (state_ == nullptr) return;
    for (auto& entry : typeTables_) entry.second->Release();
    typeTables_.clear();
    // The cached slot numbers mean nothing once their references are released.
    for (TypeTableSlot& cached : typeTableSlots_) cached = {};
    for (const InternedName& interned : internedNames_) luaL_unref(state_, LUA_REGISTRYINDEX, interned.slot);
    internedNames_.clear();
    lua_State* L = state_;
    // Pending __gc may release library objects that free their own
    // references: those must still see an open state.
    lua_close(L);
    state_ = nullptr;
    // The handle can outlive the state, and its holders learn from the null pointer that the state
    // is gone.
    if (handle_ != nullptr) handle_->L = nullptr;
}

LuaVM::~LuaVM() {
    Close();
    // Must follow Close: lua_close frees its blocks through Allocate, which may put them on these
    // lists.
    for (auto& blocks : spareBlocks_)
        for (void* block : blocks) std::free(block);
    if (spareStackReference_ != nullptr) {
        spareStackReference_->Release();
        spareStackReference_ = nullptr;
    }
    if (handle_ != nullptr) {
        // Other holders may keep the handle alive, so its way back to this object is cut before
        // the release.
        handle_->vm = nullptr;
        handle_->Release();
        handle_ = nullptr;
    }
    includes_.clear();
    marks_.clear();
}

// --- stack operations ------------------------------------------------------

lua_State* LuaVM::GetState() {
    return state_;
}
void LuaVM::PushNil() {
    lua_pushnil(state_);
}
void LuaVM::PushFloat(float v) {
    lua_pushnumber(state_, static_cast<double>(v));
}
void LuaVM::PushDouble(double v) {
    lua_pushnumber(state_, v);
}
void LuaVM::PushInt(int32_t v) {
    lua_pushinteger(state_, v);
}
// Null becomes nil, so callers can pass an optional text without a test.
void LuaVM::PushString(const char* text) {
    if (text == nullptr) {
        lua_pushnil(state_);
    } else {
        lua_pushstring(state_, text);
    }
}
void LuaVM::PushLString(const char* text, size_t length) {
    lua_pushlstring(state_, text, length);
}
void LuaVM::PushFunction(lua_CFunction f) {
    lua_pushcfunction(state_, f);
}
void LuaVM::PushBool(bool v) {
    lua_pushboolean(state_, v ? 1 : 0);
}
void LuaVM::Pop(int32_t n) {
    lua_pop(state_, n);
}

// Numbers and numeric strings are accepted, so "12" gives 12. On failure out keeps its old value.
bool LuaVM::Get(int32_t index, double& out) {
    const int t = lua_type(state_, index);
    if (t != LUA_TNUMBER && t != LUA_TSTRING) return false;
    int ok = 0;
    const lua_Number n = lua_tonumberx(state_, index, &ok);
    if (ok == 0) return false;
    out = n;
    return true;
}

bool LuaVM::Get(int32_t index, int32_t& out) {
    double d = 0;
    if (!Get(index, d)) return false;
    // Toward zero, and inside the int range (a cast of a larger double is undefined).
    if (d != d) d = 0;
    // 3.9 gives 3, -3.9 gives -3, and 1e12 is held at 2147483647.
    if (d >= 2147483647.0) d = 2147483647.0;
    if (d <= -2147483648.0) d = -2147483648.0;
    out = static_cast<int32_t>(d);
    return true;
}

bool LuaVM::Get(int32_t index, float& out) {
    double d = 0;
    if (!Get(index, d)) return false;
    out = static_cast<float>(d);
    return true;
}

bool LuaVM::Get(int32_t index, const char*& out) {
    size_t length = 0;
    return Get(index, out, length);
}

// A number is turned into a string in its own slot, so do not use this on a key during lua_next.
// The pointer belongs to Lua and is valid only while that string is kept alive.
bool LuaVM::Get(int32_t index, const char*& out, size_t& length) {
    const int t = lua_type(state_, index);
    if (t != LUA_TNUMBER && t != LUA_TSTRING) return false;
    out = lua_tolstring(state_, index, &length);
    return out != nullptr;
}

// Strict, unlike a Lua condition: nil or a number is refused and not read as false or true.
bool LuaVM::Get(int32_t index, bool& out) {
    if (lua_type(state_, index) != LUA_TBOOLEAN) return false;
    out = lua_toboolean(state_, index) != 0;
    return true;
}

// Checks the block's shape but not its type id, which is the caller's task. The result can be true
// with a null object, once ClearObject or TakeObject has emptied the block.
bool LuaVM::Get(int32_t index, void*& object) {
    object = nullptr;
    if (lua_type(state_, index) != LUA_TUSERDATA || lua_rawlen(state_, index) < kObjectHeader) return false;
    auto* block = static_cast<unsigned char*>(lua_touserdata(state_, index));
    uint32_t mode = 0;
    std::memcpy(&mode, block + 4, sizeof mode);
    if (mode == static_cast<uint32_t>(LuaObjectMode::kCopy)) {
        // For a copy the object is the userdata's own bytes, so the pointer is valid only while
        // Lua keeps that userdata.
        object = block + kObjectHeader;
        return true;
    }
    if (lua_rawlen(state_, index) < kObjectHeader + sizeof(void*)) return false;
    std::memcpy(&object, block + kObjectHeader, sizeof object);
    return true;
}

bool LuaVM::GetStackReference(int32_t index, LuaReference*& out) {
    // A count of 1 means that only the VM holds the spare, so it can be pointed at another index
    // without disturbing anyone.
    if (spareStackReference_ != nullptr && spareStackReference_->GetRefCount() == 1) {
        spareStackReference_->slot_ = index;
        spareStackReference_->height_ = lua_gettop(state_);
        out = spareStackReference_;
        out->AddRef();
        return true;
    }
    out = new LuaReference(this, LuaReferenceKind::kStack, index, lua_gettop(state_));
    out->AddRef();
    // The first reference made becomes the spare and gets a second count for the VM. Those made
    // while it is busy are ordinary ones.
    if (spareStackReference_ == nullptr) {
        spareStackReference_ = out;
        spareStackReference_->AddRef();
    }
    return true;
}

void LuaVM::PushInternedName(LuaTypeId type, const char* name) {
    // Few call sites name methods: past this many, names are pushed as they come.
    constexpr size_t kMaxInternedNames = 64;
    for (const InternedName& interned : internedNames_) {
        if (interned.type == type && interned.text == name) {
            lua_rawgeti(state_, LUA_REGISTRYINDEX, interned.slot);
            return;
        }
    }
    lua_pushstring(state_, name);
    // When the table is full the string is already pushed, so the result is the same but is not
    // remembered.
    if (internedNames_.size() >= kMaxInternedNames) return;
    // luaL_ref pops the copy and leaves the original on the stack for the caller.
    lua_pushvalue(state_, -1);
    internedNames_.push_back({type, name, luaL_ref(state_, LUA_REGISTRYINDEX)});
}

void LuaVM::PushLookupKey(LookupKey key) {
    lua_rawgeti(state_, LUA_REGISTRYINDEX, lookupKeySlots_[static_cast<size_t>(key)]);
}

// The length is compared first, so memcmp stays within both texts. Equal pointers settle the usual
// case, as Lua shares short strings.
bool LuaVM::IsLookupKey(const char* text, size_t length, LookupKey key) const {
    const size_t i = static_cast<size_t>(key);
    const char* own = lookupKeyTexts_[i];
    return length == kLookupKeyNames[i].size() && (text == own || std::memcmp(text, own, length) == 0);
}

// The copy is needed because luaL_ref pops its value; the stack ends as it began. The caller owns
// the count and must release it.
bool LuaVM::GetReference(int32_t index, LuaReference*& out) {
    lua_pushvalue(state_, index);
    const int slot = luaL_ref(state_, LUA_REGISTRYINDEX);
    out = new LuaReference(this, LuaReferenceKind::kRegistry, slot, 0);
    out->AddRef();
    return true;
}

bool LuaVM::GetGlobals(LuaReference*& out) {
    out = new LuaReference(this, LuaReferenceKind::kGlobals, LuaReference::kGlobalsSlot, 0);
    out->AddRef();
    return true;
}

// The registry reference keeps the table alive after the pop. The caller owns the returned count.
LuaReference* LuaVM::NewScriptTable() {
    if (state_ == nullptr) return nullptr;
    LuaReference* table = nullptr;
    NewTable();
    GetReference(-1, table);
    Pop(1);
    return table;
}

bool LuaVM::ChargeScriptMemory(size_t bytes) {
    const size_t limit = limits_.memoryBytes;
    // Outside a script call, or without a limit, nothing is charged and nothing is refused.
    if (callDepth_ == 0 || limit == 0) return true;
    // With a limit of 100, 60 in use and 30 kept, a charge of 20 would reach 110 and force a
    // collection; if that leaves 40 in use, 90 fits. Testing bytes alone first keeps a huge value
    // from wrapping the sum.
    if (bytes > limit || memoryInUse_ + keptBytes_ + bytes > limit) {
        // Garbage may hold the room: collect once, and count what is still
        // kept, before refusing.
        lua_gc(state_, LUA_GCCOLLECT, 0);
        MeasureKeptMemory();
        if (bytes > limit || memoryInUse_ + keptBytes_ + bytes > limit) {
            // No error is raised here; the flag makes the next check in the script's own code
            // raise it.
            stopped_ = true;
            return false;
        }
    }
    keptBytes_ += bytes;
    // The added bytes are an estimate until the next measure replaces the total.
    keptStale_ = true;
    return true;
}

// Counted once the recording ends with someone holding it; from then on its
// bytes stay in the shared total until the last holder lets go.
class LuaVM::RecordedCharge {
public:
    RecordedCharge(std::shared_ptr<RecordedBytes> total, size_t bytes)
        : total_(std::move(total)), bytes_(bytes) {}
    // Not copyable, since each copy would take the bytes off the total again when destroyed.
    RecordedCharge(const RecordedCharge&) = delete;
    RecordedCharge& operator=(const RecordedCharge&) = delete;
    ~RecordedCharge() {
        // A change that nobody kept was never added to the total, so nothing is taken off. The
        // released flag makes the next measure run.
        if (!counted_) return;
        total_->bytes -= bytes_;
        total_->released = true;
    }
    size_t GetBytes() const { return bytes_; }
    // To be called once: a second call would add the bytes twice, while the destructor removes
    // them once.
    void Count() {
        counted_ = true;
        total_->bytes += bytes_;
    }

private:
    // Shared ownership lets a charge outlive the VM and still have a total to write to.
    std::shared_ptr<RecordedBytes> total_;
    size_t bytes_;
    bool counted_ = false;
};

// Recordings nest; the innermost one is at the back and must be ended first.
void LuaVM::BeginRecording(size_t bytes) {
    recordings_.push_back(std::make_shared<RecordedCharge>(recordedBytes_, bytes));
}

// Whoever keeps the change keeps this pointer too, and EndRecording tells from the extra count
// that it was kept. Null outside a recording.
std::shared_ptr<LuaVM::RecordedCharge> LuaVM::TakeRecordingCharge() const {
    return recordings_.empty() ? nullptr : recordings_.back();
}

bool LuaVM::EndRecording() {
    if (recordings_.empty()) return true;
    std::shared_ptr<RecordedCharge> charge = std::move(recordings_.back());
    recordings_.pop_back();
    // Only this function holds it: nothing kept the change.
    if (charge.use_count() == 1) return true;
    // Refused or not, the change is kept: it counts from now on.
    const bool fits = ChargeScriptMemory(charge->GetBytes());
    charge->Count();
    keptStale_ = true;
    return fits;
}

// Takes off one hold and forgets the object at the last one. An object that is not held is
// ignored.
void LuaVM::LetGoObject(RefCounted* object) {
    auto it = heldObjects_.find(object);
    if (it == heldObjects_.end()) return;
    if (--it->second <= 0) heldObjects_.erase(it);
    keptStale_ = true;
}

void LuaVM::MeasureKeptMemory() {
    // Skipped unless something was charged, let go or released since the last measure.
    if (!keptStale_ && !recordedBytes_->released) return;
    // Replaces the running estimate with the recorded bytes plus what the optional callback
    // reports.
    keptBytes_ = recordedBytes_->bytes + (keptMeasure_ != nullptr ? keptMeasure_(this) : 0);
    keptStale_ = false;
    recordedBytes_->released = false;
}

// Returns the former setting, so that nested users can each put back what they found.
bool LuaVM::SuspendAllocationFailures() {
    const bool was = allocationMayFail_;
    allocationMayFail_ = false;
    return was;
}

// Expects the function and its arguments on top of the stack. On success the results replace them;
// on failure the error is logged and popped, and nothing is left in their place.
bool LuaVM::Call(int32_t args, int32_t results) {
    lua_State* L = state_;
    if (L == nullptr) return false;
    const bool outermost = callDepth_ == 0;
    // Only the outermost call gets a fresh budget. Nested ones go on spending it, so a script
    // gains nothing by calling back through the host.
    if (outermost) {
        instructions_ = 0;
        stopped_ = false;
        // Left over only when an error jumped past the end of a recording.
        recordings_.clear();
    }
    // Library code may have suspended failures before calling a script, so its setting is restored
    // afterwards.
    const bool allowed = allocationMayFail_;
    ++callDepth_;
    allocationMayFail_ = true;
    const int status = lua_pcall(L, args, results, 0);
    allocationMayFail_ = allowed;
    --callDepth_;
    if (outermost) stopped_ = false;
    bool ok = true;
    if (status != LUA_OK) {
        char line[kErrorLineBytes];
        std::snprintf(line, sizeof line, "Runtime Error: %s\n", ErrorText(L, -1));
        lua_pop(L, 1);
        LogLine(line);
        ok = false;
    }
    if (outermost) {
        std::vector<std::function<void()>> tasks;
        // Swapped out before running, because a task may queue others or make a Call that runs the
        // new list itself. Tasks run after a failed call as well.
        tasks.swap(afterCall_);
        for (const auto& task : tasks) task();
    }
    return ok;
}

// Pairs with PopStackMark, which cuts the stack back to the height noted here; marks may nest.
void LuaVM::PushStackMark() {
    marks_.push_back(lua_gettop(state_));
}

void LuaVM::PopStackMark() {
    if (marks_.empty()) return;
    lua_settop(state_, marks_.back());
    marks_.pop_back();
}

// Gives the host type id for a userdata with a header and the plain Lua type otherwise, so both
// share one number space.
LuaTypeId LuaVM::GetType(int32_t index) {
    const int t = lua_type(state_, index);
    if (t == LUA_TNONE) return kLuaNoValue;
    if (t == LUA_TUSERDATA && lua_rawlen(state_, index) >= kObjectHeader) {
        uint32_t id = 0;
        std::memcpy(&id, lua_touserdata(state_, index), sizeof id);
        return id;
    }
    return static_cast<LuaTypeId>(t);
}

bool LuaVM::IsType(int32_t index, LuaTypeId type) {
    const int t = lua_type(state_, index);
    if (t == LUA_TNONE) return false;
    // Any full userdata matches the plain userdata type here, and its own host type id in the test
    // below.
    if (static_cast<LuaTypeId>(t) == type) return true;
    return t == LUA_TUSERDATA && GetType(index) == type;
}

bool LuaVM::IsOneOfTypes(int32_t index, const LuaTypeId* types, int32_t count) {
    // Compares with the exact id: a host object does not match the plain userdata type, unlike in
    // IsType.
    const LuaTypeId t = GetType(index);
    for (int32_t i = 0; i < count; ++i)
        if (types[i] == t) return true;
    return false;
}

bool LuaVM::IsNil(int32_t index) {
    return lua_type(state_, index) == LUA_TNIL;
}

void* LuaVM::NewUserData(size_t size) {
    return lua_newuserdata(state_, size);
}

bool LuaVM::PushTypeTable(LuaTypeId type) {
    // One entry per remainder: two types with the same remainder replace each other, which costs
    // only a map search. Slot 0 marks an unused entry.
    TypeTableSlot& cached = typeTableSlots_[type % kTypeTableSlots];
    if (cached.slot == 0 || cached.type != type) {
        auto it = typeTables_.find(type);
        if (it == typeTables_.end()) return false;
        // Only a registry reference has a slot that can be remembered; other kinds are pushed each
        // time.
        if (it->second->GetKind() != LuaReferenceKind::kRegistry) {
            it->second->Push();
            return true;
        }
        cached = {type, it->second->GetSlot()};
    }
    lua_rawgeti(state_, LUA_REGISTRYINDEX, cached.slot);
    return true;
}

// Leaves the new userdata on top of the stack. With 8-byte pointers, a pointer block takes 16
// bytes: the id at 0, the mode at 4 and the pointer at 8.
void LuaVM::PushObjectBlock(LuaTypeId type, LuaObjectMode mode, const void* payload, size_t length,
                            LuaReference* metatable) {
    lua_State* L = state_;
    auto* block = static_cast<unsigned char*>(lua_newuserdata(L, kObjectHeader + length));
    const uint32_t modeWord = static_cast<uint32_t>(mode);
    std::memcpy(block, &type, sizeof type);
    std::memcpy(block + 4, &modeWord, sizeof modeWord);
    if (length != 0) std::memcpy(block + kObjectHeader, payload, length);
    bool pushed = false;
    if (metatable != nullptr) {
        metatable->Push();
        pushed = true;
    } else {
        pushed = PushTypeTable(type);
    }
    if (pushed) {
        if (lua_type(L, -1) == LUA_TTABLE) {
            lua_setmetatable(L, -2);
            return;
        }
        lua_pop(L, 1);
    }
    // Only the type's own missing table is told: a caller's reference that
    // holds no table just leaves the userdata bare.
    if (metatable == nullptr) LogLine("Bad metatable.\n");
}

// Stores the address as it is and adds no count; callers that hand over a reference call AddRef
// first. Anything TakeObject may read back must be passed as a RefCounted pointer.
void LuaVM::PushObject(LuaTypeId type, void* object, LuaReference* metatable) {
    PushObjectBlock(type, LuaObjectMode::kPointer, &object, sizeof object, metatable);
}

void LuaVM::ClearObject(int32_t index) {
    if (lua_type(state_, index) != LUA_TUSERDATA || lua_rawlen(state_, index) < kObjectHeader + sizeof(void*))
        return;
    auto* block = static_cast<unsigned char*>(lua_touserdata(state_, index));
    uint32_t mode = 0;
    std::memcpy(&mode, block + 4, sizeof mode);
    // Copied bytes are left alone: they hold the object itself, not a pointer to it.
    if (mode != static_cast<uint32_t>(LuaObjectMode::kPointer)) return;
    void* const none = nullptr;
    std::memcpy(block + kObjectHeader, &none, sizeof none);
}

// Moves the pointer out of the block. Whatever count it carried passes to the caller, and a second
// call gives null.
RefCounted* LuaVM::TakeObject(int32_t index, LuaTypeId type) {
    // A light userdata has no length: only a full one reads as a block.
    auto* block = static_cast<unsigned char*>(lua_touserdata(state_, index));
    if (block == nullptr || lua_rawlen(state_, index) < kObjectHeader + sizeof(void*)) return nullptr;
    uint32_t words[2] = {};
    std::memcpy(words, block, sizeof words);
    // The type must match exactly, because the void pointer is cast back without any further
    // check.
    if (words[0] != type || words[1] != static_cast<uint32_t>(LuaObjectMode::kPointer)) return nullptr;
    void* object = nullptr;
    std::memcpy(&object, block + kObjectHeader, sizeof object);
    void* const none = nullptr;
    std::memcpy(block + kObjectHeader, &none, sizeof none);
    return static_cast<RefCounted*>(object);
}

// The bytes are copied with memcpy and no constructor runs, so this suits only plain data.
void LuaVM::PushObjectCopy(LuaTypeId type, const void* bytes, size_t length, LuaReference* metatable) {
    PushObjectBlock(type, LuaObjectMode::kCopy, bytes, length, metatable);
}

void LuaVM::NewTable() {
    lua_newtable(state_);
}
int32_t LuaVM::GetTop() {
    return lua_gettop(state_);
}
void LuaVM::SetTop(int32_t height) {
    lua_settop(state_, height);
}

// --- script files and text -------------------------------------------------

bool LuaVM::ScriptFileExists(const std::string& path) {
    if (fileHost_) return fileHost_->GetFileInfo(path.c_str()) == 0;
    return IsRegularFile(path);
}

// Needs a file host. On failure the text may be partly filled and must not be used.
bool LuaVM::ReadScriptFile(const std::string& path, std::string& text) {
    RefPtr<IHostFile> file = RefPtr<IHostFile>::Adopt(fileHost_->OpenFile(path.c_str(), FileMode::kRead));
    if (!file || !file->IsOpen()) return false;
    const int64_t size = file->GetSize();
    bool ok = size >= 0 && static_cast<uint64_t>(size) <= kMaxScriptFileBytes;
    if (ok) {
        text.assign(static_cast<size_t>(size), '\0');
        // A short read counts as failure, so a cut-off script is never compiled.
        ok = size == 0 || file->Read(text.size(), text.data(), text.size()) == text.size();
    }
    file->Close();
    return ok;
}

// With includes_ holding "ui", "parts/button.lua" is tried as "ui/parts/button.lua" and then as
// "parts/button.lua", both under the script folder.
bool LuaVM::ResolveScriptFile(const char* path, std::string& chosen, std::vector<std::string>& dirs) {
    std::string name;
    if (!MakeWorkingName(path, name)) return false;
    std::string root = scriptFolder_;
    if (!root.empty() && root.back() != '/') root += '/';
    std::string prefix;
    for (const std::string& d : includes_) prefix += d + "/";
    if (ScriptFileExists(root + prefix + name)) {
        chosen = root + prefix + name;
    } else if (ScriptFileExists(root + name)) {
        chosen = root + name;
    } else {
        return false;
    }
    // The caller gets the former stack to restore. The folders of the name are then pushed, so
    // "parts/button.lua" adds "parts" for the includes inside it.
    dirs = includes_;
    size_t start = 0;
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', start)) {
        includes_.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
    return true;
}

bool LuaVM::LoadChosenFile(const char* path, bool run) {
    std::string chosen;
    std::vector<std::string> kept;
    // includes_ changes only when a file was found, so nothing needs restoring here.
    if (!ResolveScriptFile(path, chosen, kept)) {
        char line[kLogLineBytes];
        std::snprintf(line, sizeof line, "Script Run Error: %s could not be found.", path);
        LogLine(line);
        return false;
    }
    // Text only: a precompiled chunk is refused by the loader.
    int status = LUA_ERRFILE;
    if (fileHost_) {
        std::string text;
        // The leading @ tells Lua that the chunk name is a file name, which shapes its messages.
        const std::string chunkName = "@" + chosen;
        if (ReadScriptFile(chosen, text)) {
            status = luaL_loadbufferx(state_, text.data(), text.size(), chunkName.c_str(), "t");
        } else {
            // Puts a message where the loader would have left one, so the failure branch below
            // serves both cases.
            lua_pushfstring(state_, "cannot read %s", chosen.c_str());
        }
    } else {
        status = luaL_loadfilex(state_, chosen.c_str(), "t");
    }
    if (status != LUA_OK) {
        char line[kErrorLineBytes];
        std::snprintf(line, sizeof line, "Compile error: %s\n", ErrorText(state_, -1));
        lua_pop(state_, 1);
        LogLine(line);
        includes_ = std::move(kept);
        return false;
    }
    // Runs before the folders are restored, so include calls in the file still see them. A runtime
    // error does not change the result, which tells only that the file was loaded.
    if (run) Call(0, 0);
    includes_ = std::move(kept);
    return true;
}

bool LuaVM::LoadFile(const char* path) {
    if (state_ == nullptr || path == nullptr) return false;
    return LoadChosenFile(path, false);
}

void LuaVM::RunFile(const char* path) {
    if (state_ == nullptr || path == nullptr) return;
    LoadChosenFile(path, true);
}

// On success the compiled function is left on the stack for the caller; on failure the stack is
// unchanged. The text also serves as the chunk name.
bool LuaVM::LoadString(const char* text) {
    if (state_ == nullptr || text == nullptr) return false;
    if (luaL_loadbufferx(state_, text, std::strlen(text), text, "t") != LUA_OK) {
        char line[kErrorLineBytes];
        std::snprintf(line, sizeof line, "Compile error: %s\n", ErrorText(state_, -1));
        lua_pop(state_, 1);
        LogLine(line);
        return false;
    }
    return true;
}

bool LuaVM::RunString(const char* text) {
    return LoadString(text) && Call(0, 0);
}

// Makes the metatable on first use and finds it by id from then on. The caller gets its own count
// and must release it.
LuaReference* LuaVM::GetTypeTable(LuaTypeId type, const char* typeName) {
    auto it = typeTables_.find(type);
    if (it != typeTables_.end()) {
        it->second->AddRef();
        return it->second;
    }
    if (state_ == nullptr) return nullptr;
    luaL_newmetatable(state_, typeName);
    lua_pushstring(state_, kProtectedMetatable);
    // getmetatable in a script then gives this text and not the table itself.
    lua_setfield(state_, -2, "__metatable");
    LuaReference* table = nullptr;
    GetReference(-1, table);
    lua_pop(state_, 1);
    typeTables_[type] = table;
    table->SetFieldString("typename", typeName);
    // The first count belongs to typeTables_ until Close, this second one to the caller.
    table->AddRef();
    return table;
}

void LuaVM::CollectGarbage() {
    if (state_ != nullptr) lua_gc(state_, LUA_GCCOLLECT, 0);
}

const char* LuaVM::GetVersion() {
    return "Lua 5.2";
}

namespace {

// A key's or value's text without converting it in place.
void AppendText(lua_State* L, int index, char* out, size_t size) {
    switch (lua_type(L, index)) {
        case LUA_TSTRING:
            std::snprintf(out, size, "%s", lua_tostring(L, index));
            break;
        case LUA_TNUMBER:
            // Formatted by hand because lua_tostring would turn a number key into a string in its
            // slot, and lua_next would then lose its place.
            std::snprintf(out, size, LUA_NUMBER_FMT, lua_tonumber(L, index));
            break;
        case LUA_TBOOLEAN:
            std::snprintf(out, size, "%s", lua_toboolean(L, index) ? "true" : "false");
            break;
        default:
            std::snprintf(out, size, "<%s>", luaL_typename(L, index));
            break;
    }
}

// Each level keeps its key and value on the stack while it walks the next.
void DumpTableAt(lua_State* L, int depth) {
    // If the stack cannot grow, this level is left out without a message.
    if (!lua_checkstack(L, kDumpSlotsPerLevel)) return;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_type(L, -1) == LUA_TTABLE) {
            // The nested table is on top, just where the next level expects it. Its key is not
            // printed, and past the depth limit it is skipped.
            if (depth < kDumpDepth) DumpTableAt(L, depth + 1);
        } else {
            char key[kErrorLineBytes];
            char value[kErrorLineBytes];
            AppendText(L, -2, key, sizeof key);
            AppendText(L, -1, value, sizeof value);
            std::printf("%s = %s\n", key, value);
        }
        // Drops the value only; lua_next needs the key to go on.
        lua_pop(L, 1);
    }
}

}  // namespace

void LuaVM::DumpTable(LuaReference* table) {
    if (state_ == nullptr || table == nullptr || !lua_checkstack(state_, 1)) return;
    table->Push();
    if (lua_type(state_, -1) == LUA_TTABLE) DumpTableAt(state_, 0);
    lua_pop(state_, 1);
    std::fflush(stdout);
}

void LuaVM::RaiseError(const char* text) {
    lua_pushstring(state_, text);
    lua_error(state_);
    std::abort();  // lua_error does not return
}

// --- script method calls ---------------------------------------------------

ScriptMethodCall::~ScriptMethodCall() {
    // A begun call that was never made leaves its item below; take it off.
    if (vm_ != nullptr && found_ && !called_ && vm_->IsOpen()) vm_->SetTop(base_);
}

// Leaves item, method, item on the stack: the lower item is kept below the call, the upper one is
// its first argument. If the method is not found the stack is restored, and the Add functions and
// CallInt then do nothing.
void ScriptMethodCall::Begin(LuaVM* vm, RefCounted* item, LuaTypeId typeId, const char* method) {
    vm_ = vm;
    args_ = 0;
    called_ = false;
    found_ = false;
    if (vm == nullptr || !vm->IsOpen() || item == nullptr || method == nullptr) return;
    base_ = vm->GetTop();
    // This count goes with the userdata pushed next.
    item->AddRef();
    vm->PushObject(typeId, item, nullptr);
    LuaReference* self = nullptr;
    vm->GetStackReference(-1, self);
    const bool isFunction = self->PushMethod(typeId, method);
    self->Release();
    if (!isFunction) {
        vm->Pop(1);
        return;
    }
    // The function sits above the item: put the item above as argument 1.
    lua_pushvalue(vm->GetState(), -2);
    args_ = 1;
    found_ = true;
}

// A null user adds no argument at all, not a nil, so later arguments move up one place.
void ScriptMethodCall::AddUser(IUser* user) {
    if (!found_ || user == nullptr) return;
    user->AddRef();
    static const LuaTypeId kUserType = GetTypeId("Orbwire::IUser");
    // The cast matters: the block holds a void pointer that TakeObject reads back as RefCounted.
    vm_->PushObject(kUserType, static_cast<RefCounted*>(user), nullptr);
    ++args_;
}

void ScriptMethodCall::AddObject(RefCounted* object, LuaTypeId typeId) {
    if (!found_ || object == nullptr) return;
    object->AddRef();
    vm_->PushObject(typeId, object, nullptr);
    ++args_;
}

void ScriptMethodCall::AddInt(int32_t n) {
    if (!found_) return;
    vm_->PushInt(n);
    ++args_;
}

// Makes the call once; a second try returns false. True means the script returned a number, cut
// toward zero and held within the int range.
bool ScriptMethodCall::CallInt(int32_t& out) {
    if (!found_ || called_) return false;
    const bool ok = vm_->Call(args_, 1);
    bool number = false;
    // Get would also accept a numeric string, so the type is tested first.
    if (ok) number = lua_type(vm_->GetState(), -1) == LUA_TNUMBER && vm_->Get(-1, out);
    // Removes the kept item along with any result, after success and failure alike.
    vm_->SetTop(base_);
    called_ = true;
    return number;
}

}  // namespace Orbwire
