#include "Source/Game/Scene/LabelNode.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math/Colour.h"
#include "engine/render/Font.h"
#include "engine/render/TextBlock.h"

namespace Tunemoor {

namespace {

using FontsByName = std::map<std::string, Gantry::Font*>;

FontsByName& LabelFonts() {
    static auto* fonts = new FontsByName();
    return *fonts;
}

// Fonts by file name, made on first use and kept until the studio that
// uses them is replaced.
Gantry::Font* LabelFont(const char* fileName) {
    FontsByName* fonts = &LabelFonts();
    const std::string name = fileName != nullptr ? fileName : "";
    auto it = fonts->find(name);
    if (it != fonts->end()) return it->second;
    Gantry::Font* font = new Gantry::Font(name.c_str(), Gantry::FontManager::GetInstance());
    (*fonts)[name] = font;
    return font;
}

}  // namespace

void LabelNode::RetireFonts() {
    // A font reads its face from the bundle of the game that made it; a new
    // game mounts the bundle again, so its labels make their fonts afresh.
    // The old ones are kept (never used again) rather than closed, since the
    // font library they came from may be gone.
    static auto* retired = new std::vector<Gantry::Font*>();
    for (const auto& [name, font] : LabelFonts()) retired->push_back(font);
    LabelFonts().clear();
}

LabelNode::LabelNode() = default;
LabelNode::~LabelNode() = default;

void LabelNode::Init(const char* text, const Gantry::Vector2& boxSize, int32_t alignment, const char* fontFile,
                     float fontSize, int32_t layoutA, int32_t layoutB) {
    textBlock_ = std::make_unique<Gantry::TextBlock>(LabelFont(fontFile), fontSize, boxSize.x, boxSize.y,
                                                     static_cast<uint32_t>(alignment), layoutA, layoutB);
    textBlock_->SetText(text != nullptr ? text : "");
    textBlock_->Update();
    SetContentRect(0, 0, boxSize.x, boxSize.y);
}

void LabelNode::SetText(const char* text) {
    if (textBlock_) textBlock_->SetText(text != nullptr ? text : "");
}

void LabelNode::SetStroke(float size, const uint8_t colour[4]) {
    if (textBlock_) textBlock_->SetStroke(size, Gantry::Colour(colour[0], colour[1], colour[2], colour[3]));
}

uint8_t LabelNode::ComputeAlpha() const {
    double alpha = std::trunc(colour_[3] * (opacity_ / 255.0));
    if (parent_ != nullptr) alpha = std::trunc(alpha * (parent_->GetOpacity() / 255.0));
    return static_cast<uint8_t>(alpha);
}

void LabelNode::DrawContent() {
    if (!textBlock_) return;
    const uint8_t alpha = ComputeAlpha();
    const float* m = worldMatrix_;
    textBlock_->SetPosition(Gantry::Vector3{m[12], m[13], 1.0f}, true);
    textBlock_->SetColour(Gantry::Colour(colour_[0], colour_[1], colour_[2], alpha), true);
    textBlock_->SetAlpha(alpha);
    textBlock_->Draw(m[0], -m[5], rotation_, true);
}

}  // namespace Tunemoor
