/*
 * Builds a tree of sprite nodes from JSON text and draws it at the component's position and scale.
 * LoadScene reads a file whole and passes its text to LoadSceneText, which parses it and lets
 * BuildNode turn the top object and its children into nodes by recursion. The tree hangs from
 * root_, which Draw places anew on each call.
 */
#include "Source/Game/UI/ComponentScene.h"

#include <cstdio>

#include <json/value.h>

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/JsonReader.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {

namespace {

// Scene files nest a few levels; deeper ones are cut off there.
constexpr int kMaxSceneDepth = 32;

// A missing member and an explicit JSON null both come back as a null pointer, so callers have one
// case to test. The value passed in must be a JSON object, which is why objects are checked before
// BuildNode gets them.
const Json::Value* Member(const Json::Value& object, const char* name) {
    const Json::Value* value = object.find(name, name + std::char_traits<char>::length(name));
    return value != nullptr && !value->isNull() ? value : nullptr;
}

// "{12,-3.5}" gives a = 12 and b = -3.5. A failed read may still have changed a, so the two count
// only when this returns true.
bool ReadPair(const Json::Value* value, float& a, float& b) {
    return value != nullptr && value->isString() && std::sscanf(value->asCString(), "{%f,%f}", &a, &b) == 2;
}

}  // namespace

const Gantry::ComponentTypeInfo& ComponentScene::StaticTypeInfo() {
    static const Gantry::ComponentTypeInfo info{"ComponentScene", kComponentSceneTypeId,
                                                &Gantry::ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentScene::ComponentScene() : ComponentVisual(StaticTypeInfo()) {}

ComponentScene::~ComponentScene() = default;

void ComponentScene::LoadScene(const std::string& path) {
    Gantry::FileBlock block;
    std::string text;
    // A file that can't be read leaves the text empty, which LoadSceneText treats as a missing
    // file.
    if (Gantry::FileSystem::GetInstance().ReadWholeFile(path.c_str(), block))
        text.assign(reinterpret_cast<const char*>(block.GetData()), block.GetSize());
    LoadSceneText(path, text);
}

void ComponentScene::LoadSceneText(const std::string& path, const std::string& text) {
    Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(kSceneLabelSheet, nullptr, "");
    // No file shows nothing rather than another file's scene.
    if (text.empty()) {
        Gantry::WarningPrint("ComponentScene: %s is missing or empty", path.c_str());
        root_ = new SpriteNode();
        return;
    }
    // A broken file keeps what is shown.
    Json::Value document;
    std::string error;
    // Text can parse and still be no scene, such as a top-level array; the message then says "not
    // an object".
    if (!Gantry::ParseJson(text, document, &error) || !document.isObject()) {
        Gantry::WarningPrint("ComponentScene: %s is not a scene: %s", path.c_str(),
                             error.empty() ? "not an object" : error.c_str());
        return;
    }
    // The counted root releases the old tree whole.
    root_ = new SpriteNode();
    // The file's top object goes under a bare root because Draw overwrites the root's position and
    // scale; the object's own values stay intact as offsets from the component.
    root_->AddChild(BuildNode(document, 0).Get(), 0);
}

Gantry::SmartPtr<SpriteNode> ComponentScene::BuildNode(const Json::Value& object, int depth) {
    Gantry::SmartPtr<SpriteNode> node(new SpriteNode());
    // The node's own sheet is loaded before its sprite is looked up by name, since the frame may
    // come from that sheet.
    if (const Json::Value* sheet = Member(object, "SpriteSheet"); sheet != nullptr && sheet->isString())
        Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(sheet->asCString(), nullptr, "");
    if (const Json::Value* frame = Member(object, "spriteFile"); frame != nullptr && frame->isString())
        node->SetSpriteFrameByName(frame->asCString());
    // The pair is reused for each property, and a setter runs only after a full read, so a
    // malformed pair leaves the node's default in place.
    float a = 0.0f, b = 0.0f;
    if (ReadPair(Member(object, "position"), a, b)) node->SetPosition({a, b});
    if (ReadPair(Member(object, "anchor"), a, b)) node->SetAnchor({a, b});
    if (const Json::Value* v = Member(object, "scaleX"); v != nullptr && v->isNumeric())
        node->SetScaleX(static_cast<float>(v->asDouble()));
    if (const Json::Value* v = Member(object, "scaleY"); v != nullptr && v->isNumeric())
        node->SetScaleY(static_cast<float>(v->asDouble()));
    if (const Json::Value* v = Member(object, "rotation"); v != nullptr && v->isNumeric())
        node->SetRotation(static_cast<float>(v->asDouble()));
    if (const Json::Value* v = Member(object, "colour"); v != nullptr && v->isString()) {
        int red = 0, green = 0, blue = 0;
        if (std::sscanf(v->asCString(), "{%d,%d,%d}", &red, &green, &blue) == 3) {
            // The bytes are stored as blue, green, red, alpha: "{255,128,0}" becomes 0, 128, 255,
            // 255. A number outside 0 to 255 keeps only its low 8 bits.
            uint8_t* colour = node->GetColourBytes();
            colour[2] = static_cast<uint8_t>(red);
            colour[1] = static_cast<uint8_t>(green);
            colour[0] = static_cast<uint8_t>(blue);
            colour[3] = 255;
        }
    }
    const Json::Value* children = Member(object, "children");
    // The limit bounds the recursion: the top object has depth 0, so objects at depth 32 are still
    // built but their children are left out.
    if (children != nullptr && children->isArray() && depth < kMaxSceneDepth) {
        for (Json::ArrayIndex i = 0; i < children->size(); ++i)
            if ((*children)[i].isObject()) node->AddChild(BuildNode((*children)[i], depth + 1).Get(), 0);
    }
    return node;
}

void ComponentScene::Draw() {
    if (!root_) return;
    root_->SetPosition({m_absolutePosition.x, m_absolutePosition.y});
    // Only the x part of the world scale is used for the tree.
    root_->SetScale(m_worldScale.x);
    root_->Draw();
}

}  // namespace Tunemoor
