// The audition panel: the six campaign buttons, starting a campaign, its
// countdown, the hurry for energy drinks, and the end of an audition.
#include <cstdio>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Band/BandManager.h"
#include "Source/Game/Screens/Band/BandManagerPaths.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

using namespace BandManagerPaths;
using namespace BandManagerSteps;

namespace {

constexpr int32_t kSoundTick = 88;
constexpr int32_t kSoundHurry = 89;
// Both delays count from the hurry press. The splash at 0.35 s comes just before the drink's 0.4 s
// flight ends, and the hurry itself is sent at 1.5 s, after the whole 0.5 s animation.
constexpr float kDrinkLandsAfter = 0.35f;
constexpr float kHurryAfter = 1.5f;
constexpr int32_t kSecondsPerHour = 3600;
const Gantry::Colour kPriceColour{34, 255, 255, 255};
const Gantry::Colour kExhaustedColour{59, 59, 227, 255};
const Gantry::Colour kGreyed{120, 120, 120, 255};
const Gantry::Colour kWhite{255, 255, 255, 255};

// Buttons are found by child name, "0" to "5", which is also the campaign's index in the table.
// The result can be null, so callers check it.
Gantry::Component* CampaignButton(int index) {
    return Below(AuditionType, std::to_string(index));
}

// The search resumes behind the inserted text, so a replacement that itself contains the token
// cannot loop forever. The token must not be empty, since an empty one is found at every position.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

// Adding 0.5 before the cast, which cuts off the fraction, rounds halves up: cost 250 at discount
// 0.25 gives 187.5 + 0.5 = 188.
int32_t BandManager::CampaignPrice(int32_t cost, float discount) {
    return static_cast<int32_t>((1.0f - discount) * static_cast<float>(cost) + 0.5f);
}

// Fractions of a second are dropped: 3725.9 becomes 3725, which is 1 hour and a rest of 125, so
// "01:02:05". Hours are not wrapped into days, so 360000 gives "100:00:00". Expects a non-negative
// time; UpdateAuditionCountdown ends the audition before a negative one gets here.
std::string BandManager::FormatCountdown(float seconds) {
    const int32_t s = static_cast<int32_t>(seconds);
    const int32_t r = s % kSecondsPerHour;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / kSecondsPerHour, r / 60, r % 60);
    return text;
}

void BandManager::RefreshAuditionButtons() {
    if (!Root.Exists()) return;
    IPlayerEconomy& economy = BandModel::GetInstance()->Economy();
    const bool any = economy.HasAnyAuditionCandidates();
    SetShown(AuditionButtons, any);
    SetShown(HireNoMoreAuditions, !any);
    if (!any) {
        FillNoMoreAuditionsReminder(HireNoMoreAuditions.GetPath());
        return;
    }
    const AuditionCampaign* campaigns = GetAuditionCampaignTable();
    const int32_t cash = HubCash();
    // Bounded by both the buttons on the screen and the rows of the table, so a shorter table is
    // never read past its end.
    for (int e = 0; e < kCampaignButtons && e < GetAuditionCampaignCount(); ++e) {
        Gantry::Component* button = CampaignButton(e);
        if (button == nullptr) continue;
        const int32_t price = CampaignPrice(campaigns[e].cost, campaigns[e].discount);
        SetText(Below(button, "@AuditionTypeLabel"), campaigns[e].name);
        Gantry::Component* cost = Below(button, "@CostLabel");
        SetText(cost, FormatNumberLocalized(price).CStr(), false);
        SetColour(cost, kPriceColour);
        const bool available = economy.HasAuditionCandidates(e);
        // Has to come after the price was written, because it overwrites both the text and the
        // colour of the same label.
        if (!available) {
            SetText(cost, "Exhausted");
            SetColour(cost, kExhaustedColour);
        }
        if (ComponentButtonPush* push = AsButton(button)) {
            // This method runs again and again on the same buttons. Without the clearing,
            // listeners would pile up and one press would be handled several times.
            push->pushEvent.ClearListeners();
            // The listener is picked from the cash the hub shows: at a price of 100, 99 coins lead
            // to the coin shop and exactly 100 start the audition. A change in cash therefore
            // needs another refresh to reach the buttons.
            push->pushEvent.AddListener(ComponentButtonPush::PushListener(
                this, cash < price ? &BandManager::OnGetCoinButton : &BandManager::OnAuditionButton));
        }
        SetShown(Below(button, "@GetCoin"), cash < price && available);
        SetShown(Below(button, "@CoinTexture"), available);
        Input(button, available);
        // The highlight follows the last pressed campaign; the value -1 matches no button.
        button->SetProperty<Gantry::Vector2>("texCoordPos", e == pressedAuditionButton_
                                                                ? Gantry::Vector2{0.77f, 0.21f}
                                                                : Gantry::Vector2{0.1f, 0.5f});
    }
}

// The store is offered only while there are packs left to buy. With every pack owned, the text
// changes and the store button goes away.
void BandManager::FillNoMoreAuditionsReminder(const std::string& reminderPath) {
    const bool allOwned =
        BandModel::GetInstance()->Economy().CountOwnedCharacterPacks() == GetCharacterPackCount();
    Gantry::Component* reminder = Gantry::UIManager::GetInstance().FindComponent(reminderPath.c_str());
    SetText(Below(reminder, "@Text"),
            allOwned ? "no_more_auditions_reminder_desc" : "buy_character_packs_reminder_desc");
    SetShown(Below(reminder, "@GoToStore"), !allOwned);
}

// One listener serves all campaign buttons, so the index is recovered by comparing pointers. The
// null check keeps a null sender from matching a button that was not found.
void BandManager::OnAuditionButton(ComponentButtonPush* button) {
    for (int i = 0; i < kCampaignButtons; ++i)
        if (button != nullptr && CampaignButton(i) == button) OnAuditionTypePressed(i);
}

void BandManager::OnAuditionTypePressed(int index) {
    if (index < 0 || index >= GetAuditionCampaignCount() || auditionRunning_) return;
    // auditionRunning_ is set only when the reply arrives, so until then the disabled input is
    // what stops a second request.
    Input(AuditionButtons, false);
    pressedAuditionButton_ = index;
    auditionCampaignName_ = GetAuditionCampaignTable()[index].name;
    // Type and name are stored before the request, because the reply handler builds the timer
    // title from the name.
    auditionType_ = index;

    BandModel::GetInstance()->StartAudition(
        auditionType_, BandModel::AuditionCompletion(this, &BandManager::OnAuditionReply));
}

void BandManager::OnAuditionReply(const std::vector<MusicianHandle*>&, BandModel*, int status) {
    OnAuditionStarted(status == kModelStatusOk);
}

void BandManager::OnAuditionStarted(bool ok) {
    if (!ok) {
        // The back end refused (it judges the real cash): the buttons come back.
        pressedAuditionButton_ = -1;
        auditionCampaignName_.clear();
        auditionType_ = -1;
        Input(AuditionButtons, true);
        // Comes after the reset of the pressed index, so the refused campaign loses its highlight.
        RefreshAuditionButtons();
        RollCashCounter();
        return;
    }
    RollCashCounter();
    // Steps still queued from before are dropped, so they cannot mix with this change. The buttons
    // and the cash area animate out together; only the second is waited for, and then drinks, the
    // currency of the hurry, take the place of cash.
    sequence_->Clear();
    QueuePlay(AuditionButtons.GetPath(), "hideButtons", false);
    QueuePlay(AvailableCashArea.GetPath(), "hideCash", true);
    QueueShow(AvailableCashArea.GetPath(), false);
    QueueShow(AvailableDrinksArea.GetPath(), true);
    QueuePlay(AvailableDrinksArea.GetPath(), "showDrinks", false);
    sequence_->Start();
    ShowAuditionTimerTitle();
    Play(AuditionTimer, "fadeInList");
    // From here on OnAuditionTypePressed refuses new campaigns and OnHurryPressed accepts presses.
    auditionRunning_ = true;
    lastShownSeconds_ = 0;
    Input(HurryButton, true);
}

// Takes the running campaign from the player's progress instead of from a button press. An index
// outside the table leaves the name as it was. No clock starts here: UpdateAuditionCountdown asks
// the economy for the remaining time on each call.
void BandManager::StartAuditionCountdown() {
    auditionType_ = BandModel::GetInstance()->Progress().GetStat("audition_type");
    if (auditionType_ >= 0 && auditionType_ < GetAuditionCampaignCount())
        auditionCampaignName_ = GetAuditionCampaignTable()[auditionType_].name;
}

void BandManager::ShowAuditionTimerTitle() {
    SetShown(AuditionTimer, true);
    const std::string text = ReplaceAll(BarkTexts::Translate("waitingAuditionResults"), "[AD TYPE]",
                                        BarkTexts::Translate(auditionCampaignName_));
    SetText(TimerType, text, false);
}

void BandManager::UpdateAuditionCountdown() {
    IPlayerEconomy& economy = BandModel::GetInstance()->Economy();
    const float remaining = economy.GetAuditionTimeRemaining();
    // Exactly zero still counts as running and shows "00:00:00"; only a negative time ends the
    // audition.
    if (remaining < 0.0f) {
        EndAudition();
        return;
    }
    SetText(TimerTime, FormatCountdown(remaining), false);
    const int32_t r = static_cast<int32_t>(remaining) % kSecondsPerHour;
    // Ticks once per change of the whole second, however often this is called. The value is
    // remembered even while the label is hidden, and only the sound depends on visibility.
    if (r != lastShownSeconds_) {
        lastShownSeconds_ = r;
        if (IsShown(TimerTime)) PlaySound(kSoundTick);
    }
    const int32_t cost = economy.GetHurryCostInDrinks(remaining);
    SetText(Below(HurryButton, "@Count"), std::to_string(cost), false);
    // The button only looks disabled when drinks are short. It still takes presses, which
    // OnHurryPressed sends to the drinks shop.
    const bool short_ = HubDrinks() < cost;
    SetShown(GetDrinksButton, short_);
    SetColour(Find(HurryButton), short_ ? kGreyed : kWhite);
}

void BandManager::EndAudition() {
    auditionRunning_ = false;
    hurryPending_ = false;
    resultsPending_ = true;
    BandModel::GetInstance()->Economy().UpdateAudition(0.0f);
    // The roster is refreshed before the contacts are rebuilt, so that the list does not work from
    // the old one.
    BandModel::GetInstance()->RefreshRoster();
    RebuildContacts();
    // A player watching the timer is taken straight to the contacts. Otherwise the current panel
    // is left alone and a flame on the hub's button signals the results.
    if (IsShown(AuditionTimer) && IsShown(HirePanel)) {
        SetShown(AuditionTimer, false);
        SetShown(AuditionButtons, true);
        Input(AuditionButtons, true);
        // Undoes the "hideButtons" animation played at the start, which would otherwise leave the
        // shown buttons in their hidden pose.
        PoseAtStart(AuditionButtons, "hideButtons", true);
        SetShown(HirePanel, false);
        ShowContactsPanel();
    } else {
        SetShown(AuditionTimer, false);
        if (MainGameScreen* hub = Hub()) hub->GetWidgets().IgniteButtonFlameByPath(".mainscreen@InfoButton");
    }
    RefreshAuditionButtons();
}

// A press only schedules the hurry; CompleteHurry sends it later. hurryPending_ covers that gap,
// so a second press cannot schedule another one.
void BandManager::OnHurryPressed() {
    if (!auditionRunning_ || hurryPending_) return;
    IPlayerEconomy& economy = BandModel::GetInstance()->Economy();
    const int32_t cost = economy.GetHurryCostInDrinks(economy.GetAuditionTimeRemaining());
    if (HubDrinks() < cost) {
        OnGetDrinksPressed();
        return;
    }
    hurryPending_ = true;
    // Both calls are scheduled before the visuals are built, so the early return below skips only
    // the animation and not the hurry.
    ScheduleControllerCall(this, ControllerCall(this, &BandManager::OnDrinkLanded), kDrinkLandsAfter, 0);
    ScheduleControllerCall(this, ControllerCall(this, &BandManager::CompleteHurry), kHurryAfter, 0);
    Input(HurryButton, false);

    Gantry::Component* jumping = Below(HurryButton, "@JumpingDrink");
    auto* area = dynamic_cast<ComponentMusicianDragDropArea*>(Below(jumping, "@DrinkTex"));
    if (area == nullptr) return;
    Gantry::SmartPtr<SpriteNode> drink(new SpriteNode());
    drink->SetAnimationByName("energydrink_pickup");
    area->SetNode(drink.Get());
    drink->SetPosition(Gantry::Vector2{0.0f, 0.0f});
    drink->SetOpacity(0);
    // The curve takes its end point first, then the two control points.
    const char* const locators[] = {"@bezierLocator3", "@bezierLocator1", "@bezierLocator2"};
    // Filled as x, y pairs in the order of the locators above: locator 3 goes to slots 0 and 1,
    // locator 1 to 2 and 3, locator 2 to 4 and 5. A missing locator leaves its pair at zero, the
    // drink's starting point.
    float curve[6] = {};
    for (int i = 0; i < 3; ++i) {
        Gantry::Component* locator = Below(jumping, locators[i]);
        auto* position = locator != nullptr ? locator->FindProperty<Gantry::Vector3>("position") : nullptr;
        if (position == nullptr) continue;
        curve[i * 2] = position->GetValue().x;
        curve[i * 2 + 1] = position->GetValue().y;
    }
    // The fade-in runs during the first half of the 0.4 s flight, and the 0.1 s fade-out follows
    // once the flight is over.
    drink->RunAction(Sequence::CreateWithTwoActions(
        Spawn::CreateWithTwoActions(FadeIn::Create(0.2f), BezierMove::Create(0.4f, curve)),
        FadeOut::Create(0.1f)));
}

void BandManager::OnDrinkLanded(intptr_t) {
    MainGameScreen* hub = Hub();
    Gantry::Component* locator = Below(HurryButton, "@JumpingDrink@bezierLocator3");
    // The splash needs the hub, its effects seam and the locator where the curve ends; the sound
    // plays without them.
    if (hub != nullptr && hub->GetSeams().effects != nullptr && locator != nullptr) {
        const Gantry::Vector2 at = locator->LocalToWorld(Gantry::Vector2{0.0f, 0.0f});
        hub->GetSeams().effects->StartEffect("drinkExplossion", "drinkExplossion", 2,
                                             Gantry::Vector3{at.x, at.y, 0.0f}, kEffectAgainstX);
    }
    PlaySound(kSoundHurry);
}

void BandManager::CompleteHurry(intptr_t) {
    hurryPending_ = false;
    IPlayerProgress& progress = BandModel::GetInstance()->Progress();
    // The type is compared before and after the call to tell whether the hurry went through, as
    // the call's result is not used. A value of -1 beforehand means there was no campaign left to
    // hurry, so the button stays off.
    const int32_t typeBefore = progress.GetStat("audition_type");
    BandModel::GetInstance()->HurryAudition();
    RollDrinksCounter();
    // Refused (the shown drinks were more than the real ones): the button
    // takes presses again and the countdown goes on.
    if (typeBefore != -1 && progress.GetStat("audition_type") == typeBefore) Input(HurryButton, true);
}

// Reached from its own button and from a hurry the player cannot pay for. Like the two shop
// methods below, it does nothing without a hub.
void BandManager::OnGetDrinksPressed() {
    if (MainGameScreen* hub = Hub()) hub->OpenShopDrinks(this);
}

void BandManager::OnGetCoinPressed() {
    if (MainGameScreen* hub = Hub()) hub->OpenShopCoins(this);
}

void BandManager::OnGoToStorePressed() {
    if (MainGameScreen* hub = Hub()) hub->OpenShopCharacters(this);
}

}  // namespace Tunemoor
