/*
 * Implements the basic node of the UI tree: its typed property tables, events, child links and the
 * definition record kept beside them. A new component gets its base properties at fixed slots,
 * takes further values from a type definition and a definition record, and FinishLoading then
 * binds data and saves the values that Reset returns to. Clone leaves the table sizes in a
 * thread-local for the next constructor, then copies values, animations, commands and children.
 * Property changes arrive in OnPropertyChanged, which refreshes cached values and tells the
 * UIManager when its view of the tree is out of date. The manager also holds the focus and the
 * factories, and can refuse an unlink while it is busy.
 */
#include "engine/ui/Component.h"
#include "engine/core/text/PropertyValueText.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "engine/core/text/HashName.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/ComponentPathText.h"
#include "engine/ui/PropertyTypes.h"
#include "engine/ui/SkuRegistry.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/animation/UIAnimation.h"
#include "engine/ui/commands/UIDebugMessages.h"

namespace Gantry {

namespace {

uint32_t g_nextComponentTypeId = kFirstCountedComponentTypeId;

const Colour kWhite(255, 255, 255, 255);

// Ids match without regard to case. The name is passed with its length, so it may be a piece of a
// longer path with no terminator of its own.
bool ComponentIdMatches(const AsciiString& id, std::string_view name) {
    return id.EqualsNoCase(name.data(), name.size(), HashNameN(name.data(), name.size()));
}

// The identifier at p: everything up to the end or a path separator.
std::string_view ReadIdentifier(const char*& p) {
    // Leaves p on the separator or the terminator, so the caller goes on from there. The result is
    // empty when p already stands on one.
    const char* start = p;
    while (*p && !IsComponentPathSeparator(*p)) ++p;
    // The view points into the caller's path text and holds only as long as that text does.
    return std::string_view(start, static_cast<size_t>(p - start));
}

// Searches depth first: a child is tested, then everything below it, then its next sibling. A deep
// match under the first child therefore wins over a direct child further along. The starting
// component itself is not tested.
Component* FindDescendant(Component* from, std::string_view id) {
    for (Component* c = from->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (ComponentIdMatches(c->GetId(), id)) return c;
        if (Component* found = FindDescendant(c, id)) return found;
    }
    return nullptr;
}

}  // namespace

// Ids follow the order of the calls, so they are good for comparing types within one run and not
// for storing.
uint32_t NextComponentTypeId() {
    return g_nextComponentTypeId++;
}

// The manager receives this object's own address, so a factory must stay where it is for as long
// as it can be looked up.
ComponentFactory::ComponentFactory(const char* typeName) : typeName_(typeName) {
    UIManager::GetInstance().RegisterComponentFactory(typeName_.CStr(), this);
}

// The null base ends the walk in IsA. The info is made on the first call, so a type that needs it
// during static initialisation finds it ready.
const ComponentTypeInfo& Component::StaticTypeInfo() {
    static const ComponentTypeInfo info{"Component", kComponentTypeId, nullptr};
    return info;
}

namespace {

// The events every component can be found by, by name, and where each lives
// in a component. Two events are not reachable by name.
struct CommonEvent {
    const char* name;
    // The event if it has been made, else null.
    const UICommandList* (*find)(const Component&);
    // The event, made if it was not yet.
    UICommandList* (*make)(Component&);
};

// The member's spelling becomes the event's name, so renaming a member also changes the name
// FindEvent answers to. The lambdas capture nothing, which lets them become plain function
// pointers in a constexpr table.
#define GANTRY_COMMON_EVENT(member)                                                   \
    CommonEvent {                                                                     \
#member, [](const Component& c) -> const UICommandList* { return c.member.Get(); }, \
            [](Component& c) -> UICommandList* { return &c.member.Make(); } \
    }
// FindCommonEvent returns an index into this array, and CommonEventNames lists the names in the
// same order. An event added here is found by name and has its commands cloned.
constexpr CommonEvent kCommonEvents[] = {
    GANTRY_COMMON_EVENT(OnPropertyChangedEvent),
    GANTRY_COMMON_EVENT(OnAnimationFinishedEvent),
    GANTRY_COMMON_EVENT(OnFinishedLoadingEvent),
    GANTRY_COMMON_EVENT(OnBeforeResetEvent),
    GANTRY_COMMON_EVENT(OnResetEvent),
    GANTRY_COMMON_EVENT(OnTouchDownEvent),
    GANTRY_COMMON_EVENT(OnTouchDownObscuredEvent),
    GANTRY_COMMON_EVENT(OnTouchDownOutsideEvent),
    GANTRY_COMMON_EVENT(OnTouchUpEvent),
    GANTRY_COMMON_EVENT(OnTouchUpHeldOutsideEvent),
    GANTRY_COMMON_EVENT(OnTouchMovedEvent),
    GANTRY_COMMON_EVENT(OnTouchMovedOutsideEvent),
    GANTRY_COMMON_EVENT(OnFocusLostEvent),
    GANTRY_COMMON_EVENT(OnFocusGainedEvent),
    GANTRY_COMMON_EVENT(OnFirstUpdate),
    GANTRY_COMMON_EVENT(OnEnabledFirstUpdate),
};
#undef GANTRY_COMMON_EVENT
constexpr size_t kCommonEventCount = std::size(kCommonEvents);

// The names with their hashes, made once: every lookup compares hashes first.
const AsciiString* CommonEventNames() {
    static const std::vector<AsciiString> names = [] {
        std::vector<AsciiString> list;
        list.reserve(kCommonEventCount);
        for (const CommonEvent& event : kCommonEvents) {
            list.emplace_back(event.name);
            // Called for its effect: the string works out its hash now instead of at the first
            // lookup.
            list.back().GetHash();
        }
        return list;
    }();
    // The list is not changed after it is made, so the pointer stays valid for later callers.
    return names.data();
}

// The index of the common event of that name, or -1.
int32_t FindCommonEvent(const char* name, size_t length, uint32_t hash) {
    const AsciiString* names = CommonEventNames();
    // The hash sorts out nearly all names cheaply; the text comparison is still needed because two
    // names can share a hash.
    for (size_t i = 0; i < kCommonEventCount; ++i)
        if (names[i].GetHash() == hash && names[i].EqualsNoCase(name, length, hash))
            return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

// Refuses a name already taken, either in this table or by a common event, ignoring case.
// FindEvent asks for common events first, so an entry with such a name could never be reached.
bool ComponentEventTable::emplace(const AsciiString& name, UICommandList* event) {
    const uint32_t hash = name.GetHash();
    if (FindCommonEvent(name.CStr(), name.Length(), hash) >= 0 || Find(name.CStr(), name.Length(), hash))
        return false;
    entries_.emplace_back(name, event);
    return true;
}

// The hash must be the one AsciiString gives for the same text, or nothing matches. Returns null
// for an unknown name.
UICommandList* ComponentEventTable::Find(const char* name, size_t length, uint32_t hash) const {
    for (const Entry& entry : entries_)
        if (entry.first.GetHash() == hash && entry.first.EqualsNoCase(name, length, hash))
            return entry.second;
    return nullptr;
}

namespace {

// The names every component asks for, hashed and interned once for all of
// them.
const AsciiString& InternedName(const char* text) {
    // Interning gives one shared string per name, which is why TakeOverBaseProperties can compare
    // names by address instead of by text.
    const size_t length = std::strlen(text);
    return *InternPropertyName(text, length, HashNameN(text, length));
}

struct CommonNames {
    const AsciiString& enabled = InternedName("enabled");
    const AsciiString& inputEnabled = InternedName("inputEnabled");
    const AsciiString& layer = InternedName("layer");
    const AsciiString& layerOffset = InternedName("layerOffset");
    const AsciiString& updateMask = InternedName("updateMask");
    const AsciiString& animationUpdateMask = InternedName("animationUpdateMask");
    const AsciiString& layerName = InternedName("layerName");
    const AsciiString& comment = InternedName("comment");
    const AsciiString& dataName = InternedName("dataname");
};

// Made on the first call, so a component constructed during static initialisation still finds its
// names.
const CommonNames& CommonNamesTable() {
    static const CommonNames names;
    return names;
}

}  // namespace

namespace {

// What a clone's tables will hold, in table order, told to the component
// that the clone's factory makes next: its block is made to fit them.
struct ClonePropertyCounts {
    // Array room per table, and how many properties the clone's
    // constructors make as objects (the others are taken over unmade).
    int32_t counts[Component::kTableCount];
    int32_t made[Component::kTableCount];
    // The component cloned.
    const Component* source;
    // The first Component constructor to run clears this, so a child made inside the clone's own
    // constructor does not take the clone's sizes.
    bool set;
};
// One per thread, so a clone under way on one thread cannot size a component being constructed on
// another.
thread_local ClonePropertyCounts t_cloneProperties = {};

}  // namespace

Component::Component() : Component(StaticTypeInfo()) {}

// The type info comes in as an argument because a virtual call made here would not reach the
// derived class. The tables learn their save bits first, then share one block, and the base
// properties go in before a derived constructor can add its own.
Component::Component(const ComponentTypeInfo& typeInfo) : typeInfo_(&typeInfo) {
    visual_ = IsA(kComponentVisualTypeId);
    ForEachTable(*this, [](auto& table, int32_t place) { table.SetSaveBit(TableBit(place)); });
    // One block for the properties and the tables' arrays instead of one
    // allocation each. A component that is no clone has room for the base
    // properties.
    const ClonePropertyCounts shape = t_cloneProperties;
    // Cleared after the copy and before anything else is made, so the sizes serve one component
    // only.
    t_cloneProperties.set = false;
    // Room in table order for the eight base properties made below: two bools, two strings and
    // four ints. Another base property needs its table's figure raised in both arrays.
    int32_t counts[kTableCount] = {2, 2, 0, 0, 0, 0, 4, 0};
    int32_t made[kTableCount] = {2, 2, 0, 0, 0, 0, 4, 0};
    if (shape.set)
        for (size_t i = 0; i < std::size(counts); ++i) {
            counts[i] = shape.counts[i];
            made[i] = shape.made[i];
        }
    size_t bytes = 0;
    // Two passes are needed: the block has a fixed size, so the needs of all the tables are summed
    // before it is made and their arrays are then placed in it.
    ForEachTable(
        *this, [&](auto& table, int32_t place) { bytes += table.BlockBytesFor(counts[place], made[place]); });
    propertyRoom_ = PropertyStorage::Create(bytes);
    SetPropertyRoom(propertyRoom_);
    ForEachTable(*this, [&](auto& table, int32_t place) { table.ReserveInRoom(counts[place]); });
    // When the source's first slots are not the base properties, nothing has been taken over and
    // they are made below as for any new component.
    if (shape.set && shape.source && TakeOverBaseProperties(*shape.source)) return;
    const CommonNames& names = CommonNamesTable();
    // The order of these calls sets the slot numbers that kEnabledSlot, kLayerSlot and the rest
    // stand for. Moving a line within its table would make the slot reads return another property.
    boolProperties_.GetOrCreateInterned(names.enabled, kDefaultEnabled);
    boolProperties_.GetOrCreateInterned(names.inputEnabled, kDefaultInputEnabled);
    intProperties_.GetOrCreateInterned(names.layer, kDefaultLayer);
    intProperties_.GetOrCreateInterned(names.layerOffset, kDefaultLayerOffset);
    intProperties_.GetOrCreateInterned(names.updateMask, kDefaultUpdateMask);
    intProperties_.GetOrCreateInterned(names.animationUpdateMask, kDefaultAnimationUpdateMask);
    stringProperties_.GetOrCreateInterned(names.layerName, AsciiString());
    stringProperties_.GetOrCreateInterned(names.comment, AsciiString());
}

// Takes the base properties from the source without making objects for them. All checks come
// before the first change, so a false result leaves this component's tables as they were.
bool Component::TakeOverBaseProperties(const Component& source) {
    const CommonNames& names = CommonNamesTable();
    const auto& bools = source.boolProperties_;
    const auto& ints = source.intProperties_;
    const auto& texts = source.stringProperties_;
    if (bools.GetCount() < 2 || ints.GetCount() < 4 || texts.GetCount() < 2) return false;
    // Compares addresses, not text: both sides hold interned names. Each slot has to carry the
    // expected name, since later code reads these properties by slot.
    if (&bools.GetNameAt(kEnabledSlot) != &names.enabled ||
        &bools.GetNameAt(kInputEnabledSlot) != &names.inputEnabled ||
        &ints.GetNameAt(kLayerSlot) != &names.layer ||
        &ints.GetNameAt(kLayerOffsetSlot) != &names.layerOffset ||
        &ints.GetNameAt(kUpdateMaskSlot) != &names.updateMask ||
        &ints.GetNameAt(kAnimationUpdateMaskSlot) != &names.animationUpdateMask ||
        &texts.GetNameAt(kLayerNameSlot) != &names.layerName ||
        &texts.GetNameAt(kCommentSlot) != &names.comment)
        return false;
    boolProperties_.TakeOverFirst(bools, 2);
    intProperties_.TakeOverFirst(ints, 4);
    stringProperties_.TakeOverFirst(texts, 2);
    // One the prototype changed starts at its default, as a made one would:
    // the copy then tells the component of the change.
    auto startAtDefault = [](auto& table, int32_t slot, const auto& value) {
        // A value that equals the default stays unmade and costs no object; only a differing one
        // is made here.
        if (!PropertyTraits<std::decay_t<decltype(value)>>::Equal(table.GetValueAt(slot), value))
            table.MakeWith(slot, value);
    };
    startAtDefault(boolProperties_, kEnabledSlot, kDefaultEnabled);
    startAtDefault(boolProperties_, kInputEnabledSlot, kDefaultInputEnabled);
    startAtDefault(intProperties_, kLayerSlot, kDefaultLayer);
    startAtDefault(intProperties_, kLayerOffsetSlot, kDefaultLayerOffset);
    startAtDefault(intProperties_, kUpdateMaskSlot, kDefaultUpdateMask);
    startAtDefault(intProperties_, kAnimationUpdateMaskSlot, kDefaultAnimationUpdateMask);
    startAtDefault(stringProperties_, kLayerNameSlot, AsciiString());
    startAtDefault(stringProperties_, kCommentSlot, AsciiString());
    return true;
}

// Focus and manager are dealt with while the object is still whole, then the children go, then the
// links, and the definition record and property block last. Virtual calls from here reach this
// class's versions, as the derived parts are already gone.
Component::~Component() {
    UIManager& ui = UIManager::GetInstance();
    ui.BeginComponentDestruction();
    // From here on SetId refuses changes.
    pendingDeletion_ = true;
    ReleaseFocus();
    ui.OnComponentDestroyed(this);
    // Each child leaves the list as it goes.
    while (firstChild_) {
        // Only a hint to the processor: the next sibling is loaded while this one is being torn
        // down.
        if (firstChild_->nextSibling_) firstChild_->nextSibling_->PrefetchForTreePass();
        // The child's own destructor moves firstChild_ on, and without asking whether the manager
        // is busy. If it could refuse as RemoveFromParent does, this loop would not end.
        delete firstChild_;
    }
    // Leave the parent whatever the manager is doing: a component that is
    // gone must never stay linked.
    if (parent_) {
        parent_->OnChildrenChanged();
        // Takes this component's node out of the parent's record, so that the delete below is the
        // only one. A screen's node stays linked here and is unlinked further down.
        UnlinkDefinitionRecord();
        Component* parent = parent_;
        if (prevSibling_)
            prevSibling_->nextSibling_ = nextSibling_;
        else
            parent->firstChild_ = nextSibling_;
        if (nextSibling_)
            nextSibling_->prevSibling_ = prevSibling_;
        else
            parent->lastChild_ = prevSibling_;
        parent_ = prevSibling_ = nextSibling_ = nullptr;
    }
    if (definitionRecord_) {
        // A screen's node may still hang in its parent node: it leaves that
        // node before it goes.
        if (definitionRecord_->GetParent()) definitionRecord_->Unlink().release();
        delete definitionRecord_;
        definitionRecord_ = nullptr;
    }
    // The properties placed in the block keep it until they go.
    SetPropertyRoom(nullptr);
    // Gives up the component's own hold on the block. The tables are members and are destroyed
    // after this body, so their properties may still be using it.
    propertyRoom_->Drop();
    propertyRoom_ = nullptr;
    ui.EndComponentDestruction();
}

// A component with both properties gets only its text set; one with neither is left unchanged.
void Component::SetContentString(const char* text) {
    if (auto* p = FindProperty<AsciiString>("text"))
        p->SetValue(text);
    else if (auto* t = FindProperty<AsciiString>("texture"))
        t->SetValue(text);
}

int32_t Component::GetLayer() {
    return intProperties_.GetValueAt(kLayerSlot);
}

int32_t Component::DefaultWalkLayer() {
    return UIManager::GetInstance().GetDefaultLayer();
}

// The edges count as inside on all four sides: with x0 = 0 and x1 = 10, both x = 0 and x = 10 are
// hits. Two rectangles that touch therefore both contain the shared edge.
bool Component::ContainsPoint(int32_t x, int32_t y) {
    UIRect r = GetWorldBounds();
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    return r.x0 <= fx && fx <= r.x1 && r.y0 <= fy && fy <= r.y1;
}

bool Component::MatchesKey(uint16_t) {
    return false;
}
UIRect Component::GetWorldBounds() {
    return {};
}
UIRect Component::GetLocalBounds() {
    return {};
}
// A component with no layout of its own answers with that of the nearest ancestor that has one;
// the margins and the clip polygon work the same way.
UIRect Component::GetLayoutRect() {
    return parent_ ? parent_->GetLayoutRect() : UIRect{};
}
UIRect Component::GetLayoutMargins() {
    return parent_ ? parent_->GetLayoutMargins() : UIRect{};
}
const UIVertexList& Component::GetClipPolygon() {
    return parent_ ? parent_->GetClipPolygon() : kEmptyUIVertexList;
}

// Returns a new component without linking it to a parent, or null when no factory is found or the
// factory makes nothing. Values are copied before children, and binding comes last because aliases
// find their targets by path among those children.
Component* Component::Clone() {
    UIManager& ui = UIManager::GetInstance();
    // The definition names the type the component was made as; classes
    // without a descriptor of their own share their base's. A prototype is
    // cloned again and again: the factory found is kept while it holds.
    ComponentFactory* factory = cloneFactory_;
    // The kept factory holds only for the same definition and the same factory generation; a
    // change in either means a new lookup.
    if (cloneFactoryDefinition_ != definition_ || cloneFactoryGeneration_ != ui.GetFactoryGeneration()) {
        factory = definition_ ? ui.FindFactory(definition_->name) : nullptr;
        if (!factory) factory = ui.FindFactory(typeInfo_->name);
        cloneFactory_ = factory;
        cloneFactoryDefinition_ = definition_;
        cloneFactoryGeneration_ = ui.GetFactoryGeneration();
        // The sizes were learnt from clones of the earlier factory and may not fit what this one
        // makes.
        cloneMadeKnown_ = false;
    }
    if (!factory) return nullptr;
    // The clone's block holds the arrays and the properties its constructors
    // make, as the last clone's did; the first clone has room for every
    // property. What a clone takes over unmade needs no room.
    ClonePropertyCounts shape = {};
    shape.source = this;
    CountPerTable(shape.counts, [](const auto& table) { return table.GetCount(); });
    for (size_t i = 0; i < std::size(shape.made); ++i) {
        // If the prototype has ten ints and the last clone's constructors made three as objects,
        // the block gets object room for three. The first clone, with nothing measured yet, gets
        // room for all ten.
        shape.made[i] = cloneMadeKnown_ ? cloneMade_[i] : shape.counts[i];
        if (cloneMadeKnown_) shape.counts[i] = cloneArray_[i];
    }
    shape.set = true;
    t_cloneProperties = shape;
    Component* clone = factory->Create();
    // Cleared again in case the factory returned without constructing a component; the sizes would
    // otherwise go to the next unrelated one.
    t_cloneProperties.set = false;
    if (!clone) return nullptr;
    int32_t made[kTableCount];
    int32_t arrays[kTableCount];
    // Measured before CopyInto, so the figures show what the constructors made and not what
    // copying adds.
    clone->CountPerTable(made, [](const auto& table) { return table.GetCount() - table.GetUnmadeCount(); });
    clone->CountPerTable(arrays,
                         [](const auto& table) { return table.ArrayEntriesFor(table.GetArrayCount()); });
    for (size_t i = 0; i < std::size(made); ++i) {
        // Limited before narrowing: 40000 is kept as 32767, where a bare cast would turn it
        // negative. The figures only size the next clone's block.
        cloneMade_[i] = static_cast<int16_t>(std::min<int32_t>(made[i], INT16_MAX));
        cloneArray_[i] = static_cast<int16_t>(std::min<int32_t>(arrays[i], INT16_MAX));
    }
    cloneMadeKnown_ = true;
    CopyInto(*clone);
    CloneChildrenInto(*clone);
    // False because the values have just been copied; applying the definition's defaults again
    // would overwrite them.
    clone->BindProperties(false);
    return clone;
}

// Writes the id and its hash directly, since SetId would refuse a clone that may not be renamed.
// Animations are replaced, while commands are added to those the clone's constructors put there.
void Component::CopyInto(Component& clone) {
    clone.definition_ = definition_;
    clone.id_ = id_;
    clone.idHash_ = idHash_;
    clone.drawn_ = drawn_;
    clone.animationSpeed_ = animationSpeed_;
    CopyDefinitionRecordInto(clone);
    CopyPropertiesInto(clone);
    clone.animations_.clear();
    for (const auto& animation : animations_) {
        clone.animations_.push_back(std::make_unique<UIAnimation>(*animation));
        // The copied animation has to act on the clone and not on the component it was copied
        // from.
        clone.animations_.back()->SetComponent(&clone);
    }
    // Commands are copied, listeners never.
    for (const CommonEvent& common : kCommonEvents) {
        const UICommandList* event = common.find(*this);
        // Leaving out empty events also keeps the clone from making an event object it has no use
        // for.
        if (!event || event->GetCommands().empty()) continue;
        UICommandList* target = common.make(clone);
        for (const EventCommand& command : event->GetCommands()) target->AppendCommand(command);
    }
    for (const auto& [name, event] : events_) {
        if (event->GetCommands().empty()) continue;
        UICommandList* target = clone.events_.Find(name.CStr(), name.Length(), name.GetHash());
        // Named events are not created here. One that the clone's constructors did not add is
        // passed over.
        if (!target) continue;
        for (const EventCommand& command : event->GetCommands()) target->AppendCommand(command);
    }
}

void Component::SetPropertyRoom(PropertyStorage* room) {
    ForEachTable(*this, [room](auto& table, int32_t) { table.SetRoom(room); });
}

// First asks each table how many bytes the copy will have to make, then copies. Both passes have
// to cover the same tables, or the room measured will not match the room used.
void Component::CopyPropertiesInto(Component& other) {
    // A fresh clone takes most of them over unmade; those it must make
    // share one allocation.
    const size_t bytes = other.boolProperties_.CopyBytesFrom(boolProperties_) +
                         other.stringProperties_.CopyBytesFrom(stringProperties_) +
                         other.vector3Properties_.CopyBytesFrom(vector3Properties_) +
                         other.vector2Properties_.CopyBytesFrom(vector2Properties_) +
                         other.floatProperties_.CopyBytesFrom(floatProperties_) +
                         other.rotationProperties_.CopyBytesFrom(rotationProperties_) +
                         other.intProperties_.CopyBytesFrom(intProperties_) +
                         other.colourProperties_.CopyBytesFrom(colourProperties_);
    // A clone's own block was made with room for them.
    PropertyStorage* room = other.propertyRoom_;
    const bool fits = room && room->GetRoomLeft() >= bytes;
    // A separate block is made only when something must be made and the clone's own block is too
    // full. Needing 96 bytes with 128 left uses the own block; with 64 left, a new one of 96 is
    // created.
    PropertyStorage* storage = bytes && !fits ? PropertyStorage::Create(bytes) : nullptr;
    other.boolProperties_.CopyValuesFrom(boolProperties_, storage);
    other.stringProperties_.CopyValuesFrom(stringProperties_, storage);
    other.vector3Properties_.CopyValuesFrom(vector3Properties_, storage);
    other.vector2Properties_.CopyValuesFrom(vector2Properties_, storage);
    other.floatProperties_.CopyValuesFrom(floatProperties_, storage);
    other.rotationProperties_.CopyValuesFrom(rotationProperties_, storage);
    other.intProperties_.CopyValuesFrom(intProperties_, storage);
    other.colourProperties_.CopyValuesFrom(colourProperties_, storage);
    // Drops this function's hold; properties placed in the block keep it alive until they go.
    if (storage) storage->Drop();
}

void Component::CopyDefinitionRecordInto(Component& other) {
    if (!definitionRecord_) return;
    if (!other.definitionRecord_) {
        // The component now owns the node through a raw pointer, and its destructor deletes it
        // unless a parent's node takes it over.
        other.definitionRecord_ = definitionRecord_->CloneNode().release();
        return;
    }
    // The nodes the copy lets go of belong to the other's children, which
    // keep them (and link them again when they are added somewhere).
    for (auto& node : other.definitionRecord_->CopyFrom(*definitionRecord_)) node.release();
}

// Hands the node back from the parent's record to the component. Screens are left out: their nodes
// stay in the parent node until the screen is destroyed.
void Component::UnlinkDefinitionRecord() {
    if (definitionRecord_ && definitionRecord_->GetParent() && !definitionRecord_->isScreen)
        definitionRecord_->Unlink().release();  // the component holds it again
}

// Children that the clone's constructors already made are matched by id and receive the record,
// values and descendants; others are cloned and appended in order. The search also sees copies
// just added, so siblings need distinct ids: a second child with the same id is copied onto the
// first.
void Component::CloneChildrenInto(Component& clone) {
    for (Component* child = firstChild_; child; child = child->nextSibling_) {
        Component* existing = nullptr;
        for (Component* c = clone.firstChild_; c && !existing; c = c->nextSibling_)
            if (c->id_ == child->id_) existing = c;
        if (existing) {
            child->CopyDefinitionRecordInto(*existing);
            child->CopyPropertiesInto(*existing);
            child->CloneChildrenInto(*existing);
        } else if (Component* copy = child->Clone()) {
            clone.AddChild(copy, -1);
        }
    }
}

Matrix4 Component::GetLocalTransform() {
    return Matrix4();
}
Matrix4 Component::GetWorldTransform() {
    return parent_ ? parent_->GetWorldTransform() : Matrix4();
}
// Works the matrix out afresh from the local transforms up to the root, instead of asking for a
// world transform.
Matrix4 Component::ComputeWorldMatrix() {
    Matrix4 local = GetLocalTransform();
    return parent_ ? Matrix4::Multiply(local, parent_->ComputeWorldMatrix()) : local;
}
// The nearest ancestor with a colour of its own decides; with none, the result is opaque white.
Colour Component::GetWorldColour() {
    return parent_ ? parent_->GetWorldColour() : kWhite;
}
bool Component::AcceptsTouch() {
    return false;
}

// Treats the point as a column with z = 0 and w = 1, so column 3 is the translation. With a scale
// of 2 and an offset of 10 in x and no skew, x = 5 gives 20.
Vector2 Component::LocalToWorld(const Vector2& p) {
    Matrix4 m = GetWorldTransform();
    return {m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 3),
            m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 3)};
}

Vector2 Component::WorldToLocal(const Vector2& p) {
    Matrix4 inverse;
    // A transform scaled to zero has no inverse. The caller then gets a point far outside ordinary
    // coordinates and no separate sign of failure.
    if (!GetWorldTransform().Invert(inverse)) return {4294967296.0f, 4294967296.0f};
    return {inverse.At(0, 0) * p.x + inverse.At(0, 1) * p.y + inverse.At(0, 3),
            inverse.At(1, 0) * p.x + inverse.At(1, 1) * p.y + inverse.At(1, 3)};
}

int32_t Component::QueryAncestors(int32_t a, int32_t b, int32_t c) {
    return parent_ ? parent_->QueryAncestors(a, b, c) : 0;
}

void Component::OnDataNameChanged(Component* component) {
    if (parent_) parent_->OnDataNameChanged(component);
}

void Component::BindData() {
    // Kept so that OnPropertyChanged can recognise the property by address. It is null for a
    // component that has none.
    dataNameProperty_ = FindProperty<AsciiString>(CommonNamesTable().dataName);
    // Done before the event fires, so that listeners see the layer the name stands for.
    ApplyLayerName();
    bool handled = false;
    OnFinishedLoadingEvent.Fire(this, handled);
}

// The cached copies are refreshed first and the event fires last, so a listener sees the component
// already up to date. An override that does not call this leaves the cached values old.
void Component::OnPropertyChanged(BindablePropertyBase& property) {
    UIManager& ui = UIManager::GetInstance();
    MarkUpdateNeeded();
    // What the walk files the component under: the draw lists are made again.
    const bool enabled = IsEnabledProperty(property);
    if (enabled) {
        enabledValue_ = boolProperties_.GetValueAt(kEnabledSlot);
        ui.NoteTreeChanged();
    } else if (IsBaseProperty(property, intProperties_, kLayerSlot)) {
        layerValue_ = intProperties_.GetValueAt(kLayerSlot);
        ui.NoteTreeChanged();
    } else if (IsBaseProperty(property, intProperties_, kUpdateMaskSlot)) {
        updateMaskValue_ = intProperties_.GetValueAt(kUpdateMaskSlot);
        ui.NoteTreeChanged();
    } else if (IsBaseProperty(property, intProperties_, kAnimationUpdateMaskSlot)) {
        animationUpdateMaskValue_ = intProperties_.GetValueAt(kAnimationUpdateMaskSlot);
        ui.NoteTreeChanged();
    }
    // Before loading ends a new layer name is only stored; BindData applies it.
    if (loaded_) {
        if (IsBaseProperty(property, stringProperties_, kLayerNameSlot)) ApplyLayerName();
        if (dataNameProperty_ && &property == dataNameProperty_) {
            OnDataNameChanged(this);
            if (parent_) parent_->OnDataNameChanged(this);
        }
    }
    // Arms the enabled-first-update event again and passes the change down. Each child whose
    // effective state changed comes back into this method, so the change travels only as far as it
    // matters.
    if (enabled) {
        layoutGeneration_ = parentLayoutGenerationSeen_ = 1;
        transformGeneration_ = parentTransformGenerationSeen_ = 1;
        enabledFirstUpdatePending_ = true;
        for (Component* c = firstChild_; c; c = c->nextSibling_) RefreshAncestorsEnabled(c);
    }
    // The checks come first: nothing is built for a debugger that is not there.
    if (ui.IsDebuggerActive() && ui.ReportsPropertyChanges() && !GetPath().IsEmpty()) {
        AsciiString value;
        property.GetValueText(value);
        ReportPropertyChanged(ui.GetDebugChannel(), GetPath().CStr(), property.GetName().CStr(),
                              ui.GetSkus().GetActiveName().CStr(), value.CStr());
    }
    bool handled = false;
    OnPropertyChangedEvent.Fire(this, &property, handled);
}

void Component::OnReset() {
    bool handled = false;
    OnResetEvent.Fire(this, handled);
}

void Component::OnBeforeReset() {
    bool handled = false;
    OnBeforeResetEvent.Fire(this, handled);
}

int32_t Component::GetChildCount() const {
    int32_t n = 0;
    for (Component* c = firstChild_; c; c = c->nextSibling_) ++n;
    return n;
}

// Follows the chain of type infos, starting with the component's own type, so a type also counts
// as itself.
bool Component::IsA(uint32_t typeId) const {
    for (const ComponentTypeInfo* t = typeInfo_; t; t = t->base)
        if (t->typeId == typeId) return true;
    return false;
}

// Starts at the component itself, so a screen is its own owning screen.
Component* Component::FindOwningScreen() {
    for (Component* c = this; c; c = c->parent_)
        if (c->IsA(kComponentScreenTypeId)) return c;
    return nullptr;
}

void Component::SetId(const char* text) {
    SetId(AsciiString(text));
}

void Component::SetId(const AsciiString& id) {
    // Tests the id held before this call. Such a component has its path set to "." and the parent
    // path it remembers emptied.
    if (std::strcmp(id_.CStr(), "$ROOT$") == 0) {
        Extras& extras = GetExtras();
        extras.parentPathSeen = AsciiString();
        extras.path = ".";
        pathStale_ = false;
    }
    // The same id, a component that may not be renamed and one being destroyed all leave the id
    // alone, without any report to the caller.
    if (id == id_ || !renamable_ || pendingDeletion_) return;
    id_ = id;
    // The hash is kept beside the id, so code that writes one must write the other, as CopyInto
    // does.
    idHash_ = HashName(id_.CStr());
    if (definitionRecord_) definitionRecord_->id = id_;
    // Built when asked for: most components never are.
    pathStale_ = true;
}

// Builds the path on demand. A screen with id Main that has seen no parent path gives ".Main", and
// its child Title gives ".Main.Title". The reference is to the stored string, which a later call
// may rewrite.
const AsciiString& Component::GetPath() {
    AsciiString& path = GetExtras().path;
    // Relies on the GetExtras call just above, which has to come before extras_ is used directly.
    AsciiString& parentPathSeen = extras_->parentPathSeen;
    if (!parent_) {
        if (pathStale_ || !path.Equals(id_.CStr(), id_.Length(), id_.GetHash())) path = id_;
        pathStale_ = false;
        return path;
    }
    if (!parent_->parent_) {
        // A screen keeps the path its id gave, after the parent's path seen then.
        if (pathStale_) {
            path = parentPathSeen;
            path.Append(".").Append(id_);
            pathStale_ = false;
        }
        return path;
    }
    const AsciiString& parentPath = parent_->GetPath();
    // Comparing with the parent path last seen reveals a rename or move higher up, so descendants
    // need not be told of one. The cost is a walk up the tree on each call.
    if (pathStale_ ||
        !parentPath.Equals(parentPathSeen.CStr(), parentPathSeen.Length(), parentPathSeen.GetHash())) {
        parentPathSeen = parentPath;
        path = parentPath;
        path.Append(".").Append(id_);
        pathStale_ = false;
    }
    return path;
}

// Looks at direct children only, ignoring case, and returns the first match.
Component* Component::FindChild(const char* id) const {
    if (!id) return nullptr;
    std::string_view name(id);
    for (Component* c = firstChild_; c; c = c->nextSibling_)
        if (ComponentIdMatches(c->id_, name)) return c;
    return nullptr;
}

// Reads the path step by step from this component. ":" climbs to the component just below the
// root, "@id" finds a descendant at any depth, "^" is the parent, "^id" the nearest ancestor with
// that id, and ".id" or a bare id a direct child. So ":menu.title" goes to the top, then to its
// child menu, then to title. An empty path, or a step that finds nothing, gives null.
Component* Component::FindComponent(const char* path) {
    if (!path || !*path) return nullptr;
    Component* current = this;
    const char* p = path;
    while (current) {
        char c = *p;
        if (c == '\0') return current;
        if (c == ':') {
            ++p;
            while (current->parent_ && current->parent_->parent_) current = current->parent_;
        } else if (c == '@') {
            ++p;
            std::string_view id = ReadIdentifier(p);
            // A bare "@" fails here; searching for an empty id could match a descendant that has
            // none.
            current = id.empty() ? nullptr : FindDescendant(current, id);
        } else if (c == '^') {
            ++p;
            if (*p == '\0' || IsComponentPathSeparator(*p)) {
                // At the root this gives null, which ends the loop and the search.
                current = current->parent_;
            } else {
                std::string_view id = ReadIdentifier(p);
                Component* a = current->parent_;
                while (a && !ComponentIdMatches(a->id_, id)) a = a->parent_;
                current = a;
            }
        } else {
            if (c == '.') ++p;
            // An empty identifier after "." names a child with an empty id.
            std::string_view id = ReadIdentifier(p);
            Component* child = current->firstChild_;
            while (child && !ComponentIdMatches(child->id_, id)) child = child->nextSibling_;
            current = child;
        }
    }
    return nullptr;
}

// Index -1 appends and is returned as given; otherwise the result is the position reached. With
// three children, index 10 stops at 3, so the child goes last and 3 is returned. A null child or
// the component itself is refused.
int32_t Component::AddChild(Component* child, int32_t index) {
    if (!child || child == this) return -1;
    child->RemoveFromParent();
    if (child->parent_) return -1;  // the manager is walking the tree
    child->parentLayoutGenerationSeen_ = 1;
    child->parentTransformGenerationSeen_ = 1;

    Component* before = nullptr;
    int32_t result = index;
    if (index != -1) {
        int32_t i = 0;
        before = firstChild_;
        while (before && i < index) {
            before = before->nextSibling_;
            ++i;
        }
        // The position actually reached, which is less than the index when the list is shorter.
        result = i;
    }
    child->parent_ = this;
    if (before) {
        child->nextSibling_ = before;
        child->prevSibling_ = before->prevSibling_;
        if (before->prevSibling_)
            before->prevSibling_->nextSibling_ = child;
        else
            firstChild_ = child;
        before->prevSibling_ = child;
    } else {
        child->prevSibling_ = lastChild_;
        child->nextSibling_ = nullptr;
        if (lastChild_)
            lastChild_->nextSibling_ = child;
        else
            firstChild_ = child;
        lastChild_ = child;
    }
    LinkDefinitionRecord(child, index);
    child->updateDirty_ = true;
    MarkSubtreeUpdateNeeded(this);
    UIManager::GetInstance().NoteTreeChanged();
    // Needs parent_ to be set already. It can call the child's OnPropertyChanged when its
    // effective enabled state differs under the new parent.
    RefreshAncestorsEnabled(child);
    OnChildrenChanged();
    return result;
}

// Moves ownership of the child's node into this component's record; the child keeps a plain
// pointer to it. Nothing happens when either side has no record or the node already hangs here.
void Component::LinkDefinitionRecord(Component* child, int32_t index) {
    ComponentDefinition* node = child->definitionRecord_;
    if (!definitionRecord_ || !node || node->GetParent() == definitionRecord_) return;
    // A node that hangs elsewhere is first taken out of its old parent. One without a parent was
    // owned by the child component, and that ownership passes on here.
    std::unique_ptr<ComponentDefinition> owned(node->GetParent() ? node->Unlink().release() : node);
    ComponentDefinitionList& nodes = definitionRecord_->children;
    owned->parent = definitionRecord_;
    // The index is checked against the nodes and not the components, since a child without a
    // record has no node. Index 5 with three nodes appends.
    const bool append = index < 0 || static_cast<size_t>(index) >= nodes.size();
    nodes.insert(append ? nodes.end() : nodes.begin() + index, std::move(owned));
}

void Component::OnChildrenChanged() {
    InvalidateDocking();
}

// Does nothing while the manager is busy, so a caller that depends on the removal must look at
// parent_ afterwards, as AddChild does.
void Component::RemoveFromParent() {
    if (!parent_) return;
    if (UIManager::GetInstance().IsBusy()) return;
    Component* parent = parent_;
    parent->OnChildrenChanged();
    UnlinkDefinitionRecord();
    if (prevSibling_)
        prevSibling_->nextSibling_ = nextSibling_;
    else
        parent->firstChild_ = nextSibling_;
    if (nextSibling_)
        nextSibling_->prevSibling_ = prevSibling_;
    else
        parent->lastChild_ = prevSibling_;
    parent_ = prevSibling_ = nextSibling_ = nullptr;
    UIManager::GetInstance().NoteTreeChanged();
}

void Component::SetDrawn(bool value) {
    if (drawn_ == value) return;
    drawn_ = value;
    UIManager::GetInstance().NoteTreeChanged();
}

// Only queues the request with the manager; the order of the children is not changed by this call
// itself.
void Component::BringToFront() {
    UIManager::GetInstance().QueueBringToFront(this);
}

void Component::SetDefinitionFlag(int32_t value) {
    if (definitionRecord_) definitionRecord_->definitionFlag = value;
}

void Component::ApplyDefinition(ComponentTypeDefinition* definition) {
    if (!definition) return;
    // The base goes first, so its default components exist before those of the derived type, and
    // definition_ ends up naming the most derived one.
    if (definition->baseDefinition) ApplyDefinition(definition->baseDefinition);
    definition_ = definition;
    for (const ComponentTypeDefinition* d = definition; d; d = d->baseDefinition)
        for (auto it = d->propertyDefinitions.rbegin(); it != d->propertyDefinitions.rend(); ++it)
            ApplyPropertyRecord(**it);
    UIManager& ui = UIManager::GetInstance();
    for (const auto& node : definition->defaultComponents) {
        // The definition serves every component of its type, so each build works on its own copy
        // of the node tree.
        std::unique_ptr<ComponentDefinition> copy = node->CloneTree();
        ui.BuildComponent(this, *copy);
    }
}

void Component::ApplyDefinitionAndBind(ComponentTypeDefinition* definition) {
    ApplyDefinition(definition);
    BindProperties(true);
}

void Component::ApplyPropertyRecord(const PropertyDefinition& definition) {
    // Calls the lambda with the C++ type that belongs to the type number. The cast is right only
    // if that number matches the class the definition was made as.
    ForPropertyType(definition.type, [&]<typename T>() {
        SetProperty<T>(definition.name.CStr(),
                       static_cast<const TypedPropertyDefinition<T>&>(definition).defaultValue);
    });
}

// Binds the target's property to the source's. Both must exist with the same type; otherwise
// nothing changes and the result is false.
bool Component::BindProperty(uint32_t type, Component* target, const char* targetName, Component* source,
                             const char* sourceName) {
    if (!target || !source) return false;
    bool bound = false;
    ForPropertyType(type, [&]<typename T>() {
        BindableProperty<T>* to = target->FindProperty<T>(targetName);
        BindableProperty<T>* from = source->FindProperty<T>(sourceName);
        if (!to || !from) return;
        // The source takes the target's value before the binding, so binding does not alter what
        // the target shows. A target holding "OK" bound to an empty source leaves both at "OK".
        from->SetValue(to->GetValue());
        bound = to->Bind(from);
    });
    return bound;
}

// Connects this component's properties to those of its sub-components, along the whole chain of
// definitions. Paths are resolved from here, so the sub-components have to exist already.
void Component::BindProperties(bool applyValues) {
    for (const ComponentTypeDefinition* d = definition_; d; d = d->baseDefinition) {
        for (const PropertyDefinition* aliased : d->GetSubComponentAliasDefinitions()) {
            const PropertyDefinition& definition = *aliased;
            for (const PropertyAlias& alias : definition.aliases) {
                if (alias.componentPath.IsEmpty()) continue;
                Component* target = FindComponent(alias.componentPath.CStr());
                // An alias whose target or property is missing is skipped.
                if (!target || !BindProperty(definition.type, target, alias.propertyName.CStr(), this,
                                             definition.name.CStr()))
                    continue;
                // BindProperty has just overwritten this property with the target's value. Setting
                // the default again puts it back, and through the new binding it reaches the
                // target too.
                if (applyValues && definition.hasDefault) ApplyPropertyRecord(definition);
            }
        }
    }
}

void Component::ApplyDefinitionRecord(bool useDefaults, bool withEvents) {
    ComponentDefinition* record = definitionRecord_;
    if (!record) return;
    // Goes through the types in number order, so properties are applied by type and not in the
    // order of the record. The type numbers from bool to colour must have no gaps of another
    // meaning.
    for (uint32_t type = kPropertyTypeBool; type <= kPropertyTypeColour; ++type)
        for (const PropertyEntry& entry : record->properties)
            if (entry.holder->GetTypeNumber() == type)
                ApplyPropertyDefinition(*this, entry.name, *entry.holder, useDefaults);
    for (const auto& [name, variants] : record->animations)
        if (const UIAnimationDefinition* definition = record->FindAnimation(name))
            AddAnimationFromDefinition(*definition, this);
    // Commands are appended and not replaced, so applying the same record twice with events would
    // give each command twice.
    if (!withEvents) return;
    for (const auto& [name, commands] : record->events) {
        UICommandList* event = FindEvent(name);
        if (!event) continue;
        for (const EventCommand& command : commands) event->AppendCommand(command);
    }
}

void Component::SaveOriginalValues() {
    // Only tables told of an original kept apart have work; a bound property
    // tells its table again as it saves.
    const uint32_t tables = GetTablesToSave();
    if (!tables) return;
    // Cleared before the saving, because a property may mark its table again meanwhile and
    // clearing afterwards would lose that mark.
    ClearTablesToSave(tables);
    ForEachTable(*this, [tables](auto& table, int32_t place) {
        if (tables & TableBit(place)) table.SaveOriginalValues();
    });
}

// Runs once, parent before children. The flag is set first, so a call that comes back in returns
// at once and changes made while binding are treated as changes to a loaded component.
void Component::FinishLoading() {
    if (loaded_) return;
    loaded_ = true;
    MarkUpdateNeeded();
    BindData();
    // Comes after BindData so that a layer taken from the layer name belongs to the values Reset
    // restores.
    SaveOriginalValues();
    for (Component* c = firstChild_; c; c = c->nextSibling_) {
        if (c->nextSibling_) c->nextSibling_->PrefetchForTreePass();
        c->FinishLoading();
    }
}

void Component::RunPendingUpdateEvents() {
    if (!loaded_) FinishLoading();
    if (firstUpdatePending_) {
        // Cleared before the hook and the event, so an update started from either does not fire
        // them again.
        firstUpdatePending_ = false;
        OnFirstUpdateHook();
        OnFirstUpdate.Fire(this);
    }
    if (enabledFirstUpdatePending_) {
        // Cleared first, so that a hook which changes enabled arms the event anew for the next
        // update.
        enabledFirstUpdatePending_ = false;
        OnEnabledFirstUpdateHook();
        OnEnabledFirstUpdate.Fire(this);
    }
}

// Animations stop first so that they cannot write over the restored values. OnBeforeReset runs
// from parent to child, while OnReset runs only after all the children have been reset.
void Component::Reset() {
    StopAllAnimations(false);
    OnBeforeReset();
    for (int32_t i = 0, n = GetPropertyCount(); i < n; ++i) GetPropertyAt(i)->ResetToOriginalValue();
    for (Component* c = firstChild_; c; c = c->nextSibling_) c->Reset();
    OnReset();
}

// The definition's answer comes before that of the tables. Without one, the first table in the
// fixed order that holds the name decides, and an unknown name gives kPropertyTypeNone.
uint8_t Component::GetPropertyType(const char* name) const {
    if (const PropertyDefinition* d = FindPropertyDefinition(definition_, name))
        return static_cast<uint8_t>(d->type);
    int32_t index = -1;
    if (boolProperties_.FindByName(name, index)) return kPropertyTypeBool;
    if (stringProperties_.FindByName(name, index)) return kPropertyTypeString;
    if (vector3Properties_.FindByName(name, index)) return kPropertyTypeVector3;
    if (vector2Properties_.FindByName(name, index)) return kPropertyTypeVector2;
    if (floatProperties_.FindByName(name, index)) return kPropertyTypeFloat;
    if (rotationProperties_.FindByName(name, index)) return kPropertyTypeRotation;
    if (intProperties_.FindByName(name, index)) return kPropertyTypeInt;
    if (colourProperties_.FindByName(name, index)) return kPropertyTypeColour;
    return kPropertyTypeNone;
}

// Includes properties not yet made as objects, as Clone's arithmetic on the same counts shows.
int32_t Component::GetPropertyCount() const {
    int32_t count = 0;
    ForEachTable(*this, [&count](const auto& table, int32_t) { count += table.GetCount(); });
    return count;
}

// Treats the tables as one list. With only the base properties, index 7 passes two bools and two
// strings, becomes 3, and lands on the last int. An index outside the list gives null.
BindablePropertyBase* Component::GetPropertyAt(int32_t index) const {
    if (index < 0) return nullptr;
    auto step = [&index](const auto& table) -> BindablePropertyBase* {
        if (index < table.GetCount()) return table.Get(index);
        index -= table.GetCount();
        return nullptr;
    };
    if (auto* p = step(boolProperties_)) return p;
    if (auto* p = step(stringProperties_)) return p;
    if (auto* p = step(vector3Properties_)) return p;
    if (auto* p = step(vector2Properties_)) return p;
    if (auto* p = step(floatProperties_)) return p;
    if (auto* p = step(rotationProperties_)) return p;
    if (auto* p = step(intProperties_)) return p;
    return step(colourProperties_);
}

UICommandList* Component::FindEvent(const char* name) const {
    return FindEvent(AsciiString(name));
}

// A common event is made when first asked for, hence the const_cast, so a common name does not
// return null. Any other name returns null unless the component added that event.
UICommandList* Component::FindEvent(const AsciiString& name) const {
    const uint32_t hash = name.GetHash();
    const int32_t common = FindCommonEvent(name.CStr(), name.Length(), hash);
    if (common >= 0) return kCommonEvents[common].make(const_cast<Component&>(*this));
    return events_.Find(name.CStr(), name.Length(), hash);
}

// Works out again whether everything above the child is enabled. If the child is itself disabled
// its effective state stays off, so the walk ends there; its descendants already count as off.
void Component::RefreshAncestorsEnabled(Component* child) {
    if (!child || !child->parent_) return;
    // Nothing runs between the reads: the child's own value is read once.
    const bool childEnabled = child->IsEnabled();
    const bool wasActive = child->ancestorsEnabled_ && childEnabled;
    child->ancestorsEnabled_ = ancestorsEnabled_ && IsEnabled();
    // Reported as a change of the child's own enabled property, which makes it refresh itself and
    // pass the change to its children.
    if (wasActive != (child->ancestorsEnabled_ && childEnabled))
        child->OnPropertyChanged(*child->GetEnabledProperty());
}

// An empty name leaves the layer number as it was set.
void Component::ApplyLayerName() {
    const AsciiString& name = stringProperties_.GetValueAt(kLayerNameSlot);
    if (name.IsEmpty()) return;
    SetBaseValue(intProperties_, kLayerSlot, UIManager::GetInstance().GetLayerNumber(name.CStr()));
}

void Component::RequestFocus() {
    UIManager::GetInstance().SetFocus(this);
}

void Component::ReleaseFocus() {
    UIManager& ui = UIManager::GetInstance();
    if (ui.GetFocus() == this) ui.ReleaseFocus(this);
}

// Climbs from the focused component, so the answer is also true when a descendant holds the focus.
bool Component::ContainsFocus() const {
    for (const Component* c = UIManager::GetInstance().GetFocus(); c; c = c->parent_)
        if (c == this) return true;
    return false;
}

void Component::FireFocusLost() {
    // Set before the event fires, so that listeners read the new state.
    hasFocus_ = false;
    bool handled = false;
    OnFocusLostEvent.Fire(this, handled);
}

void Component::FireFocusGained() {
    hasFocus_ = true;
    bool handled = false;
    OnFocusGainedEvent.Fire(this, handled);
}

// Writes the component and everything below it as text. Each level indents its children's finished
// text again, so a grandchild's lines end up eight spaces deep.
AsciiString Component::DumpTree() {
    AsciiString out(typeInfo_->name);
    out.Append("\n{\n  id: \"").Append(id_).Append("\",\n  Properties:\n  {\n");
    for (int32_t i = 0, n = GetPropertyCount(); i < n; ++i) {
        BindablePropertyBase* p = GetPropertyAt(i);
        AsciiString value;
        p->GetValueText(value);
        out.Append("    \"").Append(p->GetName()).Append("\"<").Append(GetPropertyTypeName(p->GetTypeCode()));
        out.Append("> = ").Append(value).Append(",\n");
    }
    out.Append("  },\n  Children:\n  {\n");
    int32_t i = 0;
    for (Component* c = firstChild_; c; c = c->nextSibling_, ++i) {
        AsciiString child = c->DumpTree();
        AsciiString indented;
        for (uint32_t k = 0; k < child.Length(); ++k) {
            indented.AppendChar(child[k]);
            if (child[k] == '\n') indented.Append("    ");
        }
        // Children are labelled with this component's id and their position, as in menu[0], and
        // not with their own id.
        out.Append("    ").Append(id_).Append("[").AppendInt(i).Append("] = ").Append(indented);
        out.Append(", // ").Append(id_).Append("[").AppendInt(i).Append("]\n");
    }
    out.Append("  },\n}");
    return out;
}

AsciiString Component::DumpState() {
    // Each field starts with a line break, which Describe relies on to put it on an indented line
    // of its own.
    AsciiString out("\nm_id = ");
    out.Append(id_).Append("\nm_bHasFocus = ").Append(hasFocus_ ? "true" : "false");
    return out;
}

AsciiString Component::Describe() {
    AsciiString out(typeInfo_->name);
    out.Append("\n{");
    AsciiString state = DumpState();
    AsciiString indented("  ");
    for (uint32_t k = 0; k < state.Length(); ++k) {
        indented.AppendChar(state[k]);
        if (state[k] == '\n') indented.Append("  ");
    }
    out.Append(indented).Append("\n}");
    return out;
}

}  // namespace Gantry
