/*
 * Turns configuration elements into subscriptions that send messages when named events fire.
 * Loading first collects the abstract parameter lists, then gives each trigger its builder
 * configurations, whose parameters are the parent's list overlaid with their own. When an event
 * arrives, the trigger runs its configurations in order; each makes a fresh builder through the
 * factory registry, passes it the parameters and lets it send. Lists own their parameters and
 * clone on copying or merging, so a configuration shares none with the abstract list it came from.
 * Factories are shared by the whole process and are not owned here.
 */
#include "engine/services/EventBuilder.h"

#include <cstdio>
#include <cstring>
#include <typeinfo>

#include <json/json.h>

#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/NamedEvent.h"

namespace Gantry {

// ---- parameter lists ----------------------------------------------------------

void EventParamList::Add(EventParam* param, bool clone) {
    if (param == nullptr) return;
    m_params.emplace_back(clone ? param->Clone() : param);
}

void EventParamList::CopyFrom(const EventParamList& source) {
    // Clearing first would destroy the source when it is this same list.
    if (&source == this) return;
    Clear();
    for (const auto& p : source.m_params) m_params.emplace_back(p->Clone());
}

// Overlays the source on this list: a = 1 merged with a = 2, b = 3 gives a = 2, b = 3. Each
// incoming parameter also sees those appended before it, so a key repeated in the source ends up
// once, with its last value, unless the kinds differ, when the later one replaces the earlier.
void EventParamList::Merge(const EventParamList& source) {
    for (const auto& incoming : source.m_params) {
        bool merged = false;
        for (auto& mine : m_params) {
            if (mine->GetKey() != incoming->GetKey()) continue;
            // A parameter of another kind under the same key takes the place whole.
            const EventParam& mineParam = *mine;
            const EventParam& incomingParam = *incoming;
            if (typeid(mineParam) == typeid(incomingParam)) {
                // Assign rather than a clone lets a Json parameter merge its children, keeping
                // those the incoming one does not mention.
                mine->Assign(*incoming);
            } else {
                mine.reset(incoming->Clone());
            }
            merged = true;
            break;
        }
        if (!merged) m_params.emplace_back(incoming->Clone());
    }
}

// Appends without clearing and without checking for repeated keys; callers that reload must clear
// first, and Merge is what folds duplicates together.
void EventParamList::Read(pugi::xml_node element) {
    for (pugi::xml_node p = element.child("param"); p; p = p.next_sibling("param")) {
        pugi::xml_attribute type = p.attribute("type");
        if (!type) continue;
        EventParam* param = EventParamTypeRegistry::Create(type.value());
        if (param == nullptr) continue;
        param->Configure(p);
        m_params.emplace_back(param);
    }
}

const EventParam* EventParamList::Find(const char* key) const {
    for (const auto& p : m_params)
        if (p->GetKey() == key) return p.get();
    return nullptr;
}

// ---- parameter kinds -----------------------------------------------------------

void BasicParam::Configure(pugi::xml_node element) {
    // A missing attribute reads as an empty string in pugixml, so an incomplete element still
    // makes a parameter, which IsValid then rejects.
    m_key = element.attribute("key").value();
    m_value = element.attribute("value").value();
}

void BasicParam::Assign(const EventParam& other) {
    if (other.GetKey() != m_key) return;
    if (const auto* o = dynamic_cast<const BasicParam*>(&other)) m_value = o->m_value;
}

AsciiString BasicParam::GetValue(const NamedEvent& /*event*/) const {
    return m_value;
}

void EventArgParam::Configure(pugi::xml_node element) {
    m_key = element.attribute("key").value();
    m_argument = element.attribute("arg").value();
}

void EventArgParam::Assign(const EventParam& other) {
    if (other.GetKey() != m_key) return;
    if (const auto* o = dynamic_cast<const EventArgParam*>(&other)) m_argument = o->m_argument;
}

// The configuration holds only the argument's name; the value is looked up in the event being
// sent.
AsciiString EventArgParam::GetValue(const NamedEvent& event) const {
    return event.GetString(m_argument.CStr());
}

void JsonParam::Configure(pugi::xml_node element) {
    m_key = element.attribute("key").value();
    // Read appends, so without this a second Configure would keep the old children.
    m_children.Clear();
    m_children.Read(element);
}

void JsonParam::Assign(const EventParam& other) {
    if (other.GetKey() != m_key) return;
    if (const auto* o = dynamic_cast<const JsonParam*>(&other)) m_children.Merge(o->m_children);
}

// Stricter than GetValue: one invalid child at any depth makes the whole parameter invalid, while
// GetValue just leaves such a child out. No children at all is valid.
bool JsonParam::IsValid() const {
    if (m_key.IsEmpty()) return false;
    for (size_t i = 0; i < m_children.Size(); ++i)
        if (!m_children.At(i)->IsValid()) return false;
    return true;
}

AsciiString JsonParam::GetValue(const NamedEvent& event) const {
    Json::Value object(Json::objectValue);
    for (size_t i = 0; i < m_children.Size(); ++i) {
        const EventParam* child = m_children.At(i);
        if (!child->IsValid()) continue;
        AsciiString value = child->GetValue(event);
        if (value.IsEmpty()) continue;
        // Every value is stored as a JSON string, numbers included, and a nested Json child
        // becomes its escaped text, not an inner object. A repeated key keeps the last value.
        object[child->GetKey().ToStdString()] = value.ToStdString();
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    std::string text = Json::writeString(writer, object);
    text.push_back('\n');
    return AsciiString(text);
}

RegisteredVarParam::RegisteredVarParam(const RegisteredVarParam& other)
    : EventParam(other), m_variable(other.m_variable), m_modulus(other.m_modulus) {
    ChooseGetter();
}

// Must run after every change of m_modulus: it keeps GetRemainder from being reached with a zero
// modulus, which would divide by zero.
void RegisteredVarParam::ChooseGetter() {
    m_getter = m_modulus != 0 ? &RegisteredVarParam::GetRemainder : &RegisteredVarParam::GetText;
}

void RegisteredVarParam::Configure(pugi::xml_node element) {
    m_key = element.attribute("key").value();
    m_variable.SetName(AsciiString(element.attribute("value").value()));
    m_modulus = 0;
    int modulus = 0;
    // Only a leading integer counts, so "10x" gives 10; text without one leaves the modulus at 0
    // and the variable is sent unreduced.
    if (pugi::xml_attribute mod = element.attribute("mod");
        mod && std::sscanf(mod.value(), "%d", &modulus) == 1)
        m_modulus = modulus;
    ChooseGetter();
}

void RegisteredVarParam::Assign(const EventParam& other) {
    if (other.GetKey() != m_key) return;
    const auto* o = dynamic_cast<const RegisteredVarParam*>(&other);
    if (o == nullptr) return;
    m_variable = o->m_variable;
    m_modulus = o->m_modulus;
    ChooseGetter();
}

bool RegisteredVarParam::IsValid() const {
    // m_getter is still null on a default-constructed parameter that has not been configured or
    // assigned.
    return !m_key.IsEmpty() && m_getter != nullptr && m_variable.Bind();
}

AsciiString RegisteredVarParam::GetValue(const NamedEvent& /*event*/) const {
    if (m_getter == nullptr) return AsciiString();
    m_variable.Bind();
    return (this->*m_getter)();
}

AsciiString RegisteredVarParam::GetText() const {
    return m_variable.GetString();
}

AsciiString RegisteredVarParam::GetRemainder() const {
    int32_t value = m_variable.GetInt();
    // The remainder keeps the dividend's sign; -1 would overflow on the lowest value.
    int32_t remainder = m_modulus == -1 ? 0 : value % m_modulus;
    AsciiString text;
    text.AppendInt(remainder);
    return text;
}

EventParam* EventParamTypeRegistry::Create(const char* typeName) {
    using Factory = EventParam* (*)();
    static const std::map<AsciiString, Factory, AsciiStringLess> factories = {
        {AsciiString("Basic"), []() -> EventParam* { return new BasicParam; }},
        {AsciiString("EventArg"), []() -> EventParam* { return new EventArgParam; }},
        {AsciiString("Json"), []() -> EventParam* { return new JsonParam; }},
        {AsciiString("RegisteredVar"), []() -> EventParam* { return new RegisteredVarParam; }},
    };
    if (typeName == nullptr) return nullptr;
    auto found = factories.find(AsciiString(typeName));
    return found != factories.end() ? found->second() : nullptr;
}

// ---- builders --------------------------------------------------------------------

namespace {
// A function-local static is built on first use, so factories may register during static
// initialisation in any order.
std::map<AsciiString, EventBuilderFactory*, AsciiStringLess>& BuilderFactories() {
    static std::map<AsciiString, EventBuilderFactory*, AsciiStringLess> factories;
    return factories;
}
}  // namespace

void EventBuilderRegistry::Register(EventBuilderFactory* factory) {
    if (factory == nullptr || factory->GetName() == nullptr) return;
    BuilderFactories()[AsciiString(factory->GetName())] = factory;
}

void EventBuilderRegistry::Unregister(const char* name) {
    BuilderFactories().erase(AsciiString(name));
}

EventBuilder* EventBuilderRegistry::Create(const char* typeName) {
    auto found = BuilderFactories().find(AsciiString(typeName));
    return found != BuilderFactories().end() ? found->second->Create() : nullptr;
}

void LoadAbstractBuilders(pugi::xml_node element, AbstractBuilderMap& builders) {
    for (pugi::xml_node a = element.child("abstractBuilder"); a; a = a.next_sibling("abstractBuilder")) {
        // Read into a separate list first, so the element's own parameters can be laid over the
        // parent's.
        EventParamList own;
        own.Read(a);
        AsciiString type(a.attribute("type").value());
        // Creates the entry if needed; a later element of the same type replaces the earlier list.
        // The reference stays valid because std::map does not move its elements.
        EventParamList& entry = builders[type];
        entry.Clear();
        // Only a parent defined earlier counts.
        if (pugi::xml_attribute parent = a.attribute("parent")) {
            auto found = builders.find(AsciiString(parent.value()));
            // A list naming itself as parent finds its own, just cleared entry, and inherits
            // nothing.
            if (found != builders.end() && &found->second != &entry) entry.CopyFrom(found->second);
        }
        entry.Merge(own);
    }
}

// The parent supplies parameters only; the builder type always comes from this element. An unknown
// parent is ignored, leaving the element's own parameters.
EventBuilderConfig::EventBuilderConfig(pugi::xml_node element, const AbstractBuilderMap& abstractBuilders)
    : m_type(element.attribute("type").value()) {
    EventParamList own;
    own.Read(element);
    if (pugi::xml_attribute parent = element.attribute("parent")) {
        auto found = abstractBuilders.find(AsciiString(parent.value()));
        if (found != abstractBuilders.end()) m_params.CopyFrom(found->second);
    }
    m_params.Merge(own);
}

void EventBuilderConfig::Fire(const NamedEvent& event) const {
    // The type is resolved at each event, so a factory may be registered after loading; until then
    // the event is dropped for this configuration. The builder lives for this one message, so no
    // parameters carry over to the next.
    std::unique_ptr<EventBuilder> builder(EventBuilderRegistry::Create(m_type.CStr()));
    if (!builder) return;
    // Parameters are passed on without an IsValid check, and stay owned by this configuration.
    for (size_t i = 0; i < m_params.Size(); ++i) builder->AddParam(m_params.At(i));
    builder->Send(event);
}

// The dispatcher is given this object's address, so a trigger must stay where it was built;
// EventTriggerMap keeps each behind a unique_ptr.
EventTrigger::EventTrigger(const AsciiString& name) : m_name(name) {
    EventDispatcher::GetInstance().Subscribe(m_name.CStr(), this, &EventTrigger::OnEvent);
}

EventTrigger::~EventTrigger() {
    // Uses the same name, object and method as the subscription, so m_name must not change in
    // between.
    EventDispatcher::GetInstance().Unsubscribe(m_name.CStr(), this, &EventTrigger::OnEvent);
}

void EventTrigger::AddBuilder(pugi::xml_node element, const AbstractBuilderMap& abstractBuilders) {
    m_builders.push_back(std::make_unique<EventBuilderConfig>(element, abstractBuilders));
}

void EventTrigger::OnEvent(const NamedEvent& event) {
    for (size_t i = 0; i < m_builders.size(); ++i) m_builders[i]->Fire(event);
}

// Event elements naming the same trigger share one object and one subscription, and their builders
// add up in document order.
EventTrigger& EventTriggerMap::GetOrCreate(const AsciiString& name) {
    std::unique_ptr<EventTrigger>& trigger = m_triggers[name];
    if (!trigger) trigger = std::make_unique<EventTrigger>(name);
    return *trigger;
}

const EventTrigger* EventTriggerMap::Find(const AsciiString& name) const {
    auto found = m_triggers.find(name);
    return found != m_triggers.end() ? found->second.get() : nullptr;
}

void EventTriggerMap::Load(pugi::xml_node element) {
    // Needed only while loading, since each configuration clones what it inherits. Filling it
    // before the events lets a builder use an abstract list that stands later in the document.
    AbstractBuilderMap abstractBuilders;
    LoadAbstractBuilders(element, abstractBuilders);
    for (pugi::xml_node e = element.child("event"); e; e = e.next_sibling("event")) {
        pugi::xml_attribute trigger = e.attribute("trigger");
        if (!trigger) continue;
        EventTrigger& t = GetOrCreate(AsciiString(trigger.value()));
        for (pugi::xml_node b = e.child("builder"); b; b = b.next_sibling("builder"))
            t.AddBuilder(b, abstractBuilders);
    }
}

}  // namespace Gantry
