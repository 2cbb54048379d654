// Program values published under names, so that configuration can read them
// without code (event builders, a toggle's initial state). The registry keeps
// the variables; readers hold a RegisteredVarRef, which keeps only a weak
// reference and finds the variable again by name when it has gone.
#pragma once

#include <cstdint>

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/memory/WeakPtr.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

class RegisteredVar : public virtual RefCountedBase {
public:
    enum Type : int32_t { kInt = 0, kUInt = 1, kFloat = 2, kText = 3, kBool = 4 };

    // Over storage the caller owns and keeps alive as long as the variable.
    explicit RegisteredVar(int32_t* value) : m_type(kInt), m_value(value) {}
    explicit RegisteredVar(uint32_t* value) : m_type(kUInt), m_value(value) {}
    explicit RegisteredVar(float* value) : m_type(kFloat), m_value(value) {}
    explicit RegisteredVar(AsciiString* value) : m_type(kText), m_value(value) {}
    explicit RegisteredVar(bool* value) : m_type(kBool), m_value(value) {}
    // A text variable that owns its storage.
    static SmartPtr<RegisteredVar> CreateText(const char* initialText);
    ~RegisteredVar() override;

    Type GetType() const { return m_type; }
    void* GetValue() const { return m_value; }

    // Conversions: numbers as "%d", "%u" or "%f" text; text read as a leading
    // decimal number and as a boolean only when exactly "true".
    int32_t GetInt() const;
    AsciiString GetString() const;
    bool GetBool() const;

protected:
    RegisteredVar(Type type, void* value) : m_type(type), m_value(value) {}

private:
    void ReleaseOwnedText();

    Type m_type;
    void* m_value;
    void (RegisteredVar::*m_release)() = nullptr;
};

// The variables by name (AsciiString order). Main thread only.
class RegisteredVarRegistry {
public:
    // Replaces any variable of that name; the registry holds a reference.
    static void Register(const AsciiString& name, RegisteredVar* variable);
    static void Unregister(const AsciiString& name);
    // Sets the handle when the name has a variable.
    static bool Lookup(const AsciiString& name, WeakPtr<RegisteredVar>& handle);
    // The registered variable of that name, or null.
    static SmartPtr<RegisteredVar> Find(const AsciiString& name);
};

// A reader of a variable by name; unbound (reads 0, "", false) while the name
// has no variable.
class RegisteredVarRef {
public:
    RegisteredVarRef() = default;
    explicit RegisteredVarRef(const AsciiString& name);

    // True when bound to a live variable, looking the name up again if needed.
    bool Bind();
    void SetName(const AsciiString& name);
    const AsciiString& GetName() const { return m_name; }

    int32_t GetInt() const;
    AsciiString GetString() const;
    bool GetBool() const;

private:
    AsciiString m_name;
    WeakPtr<RegisteredVar> m_handle;
};

// Owns one text variable registered under a name for the holder's lifetime.
class RegisteredVarHolder {
public:
    RegisteredVarHolder(const AsciiString& name, const char* initialText);
    ~RegisteredVarHolder();
    RegisteredVarHolder(const RegisteredVarHolder&) = delete;
    RegisteredVarHolder& operator=(const RegisteredVarHolder&) = delete;

    void SetText(const char* text);
    const SmartPtr<RegisteredVar>& GetVariable() const { return m_variable; }

private:
    AsciiString m_name;
    SmartPtr<RegisteredVar> m_variable;
};

}  // namespace Gantry
