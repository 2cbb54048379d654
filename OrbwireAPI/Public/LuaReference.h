// Library code holds Lua values through references: a registry slot (kept
// alive while the reference lives), the global table, or a stack position
// that follows the top as values are pushed above it.
//
// Field reads and writes are raw. A keyed read of a value that is not a
// table reads as nil; a write to one does nothing and returns false. Once the
// host's state is closed every operation is inert.
#pragma once

#include <cstddef>
#include <cstdint>

#include "OrbwireAPI/Public/LuaVM.h"
#include "OrbwireAPI/Public/RefCounted.h"

namespace Orbwire {

enum class LuaReferenceKind : int32_t { kRegistry, kGlobals, kStack };

class LuaReference : public RefCounted {
public:
    // Registry slot of the global table, and of the main thread: never freed.
    static constexpr int32_t kGlobalsSlot = 2;
    static constexpr int32_t kMainThreadSlot = 1;
    static constexpr int32_t kNilSlot = -1;

    virtual LuaTypeId GetType();
    virtual bool Get(int32_t& out);
    virtual bool Get(float& out);
    virtual bool Get(double& out);
    virtual bool Get(const char*& out);
    virtual bool Get(const char*& out, size_t& length);
    virtual bool Get(bool& out);
    virtual bool Get(void*& object);
    virtual bool IsNil();
    virtual bool IsPersistent();
    virtual bool GetMetatable(LuaReference*& out);
    virtual void Push();
    virtual size_t GetLength();
    virtual void PushField(const char* key);
    virtual void PushIndex(int32_t index);
    // Reads with metamethods, in a protected call; leaves a function pushed.
    virtual bool PushMethod(const char* key);
    virtual bool Get(const char* key, int32_t& out);
    virtual bool Get(const char* key, float& out);
    virtual bool Get(const char* key, double& out);
    virtual bool Get(const char* key, const char*& out);
    virtual bool Get(const char* key, const char*& out, size_t& length);
    virtual bool Get(const char* key, bool& out);
    virtual bool Get(const char* key, void*& object);
    virtual bool GetReference(const char* key, LuaReference*& out);
    virtual bool Get(int32_t index, int32_t& out);
    virtual bool Get(int32_t index, float& out);
    virtual bool Get(int32_t index, double& out);
    virtual bool Get(int32_t index, const char*& out);
    virtual bool Get(int32_t index, const char*& out, size_t& length);
    virtual bool Get(int32_t index, bool& out);
    virtual bool Get(int32_t index, void*& object);
    virtual bool GetReference(int32_t index, LuaReference*& out);
    virtual bool SetField(const char* key, int32_t stackIndex);
    virtual bool SetFieldFromTop(const char* key);
    virtual bool PopToField(const char* key);
    virtual bool SetIndex(int32_t index, int32_t stackIndex);
    virtual bool SetIndexFromTop(int32_t index);
    virtual bool PopToIndex(int32_t index);
    virtual bool SetFieldNil(const char* key);
    virtual bool SetFieldFloat(const char* key, float v);
    virtual bool SetFieldDouble(const char* key, double v);
    virtual bool SetFieldInt(const char* key, int32_t v);
    virtual bool SetFieldString(const char* key, const char* v);
    virtual bool SetFieldLString(const char* key, const char* v, size_t length);
    virtual bool SetFieldFunction(const char* key, lua_CFunction v);
    virtual bool SetFieldBool(const char* key, bool v);
    virtual bool SetFieldReference(const char* key, LuaReference* v);
    virtual bool SetIndexNil(int32_t index);
    virtual bool SetIndexFloat(int32_t index, float v);
    virtual bool SetIndexDouble(int32_t index, double v);
    virtual bool SetIndexInt(int32_t index, int32_t v);
    virtual bool SetIndexString(int32_t index, const char* v);
    virtual bool SetIndexLString(int32_t index, const char* v, size_t length);
    virtual bool SetIndexFunction(int32_t index, lua_CFunction v);
    virtual bool SetIndexBool(int32_t index, bool v);
    virtual bool SetIndexReference(int32_t index, LuaReference* v);
    virtual bool SetMetatable(LuaReference* metatable);
    // Null once the host is gone.
    virtual LuaVM* GetVM();

    LuaReferenceKind GetKind() const { return kind_; }
    int32_t GetSlot() const { return slot_; }

private:
    friend class LuaVM;
    friend class ScriptMethodCall;
    friend struct LuaVMAccess;
    LuaReference(LuaVM* vm, LuaReferenceKind kind, int32_t slot, int32_t height);
    ~LuaReference() override;

    lua_State* State() const;
    // Pushes the referenced value; false (nothing pushed) when the state is closed.
    bool PushValue();
    // PushMethod with the name interned for the type.
    bool PushMethod(LuaTypeId type, const char* key);
    template <typename KeyPusher>
    bool PushMethodWith(KeyPusher pushKey);
    // Pushes the value and checks it is a table; on false nothing is left.
    bool PushTable();
    template <typename Pusher>
    bool SetRaw(const char* key, Pusher push);
    template <typename Pusher>
    bool SetRawIndex(int32_t index, Pusher push);
    template <typename Out>
    bool GetFieldAs(const char* key, Out& out);
    template <typename Out>
    bool GetIndexAs(int32_t index, Out& out);

    RefPtr<RefCounted> handle_;
    LuaReferenceKind kind_;
    int32_t slot_;    // registry number, or the stack index it was made with
    int32_t height_;  // stack height when a stack reference was made
};

}  // namespace Orbwire
