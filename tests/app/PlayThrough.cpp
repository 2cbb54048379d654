// The play-through's fault counting: what a drawn screen names that the
// bundle does not hold.
#include "PlayThrough.h"
#include "PlayersOwnFiles.h"

#include <limits>

#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"

namespace Tunemoor::PlayThrough {

namespace {

constexpr const char* kSaveSlotPrefix = "tunemoor";
// A glyph's ink may reach a pixel or two past its line (antialiasing, an
// outline): only more counts as not fitting.
constexpr float kTextInkSlack = 3.0f;
// A text cut this long is cut at rest, not on its way in or out (a panel
// sliding, a list scrolling).
constexpr int kCutFramesAtRest = kFramesPerSecond;

}  // namespace

RoadFaults* g_faults = nullptr;

void OnFileMissed(const char* path, uint32_t) {
    if (g_faults == nullptr || path == nullptr) return;
    const std::string name = path;
    const bool playersOwn = kFilesNotYetWritten.count(name) == 1 || name.rfind(kClientUserFolder, 0) == 0 ||
                            name.rfind(kSaveSlotPrefix, 0) == 0;
    (playersOwn ? g_faults->unwrittenFiles : g_faults->missedFiles).insert(name);
}

void OnFrameMissed(const char* name) {
    if (g_faults == nullptr || name == nullptr || *name == '\0') return;
    g_faults->missingFrames.insert(std::string("looked up: ") + name);
}

// Every drawn component's sprite frame and text, against the loaded sheets
// and the string tables.
void CheckDrawn(Gantry::Component* component, RoadFaults& faults) {
    if (component == nullptr || !component->IsActive()) return;
    if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(component)) {
        const Gantry::AsciiString& frame = texture->GetSpriteFrameName();
        // A name of blanks asks for no picture at all.
        const bool blank = std::string_view(frame.CStr()).find_first_not_of(' ') == std::string_view::npos;
        if (!blank && Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(frame.CStr()).Get() == nullptr)
            faults.missingFrames.insert(std::string(component->GetPath().CStr()) + ": " + frame.CStr());
    }
    // A figure a screen stands in a drop area (the band picker's candidates)
    // keeps no name once its frame was not found: it is empty.
    if (auto* area = dynamic_cast<ComponentMusicianDragDropArea*>(component)) {
        for (SceneNode* node : {area->GetNode(), area->GetBackNode()}) {
            auto* sprite = dynamic_cast<SpriteNode*>(node);
            if (sprite != nullptr && sprite->GetSpriteFrame() == nullptr)
                faults.missingFrames.insert(std::string(component->GetPath().CStr()) + ": a figure without a frame");
        }
    }
    if (auto* text = dynamic_cast<Gantry::ComponentText*>(component)) {
        const Gantry::AsciiString shown = text->GetDisplayText();
        if (shown.Length() > 1 && shown.CStr()[0] == '*') {
            faults.keyTexts.insert(std::string(component->GetPath().CStr()) + ": " + shown.CStr());
        }
        // The path is made only for a text found at fault: every drawn text
        // is read every frame.
        const std::string overflow = TextOverflow(*text);
        if (!overflow.empty()) faults.overflowingTexts.insert(std::string(component->GetPath().CStr()) + ": " + overflow);
        const float cut = SidewaysCut(*text);
        if (cut > kTextInkSlack) {
            const std::string path = component->GetPath().CStr();
            std::pair<int, int>& run = faults.cutTexts[path];
            run.second = run.first == faults.frame - 1 ? run.second + 1 : 1;
            run.first = faults.frame;
            if (run.second == kCutFramesAtRest) {
                char why[160];
                std::snprintf(why, sizeof why, "%.0f px of its lines cut sideways by a box that holds it: \"%s\"", cut,
                              shown.CStr());
                faults.overflowingTexts.insert(path + ": " + why);
            }
        }
    }
    for (Gantry::Component* child = component->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling())
        CheckDrawn(child, faults);
}

std::string TextOverflow(Gantry::ComponentText& text) {
    Gantry::ITextBlock* block = text.GetTextBlock();
    // Only a straight block that was drawn this frame: arcs bend on purpose.
    if (block == nullptr || !text.IsDrawable() || !text.IsOnScreen() || block->GetLineCount() == 0) return "";
    const Gantry::ComponentText::Margins margins = text.GetMargins();
    const float roomHigh = text.GetHeight() - margins.top - margins.bottom;
    const float roomWide = text.GetWidth() - margins.left - margins.right;
    const int lines = block->GetLineCount();
    const float high = block->GetFirstLineHeight() + block->GetLineAdvance() * static_cast<float>(lines - 1);
    const Gantry::UIRect ink = block->GetBounds();
    const float wide = ink.x1 - ink.x0;
    char why[160];
    if (high > roomHigh + kTextInkSlack) {
        std::snprintf(why, sizeof why, "%d lines %.0f high in a box %.0f high: \"%s\"", lines, high, roomHigh,
                      text.GetDisplayText().CStr());
        return why;
    }
    if (wide > roomWide + kTextInkSlack) {
        std::snprintf(why, sizeof why, "a line %.0f wide in a box %.0f wide: \"%s\"", wide, roomWide,
                      text.GetDisplayText().CStr());
        return why;
    }
    return "";
}

float SidewaysCut(Gantry::ComponentText& text) {
    // Wholly inside (1) or wholly outside (2) its clip: nothing is cut.
    if (text.GetTextBlock() == nullptr || !text.IsDrawable() || !text.IsOnScreen() || text.GetClipClass() != 0)
        return 0.0f;
    const Gantry::UIVertexList& clip = text.GetClipPolygon();
    Gantry::Matrix4 inverse;
    if (clip.size() < 3 || !text.GetWorldTransform().Invert(inverse)) return 0.0f;
    float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
    for (const Gantry::UIVertex& corner : clip) {
        float local[4];
        Gantry::Matrix4::TransformPoint(corner.x, corner.y, corner.z, inverse.m, local);
        left = std::min(left, local[0]);
        right = std::max(right, local[0]);
    }
    const Gantry::UIRect lines = text.GetTextBounds();
    return std::max(0.0f, left - lines.x0) + std::max(0.0f, lines.x1 - right);
}

std::string Join(const std::set<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += "\n    " + item;
    return out;
}

}  // namespace Tunemoor::PlayThrough
