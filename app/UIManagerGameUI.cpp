/*
 * Carries out the game's UI calls on the engine's single UI manager and owns the game's text
 * table, which the manager reads as its default. StartTranslations must run before FindTranslation
 * can give a text, and the destructor takes the table back from the manager. The loading bar is
 * found once and its pointer kept until a screen is released, while the connection screen is
 * looked up at each call.
 */
#include "app/UIManagerGameUI.h"

#include "Source/Game/UI/GameUIStartup.h"
#include "app/CustomUICommand.h"

#include "engine/core/text/StringTable.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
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
    // barLooked_ stays set, so SetLoadingBarWidth does not search again and returns false from
    // here on.
    if (barLooked_) bar_ = nullptr;  // it went with the screen
}

bool UIManagerGameUI::SetLoadingBarWidth(float width) {
    // The search repeats on each call until the path leads to something. A component of another
    // type ends it too, with bar_ left null.
    if (!barLooked_) {
        Gantry::Component* found = Gantry::UIManager::GetInstance().FindComponent(kLoadingBarPath);
        // Looked up once; kept only when it is a visual component.
        if (found != nullptr && found->IsA(Gantry::ComponentVisual::StaticTypeInfo().typeId)) bar_ = found;
        barLooked_ = found != nullptr;
    }
    if (bar_ == nullptr) return false;
    // The cast relies on the IsA check made when bar_ was stored. The height is passed back
    // unchanged.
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
    // Already up: returning here keeps the spin animation from starting over on repeated calls.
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

void UIManagerGameUI::StartTranslations() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    StringTables::Initialise(&translations_, kTranslationsTable);
    ui.SetDefaultStringTable(&translations_);
    ui.SetStartupOption(kStartupOption);
    // The check lets this run again without a second "Custom" command.
    if (ui.FindCommand("Custom") == nullptr) ui.RegisterCommand(new CustomUICommand);  // the UI owns it
}

// *text is written only on success, as a copy that does not depend on the table.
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
