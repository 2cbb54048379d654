#include "engine/ui/components/DialogPopup.h"

#include <algorithm>
#include <string>

#include "engine/core/Warning.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentButton.h"

namespace Gantry {

namespace {

constexpr const char* kShadeId = "Shade";
constexpr const char* kPanelId = "Panel";
constexpr const char* kFrameId = "Frame";
constexpr const char* kBackId = "Back";
constexpr const char* kTitleId = "Title";
constexpr const char* kMessageId = "Message";
constexpr const char* kButtonIds[Dialog::kMaxButtons] = {"Button0", "Button1", "Button2"};
constexpr const char* kCaptionId = "Caption";
constexpr const char* kBodyId = "Body";

// Design units: the panel sits in the middle of the design size.
constexpr float kPanelWidth = 640.0f;
constexpr float kPanelHeight = 320.0f;
constexpr float kPanelBorder = 4.0f;
constexpr float kMargin = 24.0f;
constexpr float kTitleHeight = 48.0f;
constexpr float kTitleFontSize = 32.0f;
constexpr float kMessageHeight = 140.0f;
constexpr float kMessageFontSize = 24.0f;
constexpr int32_t kMessageMaxLines = 4;
// Lines advance by their size plus the gap, and 24 points fill 33 pixels.
constexpr int32_t kMessageLineGap = 10;
constexpr float kButtonWidth = 180.0f;
constexpr float kButtonHeight = 64.0f;
constexpr float kButtonBorder = 3.0f;
constexpr float kButtonGap = 24.0f;
constexpr float kCaptionFontSize = 24.0f;

// Each part has its own colour: a component's colour tints everything under
// it, so the parts are siblings under a panel that draws nothing itself.
const Colour kShadeColour(0, 0, 0, 160);
const Colour kPanelFrameColour(160, 134, 208, 255);
const Colour kPanelColour(40, 32, 64, 245);
const Colour kTextColour(255, 255, 255, 255);
const Colour kButtonFrameColour(20, 24, 48, 255);
// The game's blue button for an answer, its grey one for the dialog's way out.
const Colour kButtonColour(48, 112, 192, 255);
const Colour kCancelButtonColour(112, 112, 120, 255);
const Colour kCaptionColour(255, 255, 255, 255);

void Place(Component* c, float x, float y, float w, float h) {
    c->SetProperty<Vector3>("position", Vector3{x, y, 0.0f});
    c->SetProperty<float>("width", w);
    c->SetProperty<float>("height", h);
}

// Above every screen the game loads.
constexpr int32_t kScreenPriority = 1000;

// Every part of the popup is on its layer by its own value: that is what the
// modal layer lets through while the popup holds it.
Component* Part(Component* parent, const char* type, const char* id, int32_t layer) {
    Component* c = UIManager::GetInstance().InstantiateTemplate(parent, type, id);
    if (c == nullptr) return nullptr;
    c->SetLayer(layer);
    c->SetProperty<bool>("inputEnabled", true);
    return c;
}

Component* Text(Component* parent, const char* id, float fontSize, const Colour& colour, int32_t maxLines,
                int32_t layer) {
    Component* text = Part(parent, "ComponentText", id, layer);
    if (text == nullptr) return nullptr;
    text->SetProperty<bool>("localiseText", false);
    text->SetProperty<AsciiString>("alignment", AsciiString("centrecentre"));
    text->SetProperty<float>("fontSize", fontSize);
    text->SetProperty<int32_t>("maxLines", maxLines);
    text->SetProperty<Colour>("insideColour", colour);
    text->SetProperty<Colour>("outsideColour", colour);
    return text;
}

int32_t ButtonIndex(const Component* button) {
    for (int32_t i = 0; i < Dialog::kMaxButtons; ++i)
        if (button->GetId() == kButtonIds[i]) return i;
    return -1;
}

// The popup's screen is built in code, so the manager has it only below its
// root, not among the screens loaded from files.
Component* FindPopupScreen(UIManager& ui) {
    if (!ui.IsInitialised() || ui.GetRoot() == nullptr) return nullptr;
    Component* screen = ui.GetRoot()->FindChild(DialogPopup::kScreenName);
    return screen != nullptr && screen->IsA(kComponentScreenTypeId) ? screen : nullptr;
}

}  // namespace

DialogPopup::~DialogPopup() {
    UIManager& ui = UIManager::GetInstance();
    if (FindPopupScreen(ui) != nullptr) ui.RemoveScreen(kScreenName);
    if (dialog_ != nullptr && up_) ui.UncoverModalLayer(cover_);
}

void DialogPopup::Present(Dialog& dialog) {
    if (dialog_ != nullptr && dialog_ != &dialog) TakeDown();
    dialog_ = &dialog;
    ShowPending();
    if (!up_) WarningPrint("Dialog \"%s\" waits for the UI to be shown\n", dialog.GetTitle().c_str());
}

void DialogPopup::ShowPending() {
    if (dialog_ == nullptr || up_) return;
    Component* screen = FindOrBuildScreen();
    if (screen == nullptr) return;
    Fill(screen);
    UIManager& ui = UIManager::GetInstance();
    // The hold under it (a hint, the sign-in box) comes back when it goes.
    cover_ = ui.CoverModalLayer(layer_);
    // Screens loaded since it was built went in after it: it draws last and
    // is hit first again.
    ui.QueueBringToFront(screen);
    screen->SetEnabled(true);
    up_ = true;
}

void DialogPopup::Withdraw(const Dialog& dialog) {
    if (&dialog == dialog_) TakeDown();
}

void DialogPopup::TakeDown() {
    UIManager& ui = UIManager::GetInstance();
    if (up_) {
        if (Component* screen = FindPopupScreen(ui)) screen->SetEnabled(false);
        ui.UncoverModalLayer(cover_);
    }
    up_ = false;
    dialog_ = nullptr;
}

Component* DialogPopup::FindOrBuildScreen() {
    UIManager& ui = UIManager::GetInstance();
    if (!ui.IsInitialised() || ui.GetRoot() == nullptr) return nullptr;
    if (Component* screen = FindPopupScreen(ui)) return screen;

    ComponentDefinition definition(1u);
    definition.SetType("ComponentScreen");
    definition.id = kScreenName;
    Component* screen = ui.BuildScreen(ui.GetRoot(), definition);
    if (screen == nullptr) {
        WarningPrint("The dialog popup's screen could not be built\n");
        return nullptr;
    }
    const Vector2 design = ui.GetDesignSize();
    screen->SetLayer(layer_);
    screen->SetProperty<int32_t>("screenPriority", kScreenPriority);
    screen->SetProperty<bool>("inputEnabled", true);
    // It claims every touch that reaches it: nothing below reacts while it is up.
    screen->SetProperty<bool>("blocksinputfromgame", true);
    screen->SetProperty<bool>("holdsInput", true);
    screen->SetProperty<float>("width", design.x);
    screen->SetProperty<float>("height", design.y);

    Component* shade = Part(screen, "ComponentQuad", kShadeId, layer_);
    Component* panel = Part(screen, "ComponentVisual", kPanelId, layer_);
    if (shade == nullptr || panel == nullptr) return nullptr;
    Place(shade, 0.0f, 0.0f, design.x, design.y);
    shade->SetProperty<Colour>("colour", kShadeColour);
    shade->SetProperty<bool>("blocksinputfromgame", true);
    Place(panel, (design.x - kPanelWidth) * 0.5f, (design.y - kPanelHeight) * 0.5f, kPanelWidth,
          kPanelHeight);
    if (Component* frame = Part(panel, "ComponentQuad", kFrameId, layer_)) {
        Place(frame, 0.0f, 0.0f, kPanelWidth, kPanelHeight);
        frame->SetProperty<Colour>("colour", kPanelFrameColour);
    }
    if (Component* back = Part(panel, "ComponentQuad", kBackId, layer_)) {
        Place(back, kPanelBorder, kPanelBorder, kPanelWidth - 2.0f * kPanelBorder,
              kPanelHeight - 2.0f * kPanelBorder);
        back->SetProperty<Colour>("colour", kPanelColour);
    }

    const float inner = kPanelWidth - 2.0f * kMargin;
    if (Component* title = Text(panel, kTitleId, kTitleFontSize, kTextColour, 1, layer_))
        Place(title, kMargin, kMargin, inner, kTitleHeight);
    if (Component* message =
            Text(panel, kMessageId, kMessageFontSize, kTextColour, kMessageMaxLines, layer_)) {
        Place(message, kMargin, kMargin + kTitleHeight, inner, kMessageHeight);
        message->SetProperty<int32_t>("verticalSpacing", kMessageLineGap);
    }
    for (const char* id : kButtonIds) {
        auto* button = static_cast<ComponentButton*>(Part(panel, "ComponentButton", id, layer_));
        if (button == nullptr) continue;
        button->OnButtonPressed.AddListener(this, &DialogPopup::OnButton);
        if (Component* frame = Part(button, "ComponentQuad", kFrameId, layer_)) {
            Place(frame, 0.0f, 0.0f, kButtonWidth, kButtonHeight);
            frame->SetProperty<Colour>("colour", kButtonFrameColour);
        }
        if (Component* body = Part(button, "ComponentQuad", kBodyId, layer_))
            Place(body, kButtonBorder, kButtonBorder, kButtonWidth - 2.0f * kButtonBorder,
                  kButtonHeight - 2.0f * kButtonBorder);
        if (Component* caption = Text(button, kCaptionId, kCaptionFontSize, kCaptionColour, 1, layer_))
            Place(caption, 0.0f, 0.0f, kButtonWidth, kButtonHeight);
    }
    screen->FinishLoading();
    screen->SetEnabled(false);
    return screen;
}

// The title, the text and one button per dialog button, in a row along the
// panel's foot.
void DialogPopup::Fill(Component* screen) {
    Component* panel = screen->FindChild(kPanelId);
    if (panel == nullptr) return;
    if (Component* title = panel->FindChild(kTitleId))
        title->SetProperty<AsciiString>("text", AsciiString(dialog_->GetTitle().c_str()));
    if (Component* message = panel->FindChild(kMessageId))
        message->SetProperty<AsciiString>("text", AsciiString(dialog_->GetMessage().c_str()));
    const int32_t count = std::min(dialog_->GetButtonCount(), Dialog::kMaxButtons);
    const float row =
        static_cast<float>(count) * kButtonWidth + static_cast<float>(std::max(count - 1, 0)) * kButtonGap;
    float x = (kPanelWidth - row) * 0.5f;
    const float y = kPanelHeight - kMargin - kButtonHeight;
    for (int32_t i = 0; i < Dialog::kMaxButtons; ++i) {
        Component* button = panel->FindChild(kButtonIds[i]);
        if (button == nullptr) continue;
        button->SetEnabled(i < count);
        if (i >= count) continue;
        Place(button, x, y, kButtonWidth, kButtonHeight);
        x += kButtonWidth + kButtonGap;
        if (Component* caption = button->FindChild(kCaptionId))
            caption->SetProperty<AsciiString>("text", AsciiString(dialog_->GetButtonText(i).c_str()));
        // A lone button is the only answer, not a way out.
        const bool cancel = count > 1 && i == dialog_->GetCancelIndex();
        if (Component* body = button->FindChild(kBodyId))
            body->SetProperty<Colour>("colour", cancel ? kCancelButtonColour : kButtonColour);
    }
}

int32_t DialogPopup::ButtonForKey(Key key) const {
    if (dialog_ == nullptr) return -1;
    const int32_t count = std::min(dialog_->GetButtonCount(), Dialog::kMaxButtons);
    if (count <= 0) return -1;
    const int32_t cancel = dialog_->GetCancelIndex();
    if (key == Key::kCancel) return cancel >= 0 && cancel < count ? cancel : -1;
    for (int32_t i = 0; i < count; ++i)
        if (i != cancel) return i;
    return 0;
}

bool DialogPopup::HandleKey(Key key) {
    if (!IsUp()) return false;
    const int32_t index = ButtonForKey(key);
    UIManager& ui = UIManager::GetInstance();
    Component* screen = FindPopupScreen(ui);
    Component* panel = screen != nullptr ? screen->FindChild(kPanelId) : nullptr;
    Component* button = panel != nullptr && index >= 0 ? panel->FindChild(kButtonIds[index]) : nullptr;
    // The popup is modal: a key it has no button for still goes nowhere else.
    if (button == nullptr || !button->IsA(kComponentButtonTypeId)) return true;
    static_cast<ComponentButton*>(button)->FireButtonPressed();
    return true;
}

void DialogPopup::OnButton(Component* button, bool& handled) {
    handled = true;
    if (!up_ || dialog_ == nullptr || button == nullptr) return;
    const int32_t index = ButtonIndex(button);
    if (index < 0 || index >= dialog_->GetButtonCount()) return;
    Dialog* dialog = dialog_;
    // Down first: the press may bring the next queued dialog straight back up.
    TakeDown();
    Dialog_Linux::PressButton(dialog, index);
}

}  // namespace Gantry
