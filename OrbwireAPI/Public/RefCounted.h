// Reference counting, listener sets and callback holders of the online client.
// The library runs on one thread, so counts are plain integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <utility>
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

// The identifier of one callable kind, taken once from a process-wide counter.
inline int32_t NextCallableKind() {
    static int32_t next = 0;
    return ++next;
}

// Holds one bound callable taking one argument: inline when it fits the
// holder's buffer, else on the heap. Copies clone the callable.
template <typename Arg>
class Callback {
public:
    static constexpr size_t kInlineSize = 32;

    class Callable {
    public:
        virtual ~Callable() = default;
        // Puts a copy of itself into the (empty) holder.
        virtual void CloneInto(Callback& target) const = 0;
        virtual void Invoke(Arg argument) = 0;
        virtual int32_t GetKind() const = 0;
        // Called only with a callable of the same kind.
        virtual bool Equals(const Callable& other) const = 0;
    };

    Callback() = default;
    Callback(const Callback& other) { CopyFrom(other); }
    Callback& operator=(const Callback& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    ~Callback() { Reset(); }

    // A member function of a reference-counted or plain object; the holder
    // does not own the target.
    template <typename T>
    static Callback Bind(T* target, void (T::*method)(Arg)) {
        Callback c;
        c.template Emplace<BoundMember<T>>(target, method);
        return c;
    }
    // A member function of a small record the callable keeps its own copy
    // of; two such callables are equal when their records are.
    template <typename Record>
    static Callback BindRecord(const Record& record, void (Record::*method)(Arg)) {
        Callback c;
        c.template Emplace<BoundRecord<Record>>(record, method);
        return c;
    }

    void Reset() {
        if (external_) {
            delete heap_;
        } else {
            Held()->~Callable();
        }
        external_ = true;
        heap_ = nullptr;
    }
    void CopyFrom(const Callback& other) {
        if (&other == this) return;
        if (other.IsEmpty()) {
            Reset();
            return;
        }
        other.Target()->CloneInto(*this);
    }
    void Invoke(Arg argument) const {
        if (!IsEmpty()) Target()->Invoke(argument);
    }
    bool IsEmpty() const { return external_ && heap_ == nullptr; }
    // Whether the callable lives in the holder's own buffer.
    bool IsInline() const { return !external_; }
    bool operator==(const Callback& other) const {
        if (IsEmpty() || other.IsEmpty()) return IsEmpty() && other.IsEmpty();
        return Target()->GetKind() == other.Target()->GetKind() && Target()->Equals(*other.Target());
    }

    // Builds a callable in the holder after resetting it (CloneInto's step).
    template <typename C, typename... Args>
    void Emplace(Args&&... args) {
        Reset();
        if constexpr (sizeof(C) <= kInlineSize && alignof(C) <= alignof(std::max_align_t)) {
            new (buffer_) C(std::forward<Args>(args)...);
            external_ = false;
        } else {
            heap_ = new C(std::forward<Args>(args)...);
        }
    }

private:
    template <typename C>
    static int32_t KindOf() {
        static const int32_t kind = NextCallableKind();
        return kind;
    }

    template <typename T>
    class BoundMember final : public Callable {
    public:
        BoundMember(T* target, void (T::*method)(Arg)) : target_(target), method_(method) {}
        void CloneInto(Callback& holder) const override { holder.template Emplace<BoundMember>(*this); }
        void Invoke(Arg argument) override { (target_->*method_)(argument); }
        int32_t GetKind() const override { return KindOf<BoundMember>(); }
        bool Equals(const Callable& other) const override {
            const auto& o = static_cast<const BoundMember&>(other);
            return o.target_ == target_ && o.method_ == method_;
        }

    private:
        T* target_;
        void (T::*method_)(Arg);
    };

    template <typename Record>
    class BoundRecord final : public Callable {
    public:
        BoundRecord(const Record& record, void (Record::*method)(Arg)) : record_(record), method_(method) {}
        void CloneInto(Callback& holder) const override { holder.template Emplace<BoundRecord>(*this); }
        void Invoke(Arg argument) override { (record_.*method_)(argument); }
        int32_t GetKind() const override { return KindOf<BoundRecord>(); }
        bool Equals(const Callable& other) const override {
            const auto& o = static_cast<const BoundRecord&>(other);
            return o.method_ == method_ && o.record_ == record_;
        }

    private:
        Record record_;
        void (Record::*method_)(Arg);
    };

    Callable* Held() const {
        return std::launder(reinterpret_cast<Callable*>(const_cast<unsigned char*>(buffer_)));
    }
    Callable* Target() const { return external_ ? heap_ : Held(); }

    union {
        alignas(std::max_align_t) unsigned char buffer_[kInlineSize];
        Callable* heap_ = nullptr;
    };
    bool external_ = true;
};

}  // namespace Orbwire
