#include "Source/Game/Scene/StudioRoom.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Scene/RoomGlow.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/JsonMember.h"
#include "engine/core/io/JsonReader.h"
#include "engine/core/math/MathUtil.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {

namespace {

// Room-file positions are relative to the centre of the 960 x 640 design space.
constexpr float kRoomCentreX = 480.0f;
constexpr float kRoomCentreY = 320.0f;
// Texts of any length: they cost what the file does.
constexpr size_t kAnyLength = SIZE_MAX;

std::string ReadText(const char* path) {
    // A missing or unreadable file reads as empty text, which is not JSON.
    Gantry::FileBlock block;
    if (!Gantry::FileSystem::GetInstance().ReadWholeFile(path, block)) return std::string();
    return std::string(reinterpret_cast<const char*>(block.GetData()), block.GetSize());
}

// A number stored as a float: one past a float's range (whose conversion
// would be undefined) takes the nearest end.
float ToFloat(double value) {
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// A whole number, fractions cut off; one beyond the 32-bit range (whose
// conversion would be undefined) reads as absent.
bool ReadWhole(const Json::Value* member, int32_t& out) {
    if (member == nullptr || !member->isNumeric()) return false;
    const double value = member->asDouble();
    if (!(value > static_cast<double>(INT32_MIN) - 1.0 && value < static_cast<double>(INT32_MAX) + 1.0))
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// The member when it is a number; one of another type reads as absent.
const Json::Value* FindNumber(const Gantry::JsonObjectReader& r, const char* key) {
    const Json::Value* member = r.Find(key);
    return member != nullptr && member->isNumeric() ? member : nullptr;
}

// The member when it is a text; one of another type reads as absent.
const Json::Value* FindText(const Gantry::JsonObjectReader& r, const char* key) {
    const Json::Value* member = r.Find(key);
    return member != nullptr && member->isString() ? member : nullptr;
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
    // Statistics that arrive after the room is built (a loaded game's spa)
    // reach the props when the band model reports a change.
    BandModel::GetInstance()->OnChanged.AddListener(this, &StudioRoom::OnBandModelChanged);
}

StudioRoom::~StudioRoom() {
    BandModel::GetInstance()->OnChanged.RemoveListener(this, &StudioRoom::OnBandModelChanged);
}

void StudioRoom::Build(std::string_view roomText, std::string_view nodesText) {
    LoadRoomText(roomText, root_.Get());
    std::string error;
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

void StudioRoom::LoadRoomText(std::string_view text, RoomSpriteNode* root) {
    Json::Value document;
    if (!Gantry::ParseJson(text, document, nullptr)) return;
    DropNullMembers(document);
    const Json::Value* sheets = Gantry::FindJsonMember(document, "sprite_sheets");
    if (sheets != nullptr && sheets->isArray())
        for (const Json::Value& sheet : *sheets)
            if (sheet.isString())
                Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(sheet.asCString(), nullptr,
                                                                                "");
    const Json::Value* rootNode = Gantry::FindJsonMember(document, "root_sprite_node");
    if (rootNode != nullptr) BuildNode(*rootNode, root, nullptr);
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
    if (const Json::Value* frame = FindText(r, "frame"); frame != nullptr && !frame->asString().empty())
        node->SetSpriteFrameByName(frame->asCString());
    const Json::Value* anchorX = FindNumber(r, "anchor_x");
    const Json::Value* anchorY = FindNumber(r, "anchor_y");
    if (anchorX != nullptr && anchorY != nullptr)
        node->SetAnchor({ToFloat(anchorX->asDouble()), ToFloat(anchorY->asDouble())});

    Gantry::Vector2 position{0.0f, 0.0f};
    if (const Json::Value* v = FindNumber(r, "position_relative_center_x"))
        position.x = ToFloat(v->asDouble()) + kRoomCentreX;
    if (const Json::Value* v = FindNumber(r, "position_relative_center_y"))
        position.y = ToFloat(v->asDouble()) + kRoomCentreY;
    if (const Json::Value* v = FindNumber(r, "position_abs_x")) position.x = ToFloat(v->asDouble());
    if (const Json::Value* v = FindNumber(r, "position_abs_y")) position.y = ToFloat(v->asDouble());
    node->SetPosition(position);

    if (const Json::Value* v = FindNumber(r, "scale_x")) node->SetScaleX(ToFloat(v->asDouble()));
    if (const Json::Value* v = FindNumber(r, "scale_y")) node->SetScaleY(ToFloat(v->asDouble()));
    if (const Json::Value* v = FindNumber(r, "scale")) node->SetScale(ToFloat(v->asDouble()));

    int32_t z = 0;
    // A node without "z" is drawn in the order of its y; a y past what the
    // depth holds (the file allows any float) takes the nearest end.
    if (!ReadWhole(r.Find("z"), z)) z = Gantry::TruncToInt32(node->GetPosition().y);

    if (const Json::Value* id = FindText(r, "id")) {
        node->SetName(id->asString());
        nodesById_[id->asString()] = node;
    }
    if (int32_t rotation = 0; ReadWhole(r.Find("rotation"), rotation)) {
        std::printf("rotation: %d\n", rotation);
        node->SetRotation(static_cast<float>(rotation));
    }
    if (const Json::Value* colour = FindText(r, "colour")) {
        unsigned int rgb = 0;
        // A text that is not "#" and hexadecimal digits leaves the colour as it was.
        if (std::sscanf(colour->asCString(), "#%x", &rgb) == 1)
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
    if (children == nullptr || !children->isArray()) return;
    for (Json::ArrayIndex i = 0; i < children->size(); ++i) {
        // A child whose id names a node already built is built on that node.
        Gantry::SmartPtr<RoomSpriteNode> child;
        const Json::Value& element = (*children)[i];
        Gantry::JsonObjectReader childReader(element);
        if (const Json::Value* id = FindText(childReader, "id")) {
            auto known = nodesById_.find(id->asString());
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
