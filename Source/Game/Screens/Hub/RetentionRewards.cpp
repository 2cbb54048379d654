/*
 * Runs the reward popup from opening to removal. OnOpened picks the text and icon from two
 * statistics and starts slideIn, whose end brings in the OK button. A press calls Close, which
 * grants the rewards, clears the statistics and starts slideOut. The end of that animation does
 * the base close and the unload, so the popup is still loaded when Close returns.
 */
#include "Source/Game/Screens/Hub/RetentionRewards.h"

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

namespace {

// Each path below is made from an earlier one. Objects at namespace scope in one file are
// initialised from top to bottom, so a parent must stay above its children.
ComponentPath gRetentionRewardsRoot("RetentionRewards");
ComponentPath gCenterAnchor = ComponentPath::ComponentPathWithSuffix(gRetentionRewardsRoot, "@CenterAnchor");
ComponentPath gRetentionRewardsPanel =
    ComponentPath::ComponentPathWithSuffix(gCenterAnchor, ".RewardsPopupPanel");
ComponentPath gRewardsText = ComponentPath::ComponentPathWithSuffix(gRetentionRewardsPanel, ".RewardsText");
ComponentPath gRewardsIcon = ComponentPath::ComponentPathWithSuffix(gRetentionRewardsPanel, ".RewardsIcon");
ComponentPath gRewardsLabel = ComponentPath::ComponentPathWithSuffix(gRetentionRewardsPanel, ".RewardsLabel");
ComponentPath gRetentionRewardsOkButton = ComponentPath::ComponentPathWithSuffix(gCenterAnchor, "@OkButton");

// The reason the back end books the drinks under.
constexpr int kDrinksForRetention = 2;

void ShowIcon(const char* frame) {
    Gantry::Component* icon = RequireComponent(gRewardsIcon);
    if (icon == nullptr) return;
    icon->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(frame));
}

}  // namespace

RetentionRewards::RetentionRewards() : UIController(kScreenRetentionRewards) {}

std::unique_ptr<UIController> RetentionRewards::Create() {
    return std::make_unique<RetentionRewards>();
}

void RetentionRewards::Build() {
    PopupSteps::LoadDisabled(kScreen, gRetentionRewardsRoot);
    // Both slides are played on the anchor, so its event is the one that moves the popup on to its
    // next step.
    if (Gantry::Component* anchor = RequireComponent(gCenterAnchor))
        anchor->OnAnimationFinishedEvent.AddListener(this, &RetentionRewards::OnPopupAnimationFinished);
    if (auto* ok = gRetentionRewardsOkButton.ResolveAs<ComponentButtonPush>())
        ok->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &RetentionRewards::OnOkPressed));
}

int RetentionRewards::OnOpened() {
    PopupSteps::SetEnabled(gRetentionRewardsRoot, true);
    PopupSteps::SetEnabled(gCenterAnchor, true);
    PopupSteps::SetInput(gCenterAnchor, true);
    PopupSteps::Play(gCenterAnchor, "slideIn");
    IPlayerProgress& progress = BandModel::GetInstance()->Progress();
    const BalanceSettings* balance = BalanceSettings::GetInstance();
    // Drinks are tested first: with both statistics at 1, the popup shows the drinks, while Close
    // grants both rewards. With neither set, the label, icon and amount are left as they were.
    if (progress.GetStat(kDrinksStat) >= 1) {
        PopupSteps::SetText(gRewardsLabel, "Here's some free drinks!", false);
        ShowIcon("3denergydrink_large.png");
        PopupSteps::SetText(gRewardsText, std::to_string(balance->retentionDrinkRewardAmount), false);
    } else if (progress.GetStat(kCoinsStat) >= 1) {
        PopupSteps::SetText(gRewardsLabel, "Here's some free coin!", false);
        ShowIcon("3dcoin_large.png");
        PopupSteps::SetText(gRewardsText, FormatNumberLocalized(balance->retentionCoinRewardAmount).CStr(),
                            false);
    }
    // The button stays at zero size until slideIn has finished and PopIn brings it up.
    PopupSteps::SetScale(gRetentionRewardsOkButton, Gantry::Vector3{0.0f, 0.0f, 0.0f});
    return 0;
}

void RetentionRewards::OnPopupAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name,
                                                bool&) {
    if (component != gCenterAnchor.Resolve()) return;
    const std::string_view finished = name;
    if (finished == "slideOut") {
        // The base version is named on purpose. A plain Close() would call this class's override
        // and start slideOut again, and the end of that would lead straight back here.
        UIController::Close();
        Unload();
    } else if (finished == "slideIn") {
        PopupSteps::PopIn(gRetentionRewardsOkButton);
    }
}

void RetentionRewards::OnOkPressed(ComponentButtonPush*) {
    Close();
}

bool RetentionRewards::Close() {
    BandModel* model = BandModel::GetInstance();
    IPlayerProgress& progress = model->Progress();
    const BalanceSettings* balance = BalanceSettings::GetInstance();
    // The hub may be null. The grants below still go through, and only the counter updates are
    // left out.
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    // Both statistics are read again here, so each reward is granted once.
    if (progress.GetStat(kDrinksStat) >= 1) {
        // The model is credited before the hub's counter, and the statistic is cleared last. With
        // an amount of 3, the economy gets 3 drinks, the counter gets 3, and the statistic drops
        // to 0, so another Close finds nothing to grant.
        model->Economy().AddEnergyDrinks(balance->retentionDrinkRewardAmount, kDrinksForRetention);
        model->ApplyPendingRewards();
        if (hub != nullptr) hub->GetCounters().AddDrinks(balance->retentionDrinkRewardAmount, 0.0f);
        progress.SetFlagStat(kDrinksStat, 0);
    }
    if (progress.GetStat(kCoinsStat) >= 1) {
        // The model takes no amount here, while the counter is given the same balance value that
        // OnOpened displays for coins.
        model->GrantRetentionCoins();
        if (hub != nullptr) hub->GetCounters().AddCash(balance->retentionCoinRewardAmount, false, 0.0f);
        progress.SetFlagStat(kCoinsStat, 0);
    }
    PopupSteps::SetInput(gCenterAnchor, false);
    PopupSteps::Play(gCenterAnchor, "slideOut");
    return true;
}

void RetentionRewards::Unload() {
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    SetBuilt(false);
    AdvanceOpeningGeneration();
}

}  // namespace Tunemoor
