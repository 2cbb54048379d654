// Reference counting, listener sets and callback holders of the online client.
// The library runs on one thread, so counts are plain integers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace Orbwire {

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) : refCount_(0) {}
    RefCounted& operator=(const RefCounted&) { return *this; }
    virtual ~RefCounted() {
        if (refCount_ > 0) {
            std::fprintf(stderr, "Assertion failed in ~RefCounted: m_refCount <= 0\n");
            std::abort();
        }
    }

    virtual int32_t AddRef() { return ++refCount_; }
    // The last release destroys the object and returns 0.
    virtual int32_t Release() {
        if (--refCount_ > 0) return refCount_;
        delete this;
        return 0;
    }
    virtual int32_t GetRefCount() const { return refCount_; }

protected:
    // For a class that frees its own storage: the count after dropping one,
    // the object left to the caller when it reaches 0.
    int32_t DropReference() { return --refCount_; }

private:
    int32_t refCount_ = 0;
};

// Owns one reference, or holds null.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : object_(object) {  // NOLINT: pointers convert, adding a reference
        if (object_ != nullptr) object_->AddRef();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ~RefPtr() { Reset(); }

    RefPtr& operator=(T* object) {
        if (object == object_) return *this;
        if (object != nullptr) object->AddRef();
        T* old = object_;
        object_ = object;
        if (old != nullptr) old->Release();
        return *this;
    }
    RefPtr& operator=(const RefPtr& other) { return *this = other.object_; }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }

    // Takes over a reference the caller already owns (a factory's result).
    static RefPtr Adopt(T* object) {
        RefPtr p;
        p.object_ = object;
        return p;
    }

    void Reset() {
        T* old = object_;
        object_ = nullptr;
        if (old != nullptr) old->Release();
    }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// Listeners ordered by address, one reference held on each. A notification
// pass works on a snapshot that keeps its listeners alive for the pass and
// skips those removed by an earlier call of the same pass.
template <typename Listener>
class ListenerSet {
public:
    ListenerSet() = default;
    ListenerSet(const ListenerSet&) = delete;
    ListenerSet& operator=(const ListenerSet&) = delete;
    ~ListenerSet() { Clear(); }

    void Add(Listener* listener) {
        if (listener == nullptr || listeners_.count(listener) != 0) return;
        listener->AddRef();
        listeners_.insert(listener);
    }
    void Remove(Listener* listener) {
        auto it = listeners_.find(listener);
        if (it == listeners_.end()) return;
        listeners_.erase(it);
        listener->Release();
    }
    bool Contains(Listener* listener) const { return listeners_.count(listener) != 0; }
    size_t GetCount() const { return listeners_.size(); }
    void Clear() {
        while (!listeners_.empty()) Remove(*listeners_.begin());
    }

    template <typename Call>
    void Notify(Call&& call) {
        std::vector<RefPtr<Listener>> snapshot(listeners_.begin(), listeners_.end());
        for (const RefPtr<Listener>& l : snapshot)
            if (Contains(l.Get())) call(l.Get());
    }

private:
    std::set<Listener*> listeners_;
};

// Holds one bound callable taking one argument. Copies clone the callable.
template <typename Arg>
class Callback {
public:
    class Callable {
    public:
        virtual ~Callable() = default;
        virtual std::unique_ptr<Callable> Clone() const = 0;
        virtual void Invoke(Arg argument) = 0;
        virtual bool Equals(const Callable& other) const = 0;
        virtual const void* GetKind() const = 0;
    };

    Callback() = default;
    Callback(const Callback& other) { CopyFrom(other); }
    Callback& operator=(const Callback& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }

    // A member function of a reference-counted or plain object; the holder
    // does not own the target.
    template <typename T>
    static Callback Bind(T* target, void (T::*method)(Arg)) {
        Callback c;
        c.callable_ = std::make_unique<BoundMember<T>>(target, method);
        return c;
    }

    void Reset() { callable_.reset(); }
    void CopyFrom(const Callback& other) { callable_ = other.callable_ ? other.callable_->Clone() : nullptr; }
    void Invoke(Arg argument) const {
        if (callable_) callable_->Invoke(argument);
    }
    bool IsEmpty() const { return !callable_; }
    bool operator==(const Callback& other) const {
        if (!callable_ || !other.callable_) return !callable_ && !other.callable_;
        return callable_->GetKind() == other.callable_->GetKind() && callable_->Equals(*other.callable_);
    }

private:
    template <typename T>
    class BoundMember final : public Callable {
    public:
        BoundMember(T* target, void (T::*method)(Arg)) : target_(target), method_(method) {}
        std::unique_ptr<Callable> Clone() const override { return std::make_unique<BoundMember>(*this); }
        void Invoke(Arg argument) override { (target_->*method_)(argument); }
        bool Equals(const Callable& other) const override {
            const auto& o = static_cast<const BoundMember&>(other);
            return o.target_ == target_ && o.method_ == method_;
        }
        const void* GetKind() const override {
            static const char kind = 0;
            return &kind;
        }

    private:
        T* target_;
        void (T::*method_)(Arg);
    };

    std::unique_ptr<Callable> callable_;
};

}  // namespace Orbwire
