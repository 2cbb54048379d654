/*
 * One popup serves two purposes: collecting royalties, or a two-page introduction when introMode_
 * is set. OnOpened sets the texts for the mode and starts slideIn, whose end brings in the button.
 * The last press reaches Close, which settles the royalties and starts slideOut, and the end of
 * that runs Detach to close and unload. Between Close and Unload, closing_ keeps a second Close
 * out.
 */
#include "Source/Game/Screens/Hub/RoyaltiesPopup.h"

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

namespace {

ComponentPath gRoyaltiesPopupRoot("Royalties");
ComponentPath gPopup = ComponentPath::ComponentPathWithSuffix(gRoyaltiesPopupRoot, ".RoyaltiesPopup");
ComponentPath gRoyaltiesPopupPanel = ComponentPath::ComponentPathWithSuffix(gPopup, ".RoyaltiesPopupPanel");
ComponentPath gCashText = ComponentPath::ComponentPathWithSuffix(gRoyaltiesPopupPanel, "@CashRoyalties");
ComponentPath gRoyaltiesIcon = ComponentPath::ComponentPathWithSuffix(gRoyaltiesPopupPanel, "@RoyaltiesIcon");
ComponentPath gMessageLabel = ComponentPath::ComponentPathWithSuffix(gRoyaltiesPopupPanel, "@RoyaltiesLabel");
ComponentPath gRoyaltiesPopupOkButton =
    ComponentPath::ComponentPathWithSuffix(gRoyaltiesPopupPanel, ".OkButton");
ComponentPath gOkCaption = ComponentPath::ComponentPathWithSuffix(gRoyaltiesPopupOkButton, ".ComponentText");

constexpr const char* kCollectLabel = "WelcomeBackRoyalties";
constexpr const char* kIntroFirstPage = "KarmaHi";
constexpr const char* kIntroSecondPage = "KarmaHi2";

}  // namespace

RoyaltiesPopup::RoyaltiesPopup() : UIController(kScreenRoyaltiesPopup) {}

std::unique_ptr<UIController> RoyaltiesPopup::Create() {
    return std::make_unique<RoyaltiesPopup>();
}

void RoyaltiesPopup::Build() {
    PopupSteps::LoadDisabled(kScreen, gRoyaltiesPopupRoot);
    if (Gantry::Component* popup = RequireComponent(gPopup))
        popup->OnAnimationFinishedEvent.AddListener(this, &RoyaltiesPopup::OnAnimationFinished);
    if (auto* ok = gRoyaltiesPopupOkButton.ResolveAs<ComponentButtonPush>())
        ok->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &RoyaltiesPopup::OnCollectPressed));
}

int RoyaltiesPopup::OnOpened() {
    closing_ = false;
    if (Gantry::Component* root =
            Gantry::UIManager::GetInstance().FindComponent(gRoyaltiesPopupRoot.GetPath().c_str()))
        root->SetEnabled(true);
    PopupSteps::SetEnabled(gPopup, true);
    PopupSteps::SetInput(gPopup, true);
    PopupSteps::Play(gPopup, "slideIn");
    // The introduction has no sum to show, so the amount and its icon are switched off, and
    // switched on again for a collection.
    PopupSteps::SetEnabled(gCashText, !introMode_);
    PopupSteps::SetEnabled(gRoyaltiesIcon, !introMode_);
    PopupSteps::SetScale(gRoyaltiesPopupOkButton, Gantry::Vector3{0.0f, 0.0f, 0.0f});
    // Returning inside this branch skips the amount check at the end, so the introduction stays
    // open even when amount_ is 0.
    if (introMode_) {
        PopupSteps::SetText(gMessageLabel, kIntroFirstPage, true);
        PopupSteps::SetText(gOkCaption, "OK", false);
        return 0;
    }
    PopupSteps::SetText(gCashText, FormatNumberLocalized(amount_).CStr(), false);
    PopupSteps::SetText(gMessageLabel, kCollectLabel, true);
    PopupSteps::SetText(gOkCaption, "COLLECT", false);
    // Nothing to collect: the back end's pending royalties stay pending.
    if (amount_ < 1) Detach();
    return 0;
}

void RoyaltiesPopup::OnAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name,
                                         bool&) {
    if (component != gPopup.Resolve()) return;
    const std::string_view finished = name;
    if (finished == "slideIn") {
        PopupSteps::PopIn(gRoyaltiesPopupOkButton);
    } else if (finished == "slideOut") {
        Detach();
    }
}

void RoyaltiesPopup::OnCollectPressed(ComponentButtonPush*) {
    // In the introduction the first press only changes the message and sets secondPageShown_, and
    // the second press falls through to Close. When collecting, the first press closes.
    if (introMode_ && !secondPageShown_) {
        PopupSteps::SetText(gMessageLabel, kIntroSecondPage, true);
        PopupSteps::Play(gMessageLabel, "popText");
        secondPageShown_ = true;
        return;
    }
    Close();
}

bool RoyaltiesPopup::Close() {
    // A press during slideOut stops here, so the same amount isn't collected twice.
    if (closing_ || !IsOpen()) return false;
    closing_ = true;
    PopupSteps::SetInput(gPopup, false);
    PopupSteps::Play(gPopup, "slideOut");
    if (introMode_) {
        // The introduction collects nothing and leaves amount_ alone.
        BandModel::GetInstance()->Economy().HurryNextRoyalty();
    } else {
        BandModel::GetInstance()->CollectRoyalties(amount_);
        // With amount_ at 250, the model collects 250 and this drops it to 0. If the popup opens
        // again with no new amount, OnOpened finds less than 1 and detaches at once.
        amount_ = 0;
    }
    // Cleared only after the branch above has read it. The next opening is a collection unless the
    // mode is set again.
    introMode_ = false;
    return true;
}

void RoyaltiesPopup::Detach() {
    // The base version is needed in both cases. After slideOut, closing_ is still true and the
    // override would return false without closing. From OnOpened with nothing to collect, the
    // override would play slideOut and call CollectRoyalties.
    UIController::Close();
    UIController::FinishClose();
    Unload();
}

void RoyaltiesPopup::Unload() {
    // The hub released this popup's pause when it saw the popup close; a
    // second release here would take another open screen's hold.
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    SetBuilt(false);
    AdvanceOpeningGeneration();
    closing_ = false;
}

// Asks the loaded component, not the controller's open state. When the lookup finds no component,
// the answer is false.
bool RoyaltiesPopup::IsShowing() const {
    Gantry::Component* popup = Gantry::UIManager::GetInstance().FindComponent(gPopup.GetPath().c_str());
    return popup != nullptr && popup->IsActive();
}

}  // namespace Tunemoor
