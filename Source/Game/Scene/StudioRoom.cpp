#include "Source/Game/Scene/StudioRoom.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Source/Game/Scene/RoomGlow.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/JsonMember.h"
#include "engine/core/io/JsonReader.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {

namespace {

// Room-file positions are relative to the centre of the 960 x 640 design space.
constexpr float kRoomCentreX = 480.0f;
constexpr float kRoomCentreY = 320.0f;
constexpr size_t kMaxRoomNameBytes = 256;
constexpr size_t kMaxColourBytes = 32;

const char* const kNumberKeys[] = {"anchor_x",
                                   "anchor_y",
                                   "position_relative_center_x",
                                   "position_relative_center_y",
                                   "position_abs_x",
                                   "position_abs_y",
                                   "scale_x",
                                   "scale_y",
                                   "scale"};

std::string ReadText(const char* path) {
    // A missing or unreadable file reads as empty text, which is not JSON.
    Gantry::FileBlock block;
    if (!Gantry::FileSystem::GetInstance().ReadWholeFile(path, block)) return std::string();
    return std::string(reinterpret_cast<const char*>(block.GetData()), block.GetSize());
}

bool RefuseRoom(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
}

// A node without "z" is drawn in the order of its y; a y past what the depth
// holds (the file allows any float) takes the nearest end.
int32_t RoomDepthOfY(float y) {
    if (std::isnan(y)) return 0;
    if (y >= 2147483648.0f) return INT32_MAX;
    if (y <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(std::trunc(y));
}

// Checks one node object and its children before anything is built, so a
// refused file leaves no half-built tree behind.
bool CheckNode(const Json::Value& object, int depth, std::string* error) {
    if (!object.isObject()) return RefuseRoom(error, "a node that is not an object");
    if (depth > kMaxRoomNodeDepth) return RefuseRoom(error, "nodes nested too deep");
    Gantry::JsonObjectReader r(object);
    r.GetString("frame", kMaxRoomNameBytes);
    r.GetString("id", kMaxRoomNameBytes);
    r.GetString("colour", kMaxColourBytes);
    r.GetInt("z");
    r.GetInt("rotation");
    for (const char* key : kNumberKeys) {
        const double v = r.GetDouble(key);
        // Stored as floats: a number beyond their range would turn infinite.
        if (!(std::fabs(v) <= FLT_MAX)) r.MarkBad(key, "is out of range");
    }
    if (r.HasBadMember()) return RefuseRoom(error, "\"" + r.GetBadMember() + "\" " + r.GetBadMemberProblem());
    if (const Json::Value* children = r.Find("children")) {
        if (!children->isArray()) return RefuseRoom(error, "\"children\" is not an array");
        for (const Json::Value& child : *children)
            if (!CheckNode(child, depth + 1, error)) return false;
    }
    return true;
}

}  // namespace

StudioRoom::StudioRoom(const char* roomFile, const char* nodesFile, const IStudioRoomModel* model)
    : StudioRoom(TextsTag{}, roomFile, nodesFile, ReadText(roomFile), ReadText(nodesFile), model) {}

std::unique_ptr<StudioRoom> StudioRoom::FromTexts(std::string_view roomText, std::string_view nodesText,
                                                  const IStudioRoomModel* model) {
    return std::unique_ptr<StudioRoom>(
        new StudioRoom(TextsTag{}, "room", "nodes", roomText, nodesText, model));
}

namespace {
const IStudioRoomModel& DefaultModel() {
    static const BandModelRoomModel model;
    return model;
}
}  // namespace

StudioRoom::StudioRoom(TextsTag, const char* roomFile, const char* nodesFile, std::string_view roomText,
                       std::string_view nodesText, const IStudioRoomModel* model)
    : roomFile_(roomFile),
      nodesFile_(nodesFile),
      model_(model != nullptr ? model : &DefaultModel()),
      root_(new RoomSpriteNode()),
      slots_(*model_, [this](const std::string& id) { return FindNode(id); }),
      skins_([this] { props_.UpdateInstrumentProps(nullptr); }),
      props_(*this),
      recording_(*this),
      power_(*this) {
    Build(roomText, nodesText);
}

StudioRoom::~StudioRoom() = default;

void StudioRoom::Build(std::string_view roomText, std::string_view nodesText) {
    std::string error;
    if (!LoadRoomText(roomText, root_.Get(), &error))
        Gantry::WarningPrint("%s: room refused, %s\n", roomFile_.c_str(), error.c_str());
    if (LoadNodesText(nodesText, &error))
        RefreshRequirementSprites();
    else
        Gantry::WarningPrint("%s: slots refused, %s\n", nodesFile_.c_str(), error.c_str());
    recording_.Create();
    power_.CreatePowerProps();
}

RoomSpriteNode* StudioRoom::FindNode(const std::string& id) const {
    auto it = nodesById_.find(id);
    return it != nodesById_.end() ? it->second : nullptr;
}

bool StudioRoom::LoadRoomText(std::string_view text, RoomSpriteNode* root, std::string* error) {
    Json::Value document;
    std::string parseError;
    if (!Gantry::ParseJson(text, document, &parseError)) return RefuseRoom(error, parseError);
    if (!document.isObject()) return RefuseRoom(error, "the top level is not an object");
    const Json::Value* sheets = Gantry::FindJsonMember(document, "sprite_sheets");
    if (sheets != nullptr) {
        if (!sheets->isArray()) return RefuseRoom(error, "\"sprite_sheets\" is not an array");
        for (const Json::Value& sheet : *sheets)
            if (!sheet.isString()) return RefuseRoom(error, "a sprite sheet that is not a name");
    }
    const Json::Value* rootNode = Gantry::FindJsonMember(document, "root_sprite_node");
    if (rootNode != nullptr && !CheckNode(*rootNode, 0, error)) return false;

    if (sheets != nullptr)
        for (const Json::Value& sheet : *sheets)
            Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(sheet.asCString(), nullptr, "");
    if (rootNode != nullptr) BuildNode(*rootNode, root, nullptr);
    return true;
}

bool StudioRoom::LoadNodesText(std::string_view text, std::string* error) {
    return slots_.LoadNodesText(text, error);
}

namespace {

bool IsSelfOrAncestor(const SceneNode* node, const SceneNode* of) {
    for (const SceneNode* at = of; at != nullptr; at = at->GetParent())
        if (at == node) return true;
    return false;
}

}  // namespace

void StudioRoom::BuildNode(const Json::Value& object, RoomSpriteNode* node, RoomSpriteNode* parent) {
    Gantry::JsonObjectReader r(object);
    const std::string frame = r.GetString("frame", kMaxRoomNameBytes);
    if (!frame.empty()) node->SetSpriteFrameByName(frame.c_str());
    if (r.Has("anchor_x") && r.Has("anchor_y"))
        node->SetAnchor(
            {static_cast<float>(r.GetDouble("anchor_x")), static_cast<float>(r.GetDouble("anchor_y"))});

    Gantry::Vector2 position{0.0f, 0.0f};
    if (r.Has("position_relative_center_x"))
        position.x = static_cast<float>(r.GetDouble("position_relative_center_x")) + kRoomCentreX;
    if (r.Has("position_relative_center_y"))
        position.y = static_cast<float>(r.GetDouble("position_relative_center_y")) + kRoomCentreY;
    if (r.Has("position_abs_x")) position.x = static_cast<float>(r.GetDouble("position_abs_x"));
    if (r.Has("position_abs_y")) position.y = static_cast<float>(r.GetDouble("position_abs_y"));
    node->SetPosition(position);

    if (r.Has("scale_x")) node->SetScaleX(static_cast<float>(r.GetDouble("scale_x")));
    if (r.Has("scale_y")) node->SetScaleY(static_cast<float>(r.GetDouble("scale_y")));
    if (r.Has("scale")) node->SetScale(static_cast<float>(r.GetDouble("scale")));

    const int32_t z = r.Has("z") ? r.GetInt("z") : RoomDepthOfY(node->GetPosition().y);

    if (r.Has("id")) {
        const std::string id = r.GetString("id", kMaxRoomNameBytes);
        node->SetName(id);
        nodesById_[id] = node;
    }
    if (r.Has("rotation")) {
        const int32_t rotation = r.GetInt("rotation");
        std::printf("rotation: %d\n", rotation);
        node->SetRotation(static_cast<float>(rotation));
    }
    if (r.Has("colour")) {
        unsigned int rgb = 0;
        // A text that is not "#" and hexadecimal digits leaves the colour as it was.
        if (std::sscanf(r.GetString("colour", kMaxColourBytes).c_str(), "#%x", &rgb) == 1)
            node->SetColour(static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                            static_cast<uint8_t>((rgb >> 16) & 0xFF), 255);
    }
    if (parent != nullptr) {
        // A node met again by its id keeps its first parent; one never goes
        // under itself or its own subtree (that would make the tree a loop).
        if (node->GetParent() == nullptr && !IsSelfOrAncestor(node, parent))
            parent->AddChild(node, z, SceneNode::kNoTag);
        if (node->GetParent() == parent) parent->ReorderChild(node, z);
    }

    const Json::Value* children = r.Find("children");
    if (children == nullptr) return;
    for (Json::ArrayIndex i = 0; i < children->size(); ++i) {
        // A child whose id names a node already built is built on that node.
        Gantry::SmartPtr<RoomSpriteNode> child;
        const Json::Value& element = (*children)[i];
        Gantry::JsonObjectReader childReader(element);
        if (childReader.Has("id")) {
            auto known = nodesById_.find(childReader.GetString("id", kMaxRoomNameBytes));
            if (known != nodesById_.end() && known->second != nullptr) child = known->second;
        }
        if (!child) child = new RoomSpriteNode(std::to_string(i));
        BuildNode(element, child.Get(), node);
    }
}

void StudioRoom::AddUnlockedProp(const std::string& name) {
    slots_.AddPurchasedItem(name);
    RefreshRequirementSprites();
}

void StudioRoom::RefreshRequirementSprites() {
    slots_.RefreshRequirementSprites([](RoomSpriteNode* sprite) { AddPurchaseGlowFromFrame(sprite); });
}

}  // namespace Tunemoor
