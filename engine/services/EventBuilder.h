// Event builders: the service configuration decides which named events become
// messages of an outside service. An "event" element names a trigger (a named
// event); its "builder" elements each make a builder of a registered type,
// hand it parameters ("Basic", "EventArg", "Json", "RegisteredVar") and let
// it send its message. "abstractBuilder" elements are reusable parameter lists.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/RegisteredVar.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

class NamedEvent;

class EventParam {
public:
    virtual ~EventParam() = default;
    virtual void Configure(pugi::xml_node element) = 0;
    virtual EventParam* Clone() const = 0;
    // Takes the other's value when both have the same key (and kind).
    virtual void Assign(const EventParam& other) = 0;
    virtual bool IsValid() const = 0;
    const AsciiString& GetKey() const { return m_key; }
    virtual AsciiString GetValue(const NamedEvent& event) const = 0;

protected:
    AsciiString m_key;
};

// Owns its parameters.
class EventParamList {
public:
    EventParamList() = default;
    EventParamList(const EventParamList& other) { CopyFrom(other); }
    EventParamList& operator=(const EventParamList& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }

    void Clear() { m_params.clear(); }
    // Takes ownership, or appends a clone with clone set.
    void Add(EventParam* param, bool clone);
    void CopyFrom(const EventParamList& source);
    // A parameter whose key this list has replaces that value in place;
    // others are appended in order.
    void Merge(const EventParamList& source);
    // Reads the "param" children; unknown or missing types are skipped.
    void Read(pugi::xml_node element);

    size_t Size() const { return m_params.size(); }
    const EventParam* At(size_t index) const { return m_params[index].get(); }
    const EventParam* Find(const char* key) const;

private:
    std::vector<std::unique_ptr<EventParam>> m_params;
};

class BasicParam final : public EventParam {
public:
    void Configure(pugi::xml_node element) override;
    EventParam* Clone() const override { return new BasicParam(*this); }
    void Assign(const EventParam& other) override;
    bool IsValid() const override { return !m_key.IsEmpty() && !m_value.IsEmpty(); }
    AsciiString GetValue(const NamedEvent& event) const override;

private:
    AsciiString m_value;
};

class EventArgParam final : public EventParam {
public:
    void Configure(pugi::xml_node element) override;
    EventParam* Clone() const override { return new EventArgParam(*this); }
    void Assign(const EventParam& other) override;
    bool IsValid() const override { return !m_key.IsEmpty() && !m_argument.IsEmpty(); }
    AsciiString GetValue(const NamedEvent& event) const override;

private:
    AsciiString m_argument;
};

class JsonParam final : public EventParam {
public:
    void Configure(pugi::xml_node element) override;
    EventParam* Clone() const override { return new JsonParam(*this); }
    void Assign(const EventParam& other) override;
    bool IsValid() const override;
    // A compact JSON object of the valid, non-empty children, with a line feed.
    AsciiString GetValue(const NamedEvent& event) const override;

private:
    EventParamList m_children;
};

class RegisteredVarParam final : public EventParam {
public:
    RegisteredVarParam() = default;
    RegisteredVarParam(const RegisteredVarParam& other);

    void Configure(pugi::xml_node element) override;
    EventParam* Clone() const override { return new RegisteredVarParam(*this); }
    void Assign(const EventParam& other) override;
    bool IsValid() const override;
    AsciiString GetValue(const NamedEvent& event) const override;

private:
    using Getter = AsciiString (RegisteredVarParam::*)() const;
    void ChooseGetter();
    AsciiString GetText() const;
    AsciiString GetRemainder() const;

    Getter m_getter = nullptr;
    mutable RegisteredVarRef m_variable;
    int32_t m_modulus = 0;
};

// The built-in parameter kinds by type name.
class EventParamTypeRegistry {
public:
    // A new empty parameter of the type, or null for an unknown type.
    static EventParam* Create(const char* typeName);
};

class EventBuilder {
public:
    virtual ~EventBuilder() = default;
    virtual void Send(const NamedEvent& event) = 0;
    // The parameter stays with the configuration; builders copy what they keep.
    virtual void AddParam(const EventParam* param) = 0;
};

class EventBuilderFactory {
public:
    virtual ~EventBuilderFactory() = default;
    virtual const char* GetName() const = 0;
    virtual EventBuilder* Create() = 0;
};

class EventBuilderRegistry {
public:
    // Replaces an earlier factory of the same name; the factory must outlive its use.
    static void Register(EventBuilderFactory* factory);
    static void Unregister(const char* name);
    // A new builder, or null when no factory has the name.
    static EventBuilder* Create(const char* typeName);
};

using AbstractBuilderMap = std::map<AsciiString, EventParamList, AsciiStringLess>;

void LoadAbstractBuilders(pugi::xml_node element, AbstractBuilderMap& builders);

class EventBuilderConfig {
public:
    EventBuilderConfig(pugi::xml_node element, const AbstractBuilderMap& abstractBuilders);
    void Fire(const NamedEvent& event) const;

    const AsciiString& GetType() const { return m_type; }
    const EventParamList& GetParams() const { return m_params; }

private:
    AsciiString m_type;
    EventParamList m_params;
};

// Subscribed to its named event for its whole life.
class EventTrigger {
public:
    explicit EventTrigger(const AsciiString& name);
    ~EventTrigger();
    EventTrigger(const EventTrigger&) = delete;
    EventTrigger& operator=(const EventTrigger&) = delete;

    void AddBuilder(pugi::xml_node element, const AbstractBuilderMap& abstractBuilders);
    void OnEvent(const NamedEvent& event);

    const AsciiString& GetName() const { return m_name; }
    size_t GetBuilderCount() const { return m_builders.size(); }
    const EventBuilderConfig& GetBuilder(size_t index) const { return *m_builders[index]; }

private:
    AsciiString m_name;
    std::vector<std::unique_ptr<EventBuilderConfig>> m_builders;
};

class EventTriggerMap {
public:
    EventTrigger& GetOrCreate(const AsciiString& name);
    const EventTrigger* Find(const AsciiString& name) const;
    size_t Size() const { return m_triggers.size(); }

    // What a service's Configure does with its element: abstract builders,
    // then every "event" with a "trigger" and its "builder" children.
    void Load(pugi::xml_node element);

private:
    std::map<AsciiString, std::unique_ptr<EventTrigger>, AsciiStringLess> m_triggers;
};

}  // namespace Gantry
