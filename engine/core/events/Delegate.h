// Value-type callbacks bound to an object and a member function, or to a free
// function. The target is built inside the delegate's 32-byte buffer, so
// making, copying and invoking one never touches the heap. A delegate keeps no
// reference on its object: owners remove their delegates before they go.
//
//   Gantry::Delegate1<void, int> onScore(&hud, &Hud::OnScore);
//   onScore.Invoke(10);
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/StaticTypeId.h"

namespace Gantry {

template <typename Signature>
class Delegate;

template <typename R, typename... Args>
class Delegate<R(Args...)> {
public:
    static constexpr size_t kBufferSize = 32;

    // What a delegate holds. Implementations are copied only through Clone.
    class BaseDelegate {
    public:
        virtual ~BaseDelegate() = default;
        virtual void Clone(Delegate& destination) const = 0;
        virtual R Invoke(Args... args) const = 0;
        virtual uint32_t GetTypeId() const = 0;
        // `other` is known to be of the same class.
        virtual bool Equals(const BaseDelegate& other) const = 0;
    };

    Delegate() noexcept {}
    template <typename Object, typename Method>
    Delegate(Object* object, Method method) {
        AssignMethod(object, method);
    }
    Delegate(R (*function)(Args...)) { AssignFunction(function); }
    Delegate(const Delegate& other) { CopyFrom(other); }
    Delegate& operator=(const Delegate& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    ~Delegate() { Reset(); }

    template <typename Object, typename Class>
    void AssignMethod(Object* object, R (Class::*method)(Args...));
    template <typename Object, typename Class>
    void AssignMethod(Object* object, R (Class::*method)(Args...) const);
    void AssignFunction(R (*function)(Args...));

    void Reset() {
        if (m_target == nullptr) return;
        if (m_isPointer) {
            delete m_target;
        } else {
            m_target->~BaseDelegate();
        }
        m_target = nullptr;
        m_isPointer = true;
    }

    void CopyFrom(const Delegate& source) {
        if (source.m_target != nullptr) {
            source.m_target->Clone(*this);
        } else {
            Reset();
        }
    }

    // An empty delegate does nothing (and returns a default value).
    R Invoke(Args... args) const {
        if (m_target == nullptr) {
            if constexpr (std::is_void_v<R>) {
                return;
            } else {
                return R();
            }
        }
        return m_target->Invoke(std::forward<Args>(args)...);
    }
    R operator()(Args... args) const { return Invoke(std::forward<Args>(args)...); }

    // Same memory (two empty delegates are equal), or both bound, of one
    // implementation class, to the same object and function.
    bool Equals(const Delegate& other) const {
        if (m_target == other.m_target) return true;
        if (m_target == nullptr || other.m_target == nullptr) return false;
        return m_target->GetTypeId() == other.m_target->GetTypeId() && m_target->Equals(*other.m_target);
    }
    friend bool operator==(const Delegate& a, const Delegate& b) { return a.Equals(b); }

    bool IsEmpty() const { return m_target == nullptr; }
    explicit operator bool() const { return m_target != nullptr; }
    // True when the target lives in the inline buffer.
    bool IsInline() const { return m_target != nullptr && !m_isPointer; }

    // Builds an implementation in this (reset) delegate: in the buffer when it
    // fits, else on the heap. Used by Clone.
    template <typename Impl, typename... CtorArgs>
    void Emplace(CtorArgs&&... ctorArgs) {
        Reset();
        if constexpr (sizeof(Impl) <= kBufferSize && alignof(Impl) <= alignof(std::max_align_t)) {
            m_target = new (m_buffer) Impl(std::forward<CtorArgs>(ctorArgs)...);
            m_isPointer = false;
        } else {
            m_target = new Impl(std::forward<CtorArgs>(ctorArgs)...);
            m_isPointer = true;
        }
    }

private:
    alignas(std::max_align_t) unsigned char m_buffer[kBufferSize];
    BaseDelegate* m_target = nullptr;
    bool m_isPointer = true;
};

// Calls a member function on an object, through its virtual table when the
// function is virtual.
template <typename Class, typename MethodPtr, typename R, typename... Args>
class MethodDelegate final : public Delegate<R(Args...)>::BaseDelegate {
public:
    using Base = typename Delegate<R(Args...)>::BaseDelegate;
    MethodDelegate(Class* object, MethodPtr method) : m_object(object), m_method(method) {}

    void Clone(Delegate<R(Args...)>& destination) const override {
        destination.template Emplace<MethodDelegate>(m_object, m_method);
    }
    R Invoke(Args... args) const override { return (m_object->*m_method)(std::forward<Args>(args)...); }
    uint32_t GetTypeId() const override { return StaticTypeId<MethodDelegate>::Get(); }
    bool Equals(const Base& other) const override {
        const MethodDelegate& o = static_cast<const MethodDelegate&>(other);
        return m_object == o.m_object && m_method == o.m_method;
    }

private:
    Class* m_object;
    MethodPtr m_method;
};

template <typename R, typename... Args>
class FunctionDelegate final : public Delegate<R(Args...)>::BaseDelegate {
public:
    using Base = typename Delegate<R(Args...)>::BaseDelegate;
    using Function = R (*)(Args...);
    explicit FunctionDelegate(Function function) : m_function(function) {}

    void Clone(Delegate<R(Args...)>& destination) const override {
        destination.template Emplace<FunctionDelegate>(m_function);
    }
    R Invoke(Args... args) const override { return m_function(std::forward<Args>(args)...); }
    uint32_t GetTypeId() const override { return StaticTypeId<FunctionDelegate>::Get(); }
    bool Equals(const Base& other) const override {
        return m_function == static_cast<const FunctionDelegate&>(other).m_function;
    }

private:
    Function m_function;
};

template <typename R, typename... Args>
template <typename Object, typename Class>
void Delegate<R(Args...)>::AssignMethod(Object* object, R (Class::*method)(Args...)) {
    static_assert(std::is_convertible_v<Object*, Class*>, "the object must be of the method's class");
    Emplace<MethodDelegate<Class, R (Class::*)(Args...), R, Args...>>(static_cast<Class*>(object), method);
}

template <typename R, typename... Args>
template <typename Object, typename Class>
void Delegate<R(Args...)>::AssignMethod(Object* object, R (Class::*method)(Args...) const) {
    static_assert(std::is_convertible_v<Object*, const Class*>, "the object must be of the method's class");
    Emplace<MethodDelegate<const Class, R (Class::*)(Args...) const, R, Args...>>(
        static_cast<const Class*>(object), method);
}

template <typename R, typename... Args>
void Delegate<R(Args...)>::AssignFunction(R (*function)(Args...)) {
    if (function == nullptr) {
        Reset();  // rather than a target that would call through null
        return;
    }
    Emplace<FunctionDelegate<R, Args...>>(function);
}

template <typename R = void>
using Delegate0 = Delegate<R()>;
template <typename R, typename A1>
using Delegate1 = Delegate<R(A1)>;
template <typename R, typename A1, typename A2>
using Delegate2 = Delegate<R(A1, A2)>;

template <typename Object, typename Class, typename R, typename... Args>
Delegate<R(Args...)> MakeDelegate(Object* object, R (Class::*method)(Args...)) {
    return Delegate<R(Args...)>(object, method);
}
template <typename Object, typename Class, typename R, typename... Args>
Delegate<R(Args...)> MakeDelegate(Object* object, R (Class::*method)(Args...) const) {
    return Delegate<R(Args...)>(object, method);
}
template <typename R, typename... Args>
Delegate<R(Args...)> MakeDelegate(R (*function)(Args...)) {
    return Delegate<R(Args...)>(function);
}

}  // namespace Gantry
