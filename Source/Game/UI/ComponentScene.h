// Shows a small tree of sprite nodes read from a "scenes/" JSON file at the
// component's place (the screens' decorated badges and banners).
#pragma once

#include <cstdint>
#include <string>

#include "Source/Game/Scene/SpriteNode.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Json {
class Value;
}

namespace Tunemoor {

constexpr uint32_t kComponentSceneTypeId = 44;
inline constexpr char kSceneLabelSheet[] = "spritesheets/_ui_label_bonus.plist";

class ComponentScene : public Gantry::ComponentVisual {
public:
    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentScene();
    ~ComponentScene() override;

    // Replaces the tree by the file's; a missing or empty file by an empty
    // root. A file that is not a scene keeps the previous tree. Both say so
    // on the debug log.
    void LoadScene(const std::string& path);
    // The same from text already in memory, named by `path` in messages.
    void LoadSceneText(const std::string& path, const std::string& text);
    SpriteNode* GetRoot() const { return root_.Get(); }

    void Draw() override;

private:
    static Gantry::SmartPtr<SpriteNode> BuildNode(const Json::Value& object, int depth);

    Gantry::SmartPtr<SpriteNode> root_;
};

}  // namespace Tunemoor
