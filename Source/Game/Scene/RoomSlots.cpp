/*
 * Reads the room's places from JSON and shares them out among the musicians. LoadNodesText reads
 * the slots into plain entries, then builds the places, which locations_ owns while the lists by
 * slot name, by activity and of dynamic places hold bare pointers to them. AssignLocation and
 * RemoveMusician update both the musician's entry in occupiedLocations_ and the occupant of the
 * place. Requirements are checked against the model at each question, so a place opens or closes
 * as the stats change. Loading again destroys the old places, so no pointer to one may be kept
 * across it.
 */
#include "Source/Game/Scene/RoomSlots.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "Source/Game/Model/BandPhases.h"
#include "engine/core/io/JsonMember.h"
#include "engine/core/io/JsonReader.h"

namespace Tunemoor {

namespace {

// Texts of any length: they cost what the file does.
constexpr size_t kAnyLength = SIZE_MAX;
// Practice-mode places open only in the timed phase of the practice tutorial.
constexpr uint32_t kTimedPhase = kPhaseIdle;
constexpr int32_t kPracticeTutorialStep = 13;
constexpr uint32_t kSlotVariantBits = kRoleSecond | kRoleThird;

// A slot and its places as the nodes file gives them, read whole before
// anything is built.
struct LocationEntry {
    // The flags tell a text that was given, even an empty one, from one that is absent or of
    // another type.
    int32_t x = 0, y = 0, z = 0;
    std::string sprite, path;
    bool hasSprite = false, hasPath = false;
};

struct SlotEntry {
    std::string name;
    bool dynamic = false, draggable = true;
    StatCondition requirement;
    std::vector<LocationEntry> locations;
    std::vector<std::string> actions;
};

// Answers false so that a caller can return the refusal directly; the error text is optional.
bool RefuseSlots(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
}

}  // namespace

// Removes null members at each depth, so that they read as absent and the defaults apply. Null
// items of an array stay in place.
void DropNullMembers(Json::Value& value) {
    if (value.isArray()) {
        for (Json::Value& item : value) DropNullMembers(item);
        return;
    }
    if (!value.isObject()) return;
    // getMemberNames returns a copy of the names, so members can be removed during the walk.
    for (const std::string& name : value.getMemberNames()) {
        Json::Value& member = value[name];
        if (member.isNull())
            value.removeMember(name);
        else
            DropNullMembers(member);
    }
}

namespace {

// A whole number, fractions cut off; one beyond the 32-bit range (whose
// conversion would be undefined) reads as absent.
int32_t ReadWhole(Gantry::JsonObjectReader& r, const char* key, int32_t defaultValue) {
    const double value = r.GetDouble(key, defaultValue);
    // Written as a negated range test so that NaN also gives the default. The bounds reach one
    // further out because the cut comes later: 2147483647.9 still reads as 2147483647.
    if (!(value > static_cast<double>(INT32_MIN) - 1.0 && value < static_cast<double>(INT32_MAX) + 1.0))
        return defaultValue;
    return static_cast<int32_t>(value);
}

// Members of another type read as absent: only text that does not parse
// refuses the file.
void ReadLocation(const Json::Value& value, LocationEntry& out) {
    Gantry::JsonObjectReader r(value);
    out.x = ReadWhole(r, "x", 0);
    out.y = ReadWhole(r, "y", 0);
    // Defaults to the y just read, so y has to be read first.
    out.z = ReadWhole(r, "z", out.y);
    out.sprite = r.GetString("sprite", kAnyLength);
    out.hasSprite = r.Has("sprite") && r.Find("sprite")->isString();
    out.path = r.GetString("path", kAnyLength);
    out.hasPath = r.Has("path") && r.Find("path")->isString();
}

void ReadSlot(const std::string& name, const Json::Value& value, SlotEntry& out) {
    Gantry::JsonObjectReader r(value);
    out.name = name;
    out.dynamic = r.GetBool("is_dynamic", false);
    out.draggable = r.GetBool("draggable", true);
    if (const Json::Value* requirement = r.Find("requirement")) {
        Gantry::JsonObjectReader q(*requirement);
        out.requirement.name = q.GetString("id", kAnyLength);
        // A decimal text, read as the C library reads it.
        out.requirement.value = std::atoi(q.GetString("value", kAnyLength, "1").c_str());
    }
    // Anything but an array leaves the slot without places.
    if (const Json::Value* locations = r.Find("locations"); locations && locations->isArray()) {
        for (const Json::Value& l : *locations) {
            out.locations.emplace_back();
            ReadLocation(l, out.locations.back());
        }
    }
    if (const Json::Value* actions = r.Find("actions"); actions && actions->isArray()) {
        for (const Json::Value& a : *actions)
            if (a.isString()) out.actions.push_back(a.asString());
    }
}

}  // namespace

bool StatCondition::IsMet(const IStudioRoomModel& model) const {
    // A condition without a name is no requirement at all.
    if (name.empty()) return true;
    const int32_t stat = model.GetStat(name);
    switch (comparison) {
        case Comparison::kEquals:
            return stat == value;
        case Comparison::kNotEqual:
            return stat != value;
        case Comparison::kLess:
            return stat < value;
        case Comparison::kGreater:
            return stat > value;
        case Comparison::kLessOrEqual:
            return stat <= value;
        case Comparison::kGreaterOrEqual:
            return stat >= value;
    }
    // Reached only by a value outside the enumeration, which counts as not met.
    return false;
}

RoomSlots::RoomSlots(const IStudioRoomModel& model, NodeLookup findNode)
    : model_(model), findNode_(std::move(findNode)) {}

// The lists go before locations_, which owns what they point to. purchasedItems_ is left alone.
void RoomSlots::Clear() {
    slotLists_.clear();
    activityLists_.clear();
    occupiedLocations_.clear();
    dynamicLocations_.clear();
    locations_.clear();
}

bool RoomSlots::LoadNodesText(std::string_view text, std::string* error) {
    // Comes before parsing, so a refused text leaves the room without places rather than with the
    // old ones.
    Clear();
    Json::Value document;
    std::string parseError;
    if (!Gantry::ParseJson(text, document, &parseError)) return RefuseSlots(error, parseError);
    DropNullMembers(document);
    std::vector<SlotEntry> entries;
    // A document without a "slots" object is accepted and gives a room without places.
    const Json::Value* slots = document.isObject() ? Gantry::FindJsonMember(document, "slots") : nullptr;
    if (slots != nullptr && slots->isObject()) {
        // Member names come in ascending byte order: that is the processing order.
        for (auto it = slots->begin(); it != slots->end(); ++it) {
            entries.emplace_back();
            ReadSlot(it.name(), *it, entries.back());
        }
    }
    for (const SlotEntry& slot : entries) {
        auto list = std::make_shared<LocationList>();
        for (const LocationEntry& entry : slot.locations) {
            // Allocated one by one: the lists keep bare pointers, which stay valid while
            // locations_ grows.
            locations_.push_back(std::make_unique<RoomLocation>());
            RoomLocation* location = locations_.back().get();
            location->x = entry.x;
            location->y = entry.y;
            location->z = entry.z;
            location->draggable = slot.draggable;
            location->requirement = slot.requirement;
            if (entry.hasSprite) location->sprite = findNode_(entry.sprite);
            if (slot.dynamic) dynamicLocations_.push_back(location);
            if (entry.hasPath) {
                location->path = new PolylinePath();
                location->path->Parse(entry.path);
            }
            list->push_back(location);
        }
        for (const std::string& action : slot.actions) {
            const uint32_t flags = MusicianRoleFlags::Parse(action);
            auto found = activityLists_.find(flags);
            if (found == activityLists_.end()) {
                // Shared, not copied: later slots naming the activity extend this
                // slot's own list too. Kept, as the studio's layout relies on it.
                activityLists_[flags] = list;
            } else if (found->second != list) {
                // If slot a has places 1 and 2, slot b has place 3 and both name one activity, a's
                // list becomes 1, 2, 3 while b's stays 3.
                LocationList& shared = *found->second;
                // Snapshot first: the activity's list may be this slot's own.
                const LocationList mine = *list;
                // A place already in the activity's list is not added twice.
                for (RoomLocation* location : mine)
                    if (std::find(shared.begin(), shared.end(), location) == shared.end())
                        shared.push_back(location);
            }
            // AssignLocation reads these flags to see whether a musician's present place already
            // serves the wanted activity.
            for (RoomLocation* location : *list) location->activities.insert(flags);
        }
        slotLists_[slot.name] = list;
    }
    return true;
}

RoomLocation* RoomSlots::FindHeldLocation(MusicianHandle* musician) const {
    auto it = occupiedLocations_.find(musician);
    return it != occupiedLocations_.end() ? it->second : nullptr;
}

// Null means that no slot names the activity; a list that exists may still be empty.
const LocationList* RoomSlots::FindActivityList(uint32_t flags) const {
    auto it = activityLists_.find(flags);
    return it != activityLists_.end() ? it->second.get() : nullptr;
}

const LocationList* RoomSlots::FindSlotList(const std::string& name) const {
    auto it = slotLists_.find(name);
    return it != slotLists_.end() ? it->second.get() : nullptr;
}

// Looks in four steps: the place already held if it serves the activity, then the first open place
// of that activity, then a free place for anyone, and last the activity's first place whatever its
// state. Null comes back only when none of these exists, and by then the musician has given up his
// old place.
RoomLocation* RoomSlots::AssignLocation(uint32_t flags, MusicianHandle* musician) {
    uint32_t wanted = flags & ~kSlotVariantBits;
    bool takeOccupied = false;
    if (flags & kRolePractice) {
        // Practice looks for the plain instrument's places and may take one that is occupied.
        wanted = flags & ~(kRolePractice | kSlotVariantBits);
        takeOccupied = true;
    } else if (flags & kRoleHorns) {
        // Horn players stand wherever anyone may.
        wanted = kRoleAny;
    }
    // The force bit stays in the wanted activity: the spa and arcade
    // activities carry it and their lists are keyed with it.
    const bool force = (flags & kForceLocation) != 0;

    // A musician leaving his place gives it up, even when someone else was
    // put there meanwhile: the place is free for the next one sent to it.
    if (RoomLocation* held = FindHeldLocation(musician)) {
        // A held place is kept without asking its requirement again.
        if (held->activities.count(wanted) != 0) return held;
        held->occupant = nullptr;
        if (held->sprite) held->sprite->SetVisible(true);
        occupiedLocations_.erase(musician);
    }
    auto isFree = [](const RoomLocation* l) { return l->occupant == nullptr; };

    RoomLocation* chosen = nullptr;
    const LocationList* list = FindActivityList(wanted);
    if (list != nullptr) {
        for (RoomLocation* l : *list) {
            // Practice and force pass over the occupant only; the requirement must be met in any
            // case.
            if (l->requirement.IsMet(model_) && (isFree(l) || takeOccupied || force)) {
                chosen = l;
                break;
            }
        }
    }
    if (chosen == nullptr) {
        // Here neither practice nor force helps: the place has to be free.
        if (const LocationList* any = FindActivityList(kRoleAny)) {
            for (RoomLocation* l : *any) {
                if (l->requirement.IsMet(model_) && isFree(l)) {
                    chosen = l;
                    break;
                }
            }
        }
    }
    // The last resort ignores both occupant and requirement, so that the musician still gets a
    // place of the right kind.
    if (chosen == nullptr && list != nullptr && !list->empty()) chosen = list->front();
    // No place for the activity at all: the musician holds none, and his
    // actor stays where it stands.
    if (chosen == nullptr) return nullptr;

    // An earlier occupant keeps his own entry here, so two musicians can map to one place while
    // its occupant names the later one.
    occupiedLocations_[musician] = chosen;
    chosen->occupant = musician;
    return chosen;
}

void RoomSlots::RemoveMusician(MusicianHandle* musician) {
    if (RoomLocation* held = FindHeldLocation(musician)) {
        held->occupant = nullptr;
        occupiedLocations_.erase(musician);
    }
    // Also frees idle places that still name the musician although his entry points elsewhere or
    // is gone.
    if (const LocationList* idle = FindActivityList(kRoleIdle))
        for (RoomLocation* l : *idle)
            if (l->occupant == musician) l->occupant = nullptr;
}

void RoomSlots::ClearOccupants() {
    occupiedLocations_.clear();
    // Going through the activity lists is enough, because AssignLocation hands out places from
    // these lists alone.
    for (auto& [flags, list] : activityLists_)
        for (RoomLocation* l : *list) l->occupant = nullptr;
}

// Concerns practice places only; with the tutorial stat at 12 they are blocked even in the timed
// phase.
bool RoomSlots::IsBlocked(const RoomLocation& location) const {
    if (location.requirement.name != kPracticeModeStat) return false;
    return !(model_.GetPhase() == kTimedPhase && model_.GetStat("tutorial") >= kPracticeTutorialStep);
}

RoomLocation* RoomSlots::FindDropLocation(const Gantry::Vector2& point, bool wide) const {
    float left, right, bottom, top;
    if (wide) {
        // The wide box reaches further left than right and only upwards: a point at (100, 50)
        // covers x 55 to 115 and y 50 to 130.
        left = point.x - 45, right = point.x + 15, bottom = point.y, top = point.y + 80;
    } else {
        left = point.x - 1, right = point.x + 1, bottom = point.y - 1, top = point.y + 1;
    }
    // Places are tried in the order they were loaded, and the first that fits wins where sprites
    // overlap.
    for (RoomLocation* l : dynamicLocations_) {
        if (!l->sprite) continue;
        float box[4];
        l->sprite->GetQuadBounds(box);
        // The bounds are used as left, bottom, right, top. Boxes that merely touch do not count as
        // a hit.
        if (!(box[0] < right && box[2] > left && box[1] < top && box[3] > bottom)) continue;
        if (l->draggable && l->requirement.IsMet(model_) && !IsBlocked(*l)) return l;
    }
    return nullptr;
}

// Moves the point onto the place only on a hit; on a miss it answers 0 and leaves the point
// unchanged.
uint32_t RoomSlots::FindDropPosition(Gantry::Vector2& point, bool wide) const {
    const RoomLocation* l = FindDropLocation(point, wide);
    if (l == nullptr) return 0;
    point = Gantry::Vector2{static_cast<float>(l->x), static_cast<float>(l->y)};
    return l->GetActivity();
}

// A place that serves two of the leisure activities appears twice in the result.
LocationList RoomSlots::CollectLeisureLocations() const {
    LocationList out;
    for (uint32_t flags : kLeisureActivities)
        if (const LocationList* list = FindActivityList(flags))
            out.insert(out.end(), list->begin(), list->end());
    return out;
}

void RoomSlots::RefreshRequirementSprites(const GlowHook& glow) {
    for (RoomLocation* l : dynamicLocations_) {
        if (!l->sprite) continue;
        const bool met = l->requirement.IsMet(model_);
        // The visibility of practice-mode places is not touched here.
        if (l->requirement.name != kPracticeModeStat) l->sprite->SetVisible(met);
        auto bought = purchasedItems_.find(l->requirement.name);
        // A bought item waits in the set until its requirement is met. The first place that meets
        // it uses it up, so one purchase lights one sprite, and it is used up even when no glow
        // hook is given.
        if (met && bought != purchasedItems_.end()) {
            if (glow) glow(l->sprite.Get());
            purchasedItems_.erase(bought);
        }
    }
}

}  // namespace Tunemoor
