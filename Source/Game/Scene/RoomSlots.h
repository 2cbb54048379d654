// The places of the studio room where musicians stand, sit or play: named
// slots of locations read from the nodes file, the activities that may use
// them, who holds which, and the prop sprites of "dynamic" locations.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/PolylinePath.h"
#include "Source/Game/Scene/RoomSpriteNode.h"
#include "Source/Game/Scene/StudioRoomModel.h"
#include "engine/core/math/Vector.h"
#include "engine/core/memory/SmartPtr.h"

namespace Json {
class Value;
}

namespace Tunemoor {

// A member written as null is read as absent, at every depth: both studio
// files take JSON null for a missing member.
void DropNullMembers(Json::Value& value);

// A condition on a player statistic; the nodes file only makes "equals".
struct StatCondition {
    enum class Comparison { kEquals, kNotEqual, kLess, kGreater, kLessOrEqual, kGreaterOrEqual };

    std::string name;  // empty: always met
    int32_t value = 0;
    Comparison comparison = Comparison::kEquals;

    bool IsMet(const IStudioRoomModel& model) const;
};

// Requests to AssignLocation with this bit take a location even when it is held.
inline constexpr uint32_t kForceLocation = 0x80000;
// Leisure activity flags, in the order CollectLeisureLocations lists them.
inline constexpr uint32_t kLeisureActivities[] = {kRoleRecVideoGame, 0x880000, kRoleRecSpa};
// A requirement on this statistic marks a place used only in the practice tutorial.
inline constexpr char kPracticeModeStat[] = "practice_mode";

struct RoomLocation {
    int32_t x = 0, y = 0;
    int32_t z = 0;
    MusicianHandle* occupant = nullptr;
    StatCondition requirement;
    Gantry::SmartPtr<PolylinePath> path;
    Gantry::SmartPtr<RoomSpriteNode> sprite;
    std::set<uint32_t> activities;  // the first is the location's activity
    bool draggable = true;

    uint32_t GetActivity() const { return activities.empty() ? kRoleIdle : *activities.begin(); }
};

// Lists are shared: the first slot that names an activity lends it its own list.
using LocationList = std::vector<RoomLocation*>;

class RoomSlots {
public:
    using NodeLookup = std::function<RoomSpriteNode*(const std::string&)>;
    // Puts the one-time purchase glow on a requirement sprite.
    using GlowHook = std::function<void(RoomSpriteNode*)>;

    RoomSlots(const IStudioRoomModel& model, NodeLookup findNode);

    // Reads the nodes file's text. A text that is not JSON or holds a member
    // of the wrong type loads nothing and says why in `error`.
    bool LoadNodesText(std::string_view text, std::string* error);

    RoomLocation* AssignLocation(uint32_t flags, MusicianHandle* musician);
    void RemoveMusician(MusicianHandle* musician);
    void ClearOccupants();
    RoomLocation* FindDropLocation(const Gantry::Vector2& point, bool wide) const;
    uint32_t FindDropPosition(Gantry::Vector2& point, bool wide) const;
    LocationList CollectLeisureLocations() const;
    void RefreshRequirementSprites(const GlowHook& glow);
    void AddPurchasedItem(const std::string& key) { purchasedItems_.insert(key); }
    void ClearPurchasedItems() { purchasedItems_.clear(); }

    // The location the musician holds, or null.
    RoomLocation* FindHeldLocation(MusicianHandle* musician) const;
    // The activity's list, or null when no slot names it.
    const LocationList* FindActivityList(uint32_t flags) const;
    const LocationList* FindSlotList(const std::string& name) const;
    const std::map<std::string, std::shared_ptr<LocationList>>& GetSlotLists() const { return slotLists_; }
    const std::vector<RoomLocation*>& GetDynamicLocations() const { return dynamicLocations_; }
    const std::set<std::string>& GetPurchasedItems() const { return purchasedItems_; }
    bool HasPurchasedItem(const std::string& key) const { return purchasedItems_.count(key) != 0; }

private:
    bool IsBlocked(const RoomLocation& location) const;
    void Clear();

    const IStudioRoomModel& model_;
    NodeLookup findNode_;
    std::vector<std::unique_ptr<RoomLocation>> locations_;
    std::map<std::string, std::shared_ptr<LocationList>> slotLists_;
    std::map<uint32_t, std::shared_ptr<LocationList>> activityLists_;
    std::map<MusicianHandle*, RoomLocation*> occupiedLocations_;
    std::vector<RoomLocation*> dynamicLocations_;
    std::set<std::string> purchasedItems_;
};

}  // namespace Tunemoor
