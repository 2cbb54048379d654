// A small JSON-like value behind the engine's value interface, standing in
// for the online-service provider's value adapter.
#pragma once

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/core/ValueRef.h"
#include "tests/engine/core/ServiceValueStub.h"

namespace TestDoubles {

// Holds one value whose kind tag decides which As getters answer; a getter that cannot serve the
// current kind hands back the caller's default. Setters, Add and Push change the tag as they store
// and leave the payload of the former kind in place. Children sit in smart pointers, so a tree
// lives as long as its root holds it. Lookup with GetMember creates what is missing, even through
// a const value, while GetMemberAt only reads what is there.
class FakeServiceValue : public ServiceValueStub {
public:
    enum class Kind { Null, Bool, Number, String, Object, Array };

    // Goes up in the constructor and down in the destructor, so a test can compare it before and
    // after to see whether every value was released.
    static inline int s_live = 0;

    FakeServiceValue() { ++s_live; }
    ~FakeServiceValue() override { --s_live; }

    // Returns a bare pointer that no smart pointer holds yet; pass it on to Add, Push or a
    // reference.
    static FakeServiceValue* Number(int32_t n) {
        auto* v = new FakeServiceValue;
        v->SetAsInt(n);
        return v;
    }
    static FakeServiceValue* Text(const char* s) {
        auto* v = new FakeServiceValue;
        v->SetAsString(s);
        return v;
    }
    void Add(const std::string& name, FakeServiceValue* member) {
        m_kind = Kind::Object;
        // A repeated name replaces the earlier member, and its smart pointer lets go of it.
        m_members[name] = member;
    }
    void Push(FakeServiceValue* element) {
        m_kind = Kind::Array;
        m_elements.emplace_back(element);
    }
    Kind GetKind() const { return m_kind; }
    // Looks without creating, so a test can ask about a name and leave the value as it was.
    bool HasMember(const std::string& name) const { return m_members.count(name) != 0; }
    double GetNumber() const { return m_number; }

    using ServiceValueStub::AsString;
    using ServiceValueStub::GetMember;
    using ServiceValueStub::GetMemberAt;
    using ServiceValueStub::SetAsString;

    Gantry::MutableValueRef CreateValue() override { return Gantry::MutableValueRef(new FakeServiceValue); }
    bool IsNull() const override { return m_kind == Kind::Null; }
    bool IsBool() const override { return m_kind == Kind::Bool; }
    bool IsNumber() const override { return m_kind == Kind::Number; }
    bool IsString() const override { return m_kind == Kind::String; }
    bool IsArray() const override { return m_kind == Kind::Array; }
    bool IsObject() const override { return m_kind == Kind::Object; }
    // Numbers are not turned into text: a value of 7 returns d. The pointer leads into m_text and
    // holds only until the text is next set.
    const char* AsString(const char* d) const override { return m_kind == Kind::String ? m_text.c_str() : d; }
    int32_t AsInt(int32_t d) const override {
        // The cast drops the fraction: 2.75 stored by SetAsFloat reads as 2 here, while GetNumber
        // still gives 2.75.
        if (m_kind == Kind::Number) return static_cast<int32_t>(m_number);
        if (m_kind == Kind::Bool) return m_bool ? 1 : 0;
        return d;
    }
    bool AsBool(bool d) const override { return m_kind == Kind::Bool ? m_bool : d; }
    // Members by position in name order.
    Gantry::ValueRef GetMemberName(int32_t index) const override {
        // The range is checked first because std::next past the end of a map is undefined.
        if (m_kind != Kind::Object || index < 0 || static_cast<size_t>(index) >= m_members.size()) return {};
        // Each call makes a new string value for the name; the map keeps only the key.
        return Gantry::ValueRef(Text(std::next(m_members.begin(), index)->first.c_str()));
    }
    Gantry::ValueRef GetMemberAt(int32_t index) const override {
        if (index < 0) return {};
        if (m_kind == Kind::Object) {
            if (static_cast<size_t>(index) >= m_members.size()) return {};
            return Gantry::ValueRef(std::next(m_members.begin(), index)->second.Get());
        }
        if (static_cast<size_t>(index) >= m_elements.size()) return {};
        return Gantry::ValueRef(m_elements[static_cast<size_t>(index)].Get());
    }
    int32_t GetMemberCount() const override {
        if (m_kind == Kind::Object) return static_cast<int32_t>(m_members.size());
        if (m_kind == Kind::Array) return static_cast<int32_t>(m_elements.size());
        return 0;
    }
    void SetAsString(const char* v) override {
        m_kind = Kind::String;
        // Assigning a null pointer to std::string is undefined, so null is stored as an empty
        // text, and the kind is still String.
        m_text = v ? v : "";
    }
    void SetAsInt(int32_t v) override {
        m_kind = Kind::Number;
        m_number = v;
    }
    void SetAsUInt(uint32_t v) override {
        m_kind = Kind::Number;
        m_number = v;
    }
    void SetAsFloat(float v) override {
        m_kind = Kind::Number;
        m_number = v;
    }
    void SetAsBool(bool v) override {
        m_kind = Kind::Bool;
        m_bool = v;
    }
    // Get-or-create: a missing member is added as null.
    Gantry::MutableValueRef GetMember(const char* name) override {
        return Gantry::MutableValueRef(Member(name));
    }
    Gantry::MutableValueRef GetMember(int32_t key) override { return Gantry::MutableValueRef(Element(key)); }
    Gantry::ValueRef GetMember(const char* name) const override {
        // Goes through the same Member as the writing overload, so reading a missing name leaves a
        // null member behind and makes this value an object.
        return Gantry::ValueRef(Self().Member(name));
    }
    Gantry::ValueRef GetMember(int32_t key) const override { return Gantry::ValueRef(Self().Element(key)); }

private:
    FakeServiceValue& Self() const { return const_cast<FakeServiceValue&>(*this); }
    FakeServiceValue* Member(const char* name) {
        Gantry::SmartPtr<FakeServiceValue>& slot = m_members[name];
        // The map's operator[] has just inserted an empty pointer for a new name; it is filled
        // here so that callers get a value and not null.
        if (!slot) slot = new FakeServiceValue;
        m_kind = Kind::Object;
        return slot.Get();
    }
    FakeServiceValue* Element(int32_t index) {
        // Must come before the loop: cast to size_t, -1 would be a huge size to fill up to.
        if (index < 0) return nullptr;
        while (m_elements.size() <= static_cast<size_t>(index)) m_elements.emplace_back(new FakeServiceValue);
        // Reaching past the end fills the gap with nulls: index 2 on an empty value leaves three
        // elements, and GetMemberCount then returns 3.
        m_kind = Kind::Array;
        return m_elements[static_cast<size_t>(index)].Get();
    }

    Kind m_kind = Kind::Null;
    bool m_bool = false;
    // A double holds every int32_t, uint32_t and float exactly, so the number setters can share
    // this field.
    double m_number = 0;
    std::string m_text;
    // Sorted by name, so a position is not permanent: adding "a" beside "b" moves "b" from 0 to 1.
    std::map<std::string, Gantry::SmartPtr<FakeServiceValue>> m_members;
    std::vector<Gantry::SmartPtr<FakeServiceValue>> m_elements;
};

}  // namespace TestDoubles
