// A sprite of the studio room's picture, named by its room-file id (or, for
// a node without one, by its index among its siblings).
#pragma once

#include <string>

#include "Source/Game/Scene/SpriteNode.h"

namespace Tunemoor {

class RoomSpriteNode : public SpriteNode {
public:
    RoomSpriteNode() = default;
    explicit RoomSpriteNode(std::string name) : name_(std::move(name)) {}

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

private:
    std::string name_;
};

}  // namespace Tunemoor
