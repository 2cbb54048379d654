// The game's one studio: the static picture of the recording room as a tree
// of sprite nodes read from the room file, the slots musicians take (nodes
// file), the instrument props in their skins, the power decorations, the
// recording sign, the speaker wall and the visualisers.
//
// Both files are outside input: a file that is not JSON is refused whole
// with a message, and that part of the room stays empty; a member that is
// null, of another type or beyond its range reads as absent.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Source/Game/Scene/InstrumentProps.h"
#include "Source/Game/Scene/InstrumentSkinSet.h"
#include "Source/Game/Scene/PowerDecorations.h"
#include "Source/Game/Scene/RecordingIndicators.h"
#include "Source/Game/Scene/RoomSlots.h"
#include "Source/Game/Scene/RoomSpriteNode.h"
#include "Source/Game/Scene/StudioRoomModel.h"
#include "engine/core/math/Vector.h"
#include "engine/core/memory/SmartPtr.h"

namespace Json {
class Value;
}

namespace Tunemoor {

class BandModel;

inline constexpr char kStudioRoomFile[] = "Studios/Studio1_ios_hd.json";
inline constexpr char kStudioNodesFile[] = "Studios/Studio1Nodes_ios_hd.json";

class StudioRoom {
public:
    // Reads both files through the file system. `model` (not owned) answers
    // the room's questions about the band; null means the band model.
    StudioRoom(const char* roomFile, const char* nodesFile, const IStudioRoomModel* model = nullptr);
    // The same from texts already in memory (tests, tools).
    static std::unique_ptr<StudioRoom> FromTexts(std::string_view roomText, std::string_view nodesText,
                                                 const IStudioRoomModel* model);
    virtual ~StudioRoom();
    StudioRoom(const StudioRoom&) = delete;
    StudioRoom& operator=(const StudioRoom&) = delete;

    RoomSpriteNode* GetRoot() const { return root_.Get(); }
    // The node registered under a room-file id, or null.
    RoomSpriteNode* FindNode(const std::string& id) const;
    // Reads a room file's text into `root`; text that does not parse loads nothing.
    void LoadRoomText(std::string_view text, RoomSpriteNode* root);
    bool LoadNodesText(std::string_view text, std::string* error);

    // ---- slots and locations ----
    RoomLocation* AssignLocation(uint32_t flags, MusicianHandle* musician) {
        return slots_.AssignLocation(flags, musician);
    }
    void RemoveMusician(MusicianHandle* musician) { slots_.RemoveMusician(musician); }
    void ClearOccupants() { slots_.ClearOccupants(); }
    RoomLocation* FindDropLocation(const Gantry::Vector2& point, bool wide) const {
        return slots_.FindDropLocation(point, wide);
    }
    uint32_t FindDropPosition(Gantry::Vector2& point, bool wide) const {
        return slots_.FindDropPosition(point, wide);
    }
    LocationList CollectLeisureLocations() const { return slots_.CollectLeisureLocations(); }
    // Shows or hides the sprites of dynamic locations by their requirements;
    // the studio scene calls it whenever the band model reports a change.
    void RefreshRequirementSprites();
    void AddPurchasedItem(const std::string& key) { slots_.AddPurchasedItem(key); }
    void ClearPurchasedItems() { slots_.ClearPurchasedItems(); }
    // A prop won in play (the chart trophies, named by their statistics): its
    // sprite shows and glows once as soon as the statistic is met, now or on
    // a later refresh. A prop already won when the room loads shows plainly.
    void AddUnlockedProp(const std::string& name);

    // ---- instrument props ----
    void SetInstrumentLevel(const char* instrument, int32_t level) {
        skins_.SetInstrumentLevel(instrument, level);
    }
    void UpdateInstrumentProps(MusicianHandle* excluded) { props_.UpdateInstrumentProps(excluded); }
    void OnPhaseFinished(uint32_t phase) { props_.OnPhaseFinished(phase); }

    // ---- decorations and recording ----
    void UpdatePowerProps() { power_.UpdatePowerProps(); }
    void UpdatePowerPropsAt(uint32_t placeFlag, uint32_t tableFlag) {
        power_.UpdatePowerPropsAt(placeFlag, tableFlag);
    }
    void SetRecordingSign(bool on) { recording_.SetRecordingSign(on); }
    void SetRecordingMode(bool on) { recording_.SetRecordingMode(on); }
    void SetSpeakerWallPlaying(bool on) { recording_.SetSpeakerWallPlaying(on); }
    void SetVisualisersActive(bool on) { recording_.SetVisualisersActive(on); }
    void UpdateVisualisers(float dt) { recording_.UpdateVisualisers(dt); }

    // The scene's appearance code redraws members for their instruments.
    void SetDresser(IMusicianDresser* dresser) { dresser_ = dresser; }
    IMusicianDresser* GetDresser() const { return dresser_; }

    const IStudioRoomModel& GetModel() const { return *model_; }
    RoomSlots& GetSlots() { return slots_; }
    const RoomSlots& GetSlots() const { return slots_; }
    InstrumentSkinSet& GetSkins() { return skins_; }
    InstrumentProps& GetProps() { return props_; }
    PowerDecorations& GetPowerDecorations() { return power_; }
    RecordingIndicators& GetRecordingIndicators() { return recording_; }
    const std::string& GetRoomFile() const { return roomFile_; }
    const std::string& GetNodesFile() const { return nodesFile_; }

private:
    struct TextsTag {};
    StudioRoom(TextsTag, const char* roomFile, const char* nodesFile, std::string_view roomText,
               std::string_view nodesText, const IStudioRoomModel* model);
    void Build(std::string_view roomText, std::string_view nodesText);
    void BuildNode(const Json::Value& object, RoomSpriteNode* node, RoomSpriteNode* parent);
    void OnBandModelChanged(BandModel*, intptr_t) { RefreshRequirementSprites(); }

    std::string roomFile_, nodesFile_;
    const IStudioRoomModel* model_;
    Gantry::SmartPtr<RoomSpriteNode> root_;
    std::map<std::string, RoomSpriteNode*> nodesById_;  // the tree owns the nodes
    RoomSlots slots_;
    InstrumentSkinSet skins_;
    InstrumentProps props_;
    RecordingIndicators recording_;
    PowerDecorations power_;
    IMusicianDresser* dresser_ = nullptr;
};

}  // namespace Tunemoor
