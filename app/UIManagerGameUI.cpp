#include "app/UIManagerGameUI.h"

#include <algorithm>

#include "Source/Game/UI/GameUIStartup.h"
#include "app/CustomUICommand.h"

#include "engine/core/text/StringTable.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentSprite.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {
constexpr const char* kLoadingBarPath = ".loading.ProgressBarContainer@ProgressBar";
constexpr const char* kConnectionScreenPath = "Connectionscreen";
constexpr const char* kTranslationsTable = "translations";
constexpr int32_t kStartupOption = 0;
}  // namespace

UIManagerGameUI::UIManagerGameUI() = default;
UIManagerGameUI::~UIManagerGameUI() {
    // The UI must not keep reading texts this object held.
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    if (ui.GetDefaultStringTable() == &translations_) ui.SetDefaultStringTable(nullptr);
}

Gantry::InputUIHook* UIManagerGameUI::GetInputHook() {
    return &Gantry::UIManager::GetInstance();
}

void UIManagerGameUI::DisplayScreen(const char* name) {
    Gantry::UIManager::GetInstance().DisplayScreen(name);
}

void UIManagerGameUI::ReleaseScreen(const char* name) {
    Gantry::UIManager::GetInstance().QueueScreenRemoval(name);
    if (barLooked_) bar_ = nullptr;  // it went with the screen
}

bool UIManagerGameUI::SetLoadingBarWidth(float width) {
    if (!barLooked_) {
        Gantry::Component* found = Gantry::UIManager::GetInstance().FindComponent(kLoadingBarPath);
        // Looked up once; kept only when it is a visual component.
        if (found != nullptr && found->IsA(Gantry::ComponentVisual::StaticTypeInfo().typeId)) bar_ = found;
        barLooked_ = found != nullptr;
    }
    if (bar_ == nullptr) return false;
    static_cast<Gantry::ComponentVisual*>(bar_)->SetSize(
        width, static_cast<Gantry::ComponentVisual*>(bar_)->GetHeight());
    return true;
}

Gantry::Component* UIManagerGameUI::ConnectionScreen() const {
    return Gantry::UIManager::GetInstance().FindComponent(kConnectionScreenPath);
}

bool UIManagerGameUI::SetConnectionScreenEnabled(bool enabled) {
    Gantry::Component* screen = ConnectionScreen();
    if (screen == nullptr) return false;
    screen->SetEnabled(enabled);
    return true;
}

void UIManagerGameUI::ShowConnectionScreen() {
    Gantry::Component* screen = ConnectionScreen();
    if (screen == nullptr) return;
    if (screen->IsActive() && screen->GetEnabledProperty()->GetValue()) return;
    screen->SetEnabled(true);
    screen->PlayAnimation("spin", true);
}

void UIManagerGameUI::Update(float dt) {
    Gantry::UIManager::GetInstance().Update(dt);
}

void UIManagerGameUI::Draw(int32_t layer) {
    // Each layer opens and flushes the sprite batch itself.
    Gantry::UIManager::GetInstance().Draw(layer, 0, 1, 0);
}

namespace {

// Every corner of an opaque rectangle that reaches past the view on all sides.
bool CoversOpaquely(const Gantry::UIVertexList& polygon, const Gantry::Vector2& view) {
    if (polygon.size() != 4) return false;
    float left = polygon[0].x, right = left, top = polygon[0].y, bottom = top;
    for (const Gantry::UIVertex& v : polygon) {
        if (v.a != 255) return false;
        left = std::min(left, v.x), right = std::max(right, v.x);
        top = std::min(top, v.y), bottom = std::max(bottom, v.y);
    }
    // Four corners of the bounds, no two the same: the polygon is that rectangle.
    unsigned corners = 0;
    for (const Gantry::UIVertex& v : polygon) {
        const bool atLeft = v.x == left, atRight = v.x == right, atTop = v.y == top, atBottom = v.y == bottom;
        if ((!atLeft && !atRight) || (!atTop && !atBottom)) return false;
        corners |= 1u << ((atRight ? 1 : 0) + (atBottom ? 2 : 0));
    }
    return corners == 0xFu && left <= 0.0f && top <= 0.0f && right >= view.x && bottom >= view.y;
}

}  // namespace

bool UIManagerGameUI::CoversView(int32_t layer) {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    const std::vector<Gantry::Component*>* list = ui.IsLayerPresent(layer) ? ui.GetDrawList(layer) : nullptr;
    if (list == nullptr) return false;
    const Gantry::Vector2 view = ui.GetViewportSize();
    for (Gantry::Component* c : *list) {
        if (!c->IsActive() || !c->IsA(Gantry::kComponentQuadTypeId)) continue;
        if (CoversOpaquely(static_cast<Gantry::ComponentQuad*>(c)->GetDrawList(), view)) return true;
    }
    return false;
}

void UIManagerGameUI::StartTranslations() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    StringTables::Initialise(&translations_, kTranslationsTable);
    ui.SetDefaultStringTable(&translations_);
    ui.SetStartupOption(kStartupOption);
    if (ui.FindCommand("Custom") == nullptr) ui.RegisterCommand(new CustomUICommand);  // the UI owns it
}

bool UIManagerGameUI::FindTranslation(const char* key, std::string* text) {
    if (key == nullptr) return false;
    const Gantry::StringTable::KeyEntry* entry = translations_.Find(key);
    if (entry == nullptr) return false;
    const Gantry::StringTable::TextEntry* found = translations_.GetText(entry);
    if (found == nullptr || found->text == nullptr) return false;
    *text = found->text;
    return true;
}

}  // namespace Tunemoor
