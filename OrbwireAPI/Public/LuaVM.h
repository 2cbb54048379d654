// The online client's script host: one Lua 5.2 state per client, with typed
// stack operations, object userdata tagged by type id, per-type metatables,
// script files and text, and a small call object for script methods.
//
// Scripts arrive with the signed static data, so the state is a sandbox:
// base (without dofile/loadfile, with a text-only load), string (without
// dump), table, math and an os holding only time, clock and date; files only
// below the script folder; an instruction budget and a memory budget per
// outermost call.
//
// Lua is built as C: a Lua error is a longjmp. Every call into Lua code is a
// protected call, and the bridge functions Lua calls keep no C++ object with
// a destructor alive where an error can be raised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "OrbwireAPI/Public/Host.h"
#include "OrbwireAPI/Public/RefCounted.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace Orbwire {

class IUser;
class LuaReference;
class LuaVM;

// Lua 5.2's type codes. A host-made userdata reports its type id instead.
using LuaTypeId = uint32_t;
inline constexpr LuaTypeId LTYPE_NIL = 0;
inline constexpr LuaTypeId LTYPE_BOOLEAN = 1;
inline constexpr LuaTypeId LTYPE_LIGHTUSERDATA = 2;
inline constexpr LuaTypeId LTYPE_NUMBER = 3;
inline constexpr LuaTypeId LTYPE_STRING = 4;
inline constexpr LuaTypeId LTYPE_TABLE = 5;
inline constexpr LuaTypeId LTYPE_FUNCTION = 6;
inline constexpr LuaTypeId LTYPE_USERDATA = 7;
inline constexpr LuaTypeId LTYPE_THREAD = 8;
// GetType of a stack index that holds no value.
inline constexpr LuaTypeId kLuaNoValue = 0xFFFFFFFFu;

// Storage modes of an object userdata (word 1 of its block).
enum class LuaObjectMode : uint32_t { kPointer = 0, kCopy = 1 };

// The type id of a type name: FNV-1a over the part after the last ':',
// blanks, '&' and '*' skipped, one more step with 'C' for a "const " type.
LuaTypeId GetTypeId(const char* typeName);

// Budgets of the sandbox; each outermost protected call starts afresh.
struct LuaLimits {
    uint64_t instructions;  // VM instructions per outermost call; 0: none
    size_t memoryBytes;     // bytes the whole state may hold; 0: none
};
// ORBWIRE_SCRIPT_INSTRUCTION_LIMIT and ORBWIRE_SCRIPT_MEMORY_BYTES.
LuaLimits GetDefaultLuaLimits();

// A bridge function's body: returns its result count, or kLuaRaise after
// writing the last-error slot (SetBridgeError). LuaBridge raises the error
// once the body has returned, so none of its locals is skipped by the jump.
using LuaBridgeBody = int (*)(lua_State* L, LuaVM* vm);
inline constexpr int kLuaRaise = -1;

// The process-wide last bridge error: message, " @ ", file, line.
void SetBridgeError(LuaVM* vm, const char* message, const char* file, int line);
const char* GetLastBridgeError();
#define ORBWIRE_LUA_FAIL(vm, message) \
    (::Orbwire::SetBridgeError((vm), (message), __FILE__, __LINE__), ::Orbwire::kLuaRaise)

class LuaVM : public RefCounted {
public:
    // One reference for the caller.
    static LuaVM* Create();
    static LuaVM* FromState(lua_State* L);

    virtual lua_State* GetState();
    virtual void PushNil();
    virtual void PushFloat(float v);
    virtual void PushDouble(double v);
    virtual void PushInt(int32_t v);
    virtual void PushString(const char* text);  // null pushes nil
    virtual void PushLString(const char* text, size_t length);
    virtual void PushFunction(lua_CFunction f);
    virtual void PushBool(bool v);
    virtual void Pop(int32_t n);
    virtual bool Get(int32_t index, int32_t& out);
    virtual bool Get(int32_t index, float& out);
    virtual bool Get(int32_t index, double& out);
    virtual bool Get(int32_t index, const char*& out);
    virtual bool Get(int32_t index, bool& out);
    virtual bool Get(int32_t index, const char*& out, size_t& length);
    virtual bool GetStackReference(int32_t index, LuaReference*& out);
    virtual bool GetReference(int32_t index, LuaReference*& out);
    virtual bool Get(int32_t index, void*& object);
    // Protected call of the function below `args` arguments. An error is
    // logged as "Runtime Error: %s\n", popped, and false returned.
    virtual bool Call(int32_t args, int32_t results);
    virtual void PushStackMark();
    virtual void PopStackMark();
    virtual LuaTypeId GetType(int32_t index);
    virtual bool IsType(int32_t index, LuaTypeId type);
    virtual bool IsOneOfTypes(int32_t index, const LuaTypeId* types, int32_t count);
    virtual bool IsNil(int32_t index);
    virtual void* NewUserData(size_t size);
    // The object pointer is the object's RefCounted base (exports and __gc
    // cast it back); the userdata owns the reference the caller hands over.
    // A null metatable reference means the type's own metatable.
    virtual void PushObject(LuaTypeId type, void* object, LuaReference* metatable);
    virtual void PushObjectCopy(LuaTypeId type, const void* bytes, size_t length, LuaReference* metatable);
    // Forgets the object pointer of the userdata at `index` (its __gc has
    // released the reference); later reads of it give null.
    virtual void ClearObject(int32_t index);
    // What a type's __gc does with its userdata at `index`, in one read:
    // when it holds a pointer to an object of `type`, forgets the pointer
    // and returns it (the caller releases the reference it owned); else null.
    RefCounted* TakeObject(int32_t index, LuaTypeId type);
    virtual void NewTable();
    virtual int32_t GetTop();
    virtual void SetTop(int32_t height);
    virtual bool GetGlobals(LuaReference*& out);
    virtual bool LoadFile(const char* path);
    virtual bool LoadString(const char* text);
    virtual void RunFile(const char* path);
    virtual bool RunString(const char* text);
    // Reference added. Scripts cannot reach the table (getmetatable gives
    // its "__metatable" text), so they cannot call its __gc themselves.
    virtual LuaReference* GetTypeTable(LuaTypeId type, const char* typeName);
    virtual void CollectGarbage();
    virtual const char* GetVersion();
    virtual void DumpTable(LuaReference* table);
    // Raises the text as a Lua error; call it only from a frame that holds
    // no C++ object with a destructor.
    [[noreturn]] virtual void RaiseError(const char* text);

    // A new empty table held by a registry reference (one for the caller):
    // the script table of a library object.
    LuaReference* NewScriptTable();
    // Files named by scripts resolve below this folder only; empty: the
    // current directory. With a host the folder is one of the host's paths
    // and every script file is found and read through it; without one (a
    // bare script host) through the operating system.
    void SetScriptFolder(const std::string& folder) { scriptFolder_ = folder; }
    void SetScriptFileHost(IHost* host) { fileHost_ = host; }
    const std::string& GetScriptFolder() const { return scriptFolder_; }
    void SetLimits(const LuaLimits& limits) { limits_ = limits; }
    const LuaLimits& GetLimits() const { return limits_; }
    size_t GetMemoryInUse() const { return memoryInUse_; }
    // Closes the state: every pending __gc runs and references made in it
    // become inert. The owner calls it before dropping the host, so that
    // objects scripts still hold are released.
    void Close();
    bool IsOpen() const { return state_ != nullptr; }
    const std::vector<std::string>& GetIncludeDirectories() const { return includes_; }

    // Memory the library makes for a running script (values it creates,
    // grows or copies, transactions it records) counts against the script's
    // memory budget for as long as scripts keep it, across runs: false, and
    // the script stopped, when it would pass the budget. Before refusing, the
    // garbage is collected and what scripts still keep is measured afresh.
    bool ChargeScriptMemory(size_t bytes);
    size_t GetKeptLibraryBytes() const { return keptBytes_; }

    // A change a script records for the service (a transaction) is kept by
    // the library, not by the script, until the service has taken it. While
    // a script method records one (between BeginRecording and EndRecording),
    // library code that keeps a change takes the recording's charge and holds
    // it for as long as it keeps the change; the charge counts against the
    // budget until its last holder lets go. Recordings nest (a recorded
    // change may run an item's script that records another).
    class RecordedCharge;
    void BeginRecording(size_t bytes);
    // Runs once the outermost script call is over, failed or not.
    void AfterOutermostCall(std::function<void()> task) { afterCall_.push_back(std::move(task)); }
    // The innermost recording's charge, or null when no script records.
    std::shared_ptr<RecordedCharge> TakeRecordingCharge() const;
    // Ends the innermost recording: a charge that nothing took costs
    // nothing; false, and the script stopped, when a kept one would pass the
    // budget.
    bool EndRecording();

    // How the exports measure the library memory scripts keep (the values
    // their userdata hold, the transactions they recorded).
    using KeptMemoryMeasure = size_t (*)(LuaVM* vm);
    void SetKeptMemoryMeasure(KeptMemoryMeasure measure) { keptMeasure_ = measure; }
    // Library objects that script userdata hold, each with how many userdata
    // hold it; the exports count their values in and out for the measure.
    void HoldObject(RefCounted* object) { ++heldObjects_[object]; }
    void LetGoObject(RefCounted* object);
    const std::unordered_map<RefCounted*, int32_t>& GetHeldObjects() const { return heldObjects_; }

    // Bridge plumbing, used through LuaBridge.
    bool SuspendAllocationFailures();
    void RestoreAllocationFailures(bool allowed) { allocationMayFail_ = allowed; }

    // The field names the class-style lookup reads on every method call,
    // made once per state: pushing one reads a registry slot instead of
    // hashing the text again.
    enum class LookupKey : uint8_t { kIndex, kCIndex, kSuper, kData, kGc, kCount };
    void PushLookupKey(LookupKey key);
    // Whether a string's bytes are the name's.
    bool IsLookupKey(const char* text, size_t length, LookupKey key) const;

private:
    LuaVM();
    ~LuaVM() override;

    friend class LuaReference;
    friend class ScriptMethodCall;
    friend struct LuaVMAccess;
    struct Handle;

    // Pushes the name as a Lua string kept in the registry for the type, so
    // a method looked up on every call is neither hashed nor made afresh.
    void PushInternedName(LuaTypeId type, const char* name);
    // A new object userdata (type, mode, then the payload's bytes) with its
    // metatable: the one passed, else the type's own; an object without a
    // table is left bare and logged.
    void PushObjectBlock(LuaTypeId type, LuaObjectMode mode, const void* payload, size_t length,
                         LuaReference* metatable);
    // Pushes the type's own metatable and returns true, or pushes nothing
    // and returns false when the type has none.
    bool PushTypeTable(LuaTypeId type);

    bool ScriptFileExists(const std::string& path);
    bool ReadScriptFile(const std::string& path, std::string& text);
    bool ResolveScriptFile(const char* path, std::string& chosen, std::vector<std::string>& dirs);
    bool LoadChosenFile(const char* path, bool run);
    // The kept figure measured again, when a charge or a release may have
    // made the last figure stale.
    void MeasureKeptMemory();

    lua_State* state_ = nullptr;
    Handle* handle_ = nullptr;  // shared with references, outlives the state
    std::deque<int32_t> marks_;
    std::vector<std::string> includes_;
    std::map<LuaTypeId, LuaReference*> typeTables_;
    // The registry slots of type metatables, by the type id's low bits, so
    // pushing an object mostly skips the map. Slot 0 is no entry.
    struct TypeTableSlot {
        LuaTypeId type = 0;
        int32_t slot = 0;
    };
    static constexpr size_t kTypeTableSlots = 16;
    TypeTableSlot typeTableSlots_[kTypeTableSlots];
    struct InternedName {
        LuaTypeId type;
        std::string text;
        int32_t slot;
    };
    std::vector<InternedName> internedNames_;
    // Registry slots of the lookup's field names, and their bytes inside the
    // state (an equal short string is mostly the very same one).
    int32_t lookupKeySlots_[static_cast<size_t>(LookupKey::kCount)] = {};
    const char* lookupKeyTexts_[static_cast<size_t>(LookupKey::kCount)] = {};
    // Freed blocks up to this size, by size, for the allocator to hand out
    // again; a collection frees a whole batch of one size at once.
    static constexpr size_t kSpareBlockBytes = 128;
    static constexpr size_t kSpareBlocksPerSize = 256;
    std::vector<void*> spareBlocks_[kSpareBlockBytes + 1];
    // The last stack reference made, handed out again once only the host
    // holds it: a method call makes none of its own.
    LuaReference* spareStackReference_ = nullptr;
    std::string scriptFolder_;
    RefPtr<IHost> fileHost_;
    LuaLimits limits_{};
    size_t memoryInUse_ = 0;
    // The library's memory scripts keep: charges since the last measure
    // added to what it found.
    size_t keptBytes_ = 0;
    // What the kept recorded changes cost, shared with their charges, which
    // take their bytes out when the library lets go of the change.
    struct RecordedBytes {
        size_t bytes = 0;
        bool released = false;  // since the last measure
    };
    std::shared_ptr<RecordedBytes> recordedBytes_ = std::make_shared<RecordedBytes>();
    std::vector<std::shared_ptr<RecordedCharge>> recordings_;
    bool keptStale_ = false;
    KeptMemoryMeasure keptMeasure_ = nullptr;
    std::unordered_map<RefCounted*, int32_t> heldObjects_;
    uint64_t instructions_ = 0;
    int32_t callDepth_ = 0;
    std::vector<std::function<void()>> afterCall_;
    bool allocationMayFail_ = false;
    bool stopped_ = false;
};

// Runs a bridge body; raises the last bridge error when it failed. With
// `library` set, library code runs inside: the allocator may not fail there.
template <LuaBridgeBody Body, bool Library = true>
int LuaBridge(lua_State* L) {
    LuaVM* vm = LuaVM::FromState(L);
    const bool allowed = Library ? vm->SuspendAllocationFailures() : false;
    const int results = Body(L, vm);
    if (Library) vm->RestoreAllocationFailures(allowed);
    if (results < 0) vm->RaiseError(GetLastBridgeError());
    return results;
}

// Library code calling a method of a script object: the method is found on
// the item's userdata with metamethods (its script table, then its type).
class ScriptMethodCall {
public:
    ScriptMethodCall() = default;
    ScriptMethodCall(const ScriptMethodCall&) = delete;
    ScriptMethodCall& operator=(const ScriptMethodCall&) = delete;
    ~ScriptMethodCall();

    // `typeId` is the item's exported interface (GetTypeId of
    // "Orbwire::IStoreItem" for the inventory). The item, and each object
    // argument, gets a reference for the new userdata made for it.
    void Begin(LuaVM* vm, RefCounted* item, LuaTypeId typeId, const char* method);
    void AddUser(IUser* user);
    void AddInt(int32_t n);
    void AddObject(RefCounted* object, LuaTypeId typeId);
    // False when the method was not found or the call failed or gave no number.
    bool CallInt(int32_t& out);
    bool WasFound() const { return found_; }

private:
    LuaVM* vm_ = nullptr;
    int32_t args_ = 0;
    int32_t base_ = 0;
    bool called_ = false;
    bool found_ = false;
};

}  // namespace Orbwire
