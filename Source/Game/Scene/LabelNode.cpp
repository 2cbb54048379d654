#include "Source/Game/Scene/LabelNode.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math/Colour.h"
#include "engine/render/Font.h"
#include "engine/render/TextBlock.h"
#include "engine/ui/TextClipPolygon.h"
#include "engine/ui/components/WidgetDraw.h"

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

void LabelNode::LoadFont(const char* fontFile) {
    if (Gantry::FontManager::GetInstance().IsInitialised()) LabelFont(fontFile);
}

LabelNode::LabelNode() = default;
LabelNode::~LabelNode() = default;

void LabelNode::Init(const char* text, const Gantry::Vector2& boxSize, int32_t alignment,
                     const char* fontFile, float fontSize, int32_t layoutA, int32_t layoutB) {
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

void LabelNode::ClipToDrawTarget(float scaleX, float scaleY) {
    const Gantry::UIVertexList* cut = Gantry::GetWidgetDrawTarget().GetClip();
    if (cut == nullptr || cut->size() < 3 || scaleX == 0.0f || scaleY == 0.0f) {
        if (!clip_.empty()) textBlock_->SetClipPolygon(nullptr, nullptr);
        clip_.clear();
        return;
    }
    // The block draws a point q of its frame at origin + R * S * q (R its
    // turn, S its scale, y mirrored by the fonts' sign) and clips in its
    // frame moved by its position: each corner is taken back that way.
    const Gantry::Vector3& position = textBlock_->GetPosition();
    const float width = textBlock_->GetBoxWidth(), height = textBlock_->GetBoxHeight();
    const float originX = position.x + width / 2.0f - width * scaleX / 2.0f;
    const float originY = position.y - (height / 2.0f - height * scaleY / 2.0f);
    const float ySign = Gantry::FontManager::GetInstance().YSign;
    constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
    const float s = std::sin(rotation_ * kRadiansPerDegree), c = std::cos(rotation_ * kRadiansPerDegree);
    Gantry::UIVertexList polygon;
    float centreX = 0.0f, centreY = 0.0f;
    for (const Gantry::UIVertex& corner : *cut) {
        const float dx = corner.x - originX, dy = corner.y * ySign - originY;
        Gantry::UIVertex v = corner;
        v.x = position.x + (c * dx + s * dy) / scaleX;
        v.y = position.y + (-s * dx + c * dy) / scaleY;
        centreX += v.x;
        centreY += v.y;
        polygon.push_back(v);
    }
    centreX /= static_cast<float>(polygon.size());
    centreY /= static_cast<float>(polygon.size());
    std::vector<Gantry::ClipPlane> planes = Gantry::MakeTextClipPlanes(polygon);
    // A mirrored scale turns the corners' order round: each edge keeps the
    // polygon's centre on its inside.
    for (Gantry::ClipPlane& plane : planes) {
        if (plane.nx * centreX + plane.ny * centreY - plane.d < 0.0f) {
            plane.nx = -plane.nx;
            plane.ny = -plane.ny;
            plane.d = -plane.d;
        }
    }
    // Cutting every glyph again is costly: only when the edges moved.
    if (planes == clip_) return;
    clip_ = std::move(planes);
    textBlock_->SetClipPolygon(&clip_, nullptr);
}

void LabelNode::DrawContent() {
    if (!textBlock_) return;
    const uint8_t alpha = ComputeAlpha();
    const float* m = worldMatrix_;
    textBlock_->SetPosition(Gantry::Vector3{m[12], m[13], 1.0f}, true);
    textBlock_->SetColour(Gantry::Colour(colour_[0], colour_[1], colour_[2], alpha), true);
    textBlock_->SetAlpha(alpha);
    ClipToDrawTarget(m[0], -m[5]);
    textBlock_->Draw(m[0], -m[5], rotation_, true);
}

}  // namespace Tunemoor
