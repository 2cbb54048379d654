#include "Source/Game/Screens/Band/ChallengeScreen.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Band/ChallengeParts.h"
#include "Source/Game/Screens/Band/ChallengeScreenStudio.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

enum ChallengeSound : int32_t {
    kSoundPointEarned = 63,
    kSoundCollect = 67,
    kSoundTap = 68,
    kSoundComplete = 69,
    kSoundNotAvailable = 174,
    kSoundPickerTick = 176,
};

constexpr int32_t kTutorialFirstSolo = 5;
constexpr int32_t kChallengeScreenTutorialDrinks = 13;
constexpr uint32_t kSoloBoosterIntroBit = 0x100000;
constexpr int32_t kPunchFromInspirado = 30;
constexpr float kEnergyDrainSeconds = 0.9f;
constexpr float kDrinkFullSeconds = 1.0f;
constexpr float kDrinkDoneSeconds = 1.8f;
constexpr float kShopResumeSeconds = 0.5f;
// The stage's studio pictures drawn over the game layer, one per overlay sprite.
constexpr int32_t kStageOverlaySprites = 4;
// Where the solo's effects stand below the musician, and where they wait
// off the stage while the store covers it.
constexpr float kSoloMiddleY = -5.0f;
constexpr float kSoloFogY = 50.0f;
constexpr float kSoloMiddleAwayY = 995.0f;
constexpr float kSoloFogAwayY = 1050.0f;
constexpr float kMaxEnergy = 7.0f;
constexpr int32_t kBarFullWidth = 285;

int32_t AttributeOf(const MusicianHandle* musician, int32_t index) {
    if (musician == nullptr || index < 0 || index >= ChallengeScreen::kSoloOptions) return 0;
    int32_t values[5] = {};
    musician->GetAttributes(values);
    return values[index];
}

void SetEnabledLook(ComponentPath& path, bool enabled) {
    SetComponentEnabledLook(dynamic_cast<Gantry::ComponentVisual*>(RequireComponent(path)), enabled);
}

void Jiggle(ComponentPath& path) {
    if (Gantry::Component* c = RequireComponent(path)) AnimateComponentJiggle(c, 0.0f);
}

}  // namespace

ChallengeScreen::ChallengeScreen() : UIController(kScreenChallenge), collection_(*this, stage_) {
    BandModel::GetInstance()->OnCurrencyChanged.AddListener(this, &ChallengeScreen::OnCurrencyChanged);
}

ChallengeScreen::~ChallengeScreen() {
    BandModel::GetInstance()->OnCurrencyChanged.RemoveListener(this, &ChallengeScreen::OnCurrencyChanged);
}

ISoloStudio* ChallengeScreen::Studio() {
    if (studio_ != nullptr) return studio_;
    MainGameScreen* hub = Hub();
    if (hub == nullptr) return nullptr;
    if (!link_) link_ = std::make_unique<StudioSceneLink>();
    link_->SetScene(hub->GetSeams().studio);
    return link_->GetScene() != nullptr ? link_.get() : nullptr;
}

std::unique_ptr<UIController> ChallengeScreen::Create() {
    return std::make_unique<ChallengeScreen>();
}

void ChallengeScreen::SetHub(UIController* hub) {
    hub_ = dynamic_cast<MainGameScreen*>(hub);
}

MainGameScreen* ChallengeScreen::Hub() const {
    MainGameScreen* parent = PopupSteps::HubOf(*this);
    return parent != nullptr ? parent : hub_;
}

void ChallengeScreen::PlaySound(int32_t id) {
    MainGameScreen* hub = Hub();
    if (hub != nullptr && hub->GetSeams().audio != nullptr) hub->GetSeams().audio->PlaySound(id, -1);
}

int32_t ChallengeScreen::GetEnergyCost() const {
    const BalanceSettings& settings = *BalanceSettings::GetInstance();
    const int32_t costs[ChallengeParts::kMaxSoloLevel] = {settings.soloEnergyCost0, settings.soloEnergyCost1,
                                                          settings.soloEnergyCost2, settings.soloEnergyCost3};
    return costs[ChallengeParts::ClampLevel(soloLevel_) - 1];
}

// ---- building ----

void ChallengeScreen::Build() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    if (ui.FindLoadedScreen(kPanelScreen) == nullptr) ui.DisplayScreen(kPanelScreen);
    for (ComponentPath* path : {&ChallengeParts::SoloPanel, &ChallengeParts::Blackout})
        if (Gantry::Component* c = RequireComponent(*path))
            c->OnAnimationFinishedEvent.AddListener(this, &ChallengeScreen::OnAnimationFinished);
    if (ComponentVEKList* list = ChallengeParts::ListOf(ChallengeParts::MusicianPicker))
        list->CurrentItemChanged.AddListener(
            ComponentVEKList::CurrentItemListener(this, &ChallengeScreen::OnMusicianPicked));
    if (ComponentVEKList* list = ChallengeParts::ListOf(ChallengeParts::SoloPicker))
        list->CurrentItemChanged.AddListener(
            ComponentVEKList::CurrentItemListener(this, &ChallengeScreen::OnSoloPicked));
    const std::pair<ComponentPath*, void (ChallengeScreen::*)(ComponentButtonPush*)> buttons[] = {
        {&ChallengeParts::OkButton, &ChallengeScreen::OnOkPressed},
        {&ChallengeParts::BackButton, &ChallengeScreen::OnBackPressed},
        {&ChallengeParts::DrinkButton, &ChallengeScreen::OnDrinkPressed},
    };
    for (const auto& [path, handler] : buttons)
        if (auto* button = path->ResolveAs<ComponentButtonPush>())
            button->pushEvent.AddListener(ComponentButtonPush::PushListener(this, handler));

    entries_.BuildPickers();
}

// ---- openings ----

void ChallengeScreen::OpenForFirstAvailable() {
    for (MusicianHandle* member : BandModel::GetInstance()->GetBand()) {
        if (member == nullptr || ChallengeEntries::BadgeFor(member->stateCode) == nullptr) continue;
        if (soloedMusicians_.count(member) != 0) continue;
        OpenForMusician(member);
        return;
    }
    PlaySound(kSoundNotAvailable);
}

void ChallengeScreen::OpenForMusician(MusicianHandle* musician) {
    if (musician_ != nullptr) return;
    MainGameScreen* hub = Hub();
    if (hub == nullptr) return;
    // The store reopens the panel without a musician: the last one. One who
    // has left the band since has no handle left to read.
    MusicianHandle* chosen = musician != nullptr ? musician : lastMusician_;
    const std::vector<MusicianHandle*>& band = BandModel::GetInstance()->GetBand();
    if (musician == nullptr && std::find(band.begin(), band.end(), chosen) == band.end()) chosen = nullptr;
    musician_ = chosen;
    panelSoundsOn_ = false;
    EnsureBuilt();
    soloLevel_ = entries_.RefreshSoloLevels(soloIndex_);
    const int32_t selected = entries_.FillMusicians(musician_, soloedMusicians_);
    ComponentVEKList* picker = ChallengeParts::ListOf(ChallengeParts::MusicianPicker);
    hub->PushChild(this);
    OnMusicianPicked(picker, selected);
}

int ChallengeScreen::OnOpened() {
    BandModel* model = BandModel::GetInstance();
    // Later openings without a parent (the store's reopen) go under this hub.
    if (MainGameScreen* parent = PopupSteps::HubOf(*this)) hub_ = parent;
    panelSoundsOn_ = false;
    committing_ = false;
    collected_ = false;
    PopupSteps::SetInput(ChallengeParts::SoloPanel, true);
    PopupSteps::SetEnabled(ChallengeParts::BackButton,
                           ChallengeParts::Stat("tutorial") >= ChallengeParts::kTutorialAfterFirstSolo);
    PopupSteps::SetEnabled(ChallengeParts::Root, true);
    PopupSteps::SetEnabled(ChallengeParts::SoloPanel, true);
    PopupSteps::StopAll(ChallengeParts::Root);
    PopupSteps::Play(ChallengeParts::Root, "slideIn");
    if (MainGameScreen* hub = Hub()) hub->GetWidgets().ShowMenuSlider(false);
    PopupSteps::Play(ChallengeParts::Shines, "continueShine");
    soloLevel_ = entries_.RefreshSoloLevels(soloIndex_);
    if (ChallengeParts::Stat("tutorial") == kTutorialFirstSolo) {
        HintController::GetInstance().SetMusician(musician_);
        EventBus::GetInstance()->Post("FirstSoloAppear", reinterpret_cast<intptr_t>(this));
        PopupSteps::SetInput(ChallengeParts::OkButton, false);
        model->RemoveOpenScreens(kPauseSoloPrompt);
        // The prompt also held the charts; left held, no song would ever
        // leave them and no sales would come.
        model->chartHoldReasons &= ~kChartHoldSoloPrompt;
        model->Unpause(kPauseSoloPrompt);
        model->SetStat("tutorial", ChallengeParts::kTutorialAfterFirstSolo);
        PopupSteps::SetInput(ChallengeParts::SelectionArea, false);
    } else {
        PopupSteps::SetInput(ChallengeParts::SelectionArea, true);
    }
    if (ISoloStudio* studio = Studio()) studio->EndMusicianOnFire(musician_);
    if (Gantry::UIManager::GetInstance().FindLoadedScreen(kGameScreen) != nullptr)
        PopupSteps::Play(ChallengeParts::Flames, "off");
    PopupSteps::SetInput(ChallengeParts::SoloPanel, true);
    const int32_t inspirado = ChallengeParts::Stat("inspirado");
    PopupSteps::SetText(ChallengeParts::InspiradoValue, FormatNumberLocalized(inspirado).CStr(), false);
    if (auto* rolling = ChallengeParts::InspiradoValue.ResolveAs<ComponentRollingText>()) {
        // The figure stands at the player's inspirado from the start.
        rolling->shownValue = rolling->startValue = inspirado;
        rolling->SetTargetValue(inspirado, false);
    }
    RefreshOkButtonLook();
    const bool drinksOffered = ChallengeParts::Stat("tutorial") >= kChallengeScreenTutorialDrinks;
    PopupSteps::SetEnabled(ChallengeParts::DrinkButton, drinksOffered);
    if (drinksOffered) {
        if (ChallengeParts::Stat("energy_drinks") >= 1) {
            PopupSteps::SetEnabled(ChallengeParts::PlusTex, false);
        } else {
            SetEnabledLook(ChallengeParts::DrinkButton, true);
            PopupSteps::SetEnabled(ChallengeParts::PlusTex, true);
        }
    }
    gameScreenLoaded_ = false;
    return 0;
}

// ---- the panel ----

void ChallengeScreen::OnMusicianPicked(ComponentVEKList* list, int32_t index) {
    if (list == nullptr || list->GetItemCount() == 0 || index < 0 || index >= list->GetItemCount()) return;
    Gantry::ComponentVisual* item = list->GetItem(index);
    if (item == nullptr) return;
    MusicianHandle* picked = entries_.MusicianFor(item);
    if (picked == nullptr) return;
    musician_ = picked;
    const float energy = ChallengeParts::EnergyOf(musician_);
    entries_.ShowMusician(item, musician_, GetEnergyCost());
    RefreshCostPreview();
    if (ChallengeParts::Stat("energy_drinks") < 1) {
        SetEnabledLook(ChallengeParts::DrinkButton, true);
        SetEnabledLook(ChallengeParts::PlusTex, true);
    } else {
        SetEnabledLook(ChallengeParts::DrinkButton, energy < kMaxEnergy);
    }
    if (panelSoundsOn_) PlaySound(kSoundPickerTick);
}

void ChallengeScreen::OnSoloPicked(ComponentVEKList* list, int32_t index) {
    if (list == nullptr || index < 0 || index >= kSoloOptions) return;
    soloName_ = entries_.ShowSoloPicked(list, index);
    soloIndex_ = index;
    soloLevel_ = entries_.LevelOf(index);
    RefreshCostPreview();
    if (panelSoundsOn_) PlaySound(kSoundPickerTick);
}

void ChallengeScreen::RefreshCostPreview() {
    if (ComponentEnergyBar* bar = ChallengeParts::EnergyBarOf(RequireComponent(ChallengeParts::EnergyBar)))
        bar->ShowCost(GetEnergyCost());
    RefreshOkButtonLook();
}

void ChallengeScreen::RefreshOkButtonLook() {
    if (gameScreenLoaded_) return;
    MainGameScreen* hub = Hub();
    const int32_t spendable =
        hub != nullptr ? hub->GetCounters().GetSpendableInspirado() : ChallengeParts::Stat("inspirado");
    const bool grey =
        (musician_ != nullptr && static_cast<float>(GetEnergyCost()) > ChallengeParts::EnergyOf(musician_)) ||
        spendable < BalanceSettings::GetInstance()->soloInspiradoCost;
    Gantry::Component* sprite = RequireComponent(ChallengeParts::OkSprite);
    if (sprite == nullptr) return;
    sprite->SetProperty<Gantry::AsciiString>("SpriteFrameName", grey ? "btn_grey.png" : "btn_blue_off.png");
    if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(sprite)) texture->ApplySpriteFrameName();
}

void ChallengeScreen::OnCurrencyChanged(uint32_t mask, BandModel*, intptr_t) {
    if (IsOpen() && (mask & kCounterMaskInspirado) != 0) RefreshOkButtonLook();
}

void ChallengeScreen::EnableOkButton() {
    PopupSteps::SetInput(ChallengeParts::OkButton, true);
}

void ChallengeScreen::OnOkPressed(ComponentButtonPush*) {
    if (!IsOpen() || committing_ || musician_ == nullptr) return;
    BandModel* model = BandModel::GetInstance();
    const int32_t cost = GetEnergyCost();
    const int32_t inspiradoCost = BalanceSettings::GetInstance()->soloInspiradoCost;
    if (ChallengeParts::EnergyOf(musician_) < static_cast<float>(cost)) {
        PlaySound(kSoundNotAvailable);
        Jiggle(ChallengeParts::DrinkButton);
        return;
    }
    if (ChallengeParts::Stat("inspirado") < inspiradoCost) {
        PlaySound(kSoundNotAvailable);
        Jiggle(ChallengeParts::Icon);
        return;
    }
    committing_ = true;
    PopupSteps::Play(ChallengeParts::OkButton, "hideButton");
    PopupSteps::SetInput(ChallengeParts::SoloPanel, false);
    if ((static_cast<uint32_t>(ChallengeParts::Stat("tutorial2")) & kSoloBoosterIntroBit) == 0)
        EventBus::GetInstance()->Post("soloBoosterIntro", reinterpret_cast<intptr_t>(this));
    if (ComponentVEKList* picker = ChallengeParts::ListOf(ChallengeParts::MusicianPicker))
        if (ComponentEnergyBar* bar = ChallengeParts::EnergyBarOf(
                ChallengeParts::Child(picker->GetItem(picker->GetCurrentIndex()), ".EnergyBar")))
            bar->SpendSegments(cost);
    model->IncrementStat("inspirado", -inspiradoCost, false, false);
    ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnSoloCommitted), kEnergyDrainSeconds,
                           0);
}

void ChallengeScreen::OnSoloCommitted(intptr_t) {
    soloedMusicians_.insert(musician_);
    PopupSteps::Play(ChallengeParts::Root, "slideOut");
    PopupSteps::Play(ChallengeParts::Blackout, "fadeOutBlackout");
    if (MainGameScreen* hub = Hub()) {
        hub->GetWidgets().HideMenuSlider();
        hub->ShowEnergyDrinkCounter();
    }
    for (ComponentPath* path : {&HubPaths::CashButton, &HubPaths::DrinkCounter, &HubPaths::InspiradoButton})
        PopupSteps::SetInput(*path, false);
}

void ChallengeScreen::OnBackPressed(ComponentButtonPush*) {
    PopupSteps::SetInput(ChallengeParts::SoloPanel, false);
    PopupSteps::Play(ChallengeParts::SoloPanel, "slideOutCancel");
    if (MainGameScreen* hub = Hub()) hub->GetWidgets().HideMenuSlider();
}

void ChallengeScreen::OnDrinkPressed(ComponentButtonPush*) {
    MainGameScreen* hub = Hub();
    const int32_t drinks = ChallengeParts::Stat("energy_drinks");
    if (drinks < 1) {
        if (hub != nullptr) hub->OpenShopDrinks(this);
        return;
    }
    if (musician_ == nullptr) return;
    if (drinks >= 2) SetEnabledLook(ChallengeParts::DrinkButton, false);
    if (auto* area = ChallengeParts::AnimatedDrink.ResolveAs<ComponentMusicianDragDropArea>()) {
        Gantry::SmartPtr<SpriteNode> drink(new SpriteNode());
        drink->SetAnimationByName("DrinkAnimation");
        area->SetNode(drink.Get());
        drink->RunAction(
            Sequence::Create(DelayTime::Create(kDrinkDoneSeconds), RemoveSelf::Create(), nullptr));
    }
    BandModel::GetInstance()->GiveEnergyDrink(musician_);
    PopupSteps::SetInput(ChallengeParts::Root, false);
    RefreshOkButtonLook();
    ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnDrinkFull), kDrinkFullSeconds, 0);
    ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnDrinkDone), kDrinkDoneSeconds, 0);
}

void ChallengeScreen::OnDrinkFull(intptr_t) {
    if (ComponentEnergyBar* bar = ChallengeParts::EnergyBarOf(RequireComponent(ChallengeParts::EnergyBar)))
        bar->SetValue(7, true);
}

void ChallengeScreen::OnDrinkDone(intptr_t) {
    if (ComponentEnergyBar* bar = ChallengeParts::EnergyBarOf(RequireComponent(ChallengeParts::EnergyBar)))
        bar->ShowCost(GetEnergyCost());
    PopupSteps::SetEnabled(ChallengeParts::PlusTex, ChallengeParts::Stat("energy_drinks") < 1);
    PopupSteps::SetInput(ChallengeParts::Root, true);
}

void ChallengeScreen::OnShinesFinished(Gantry::Component*, const Gantry::AsciiString&, bool&) {
    PopupSteps::Play(ChallengeParts::Shines, "continueShine");
}

void ChallengeScreen::OnAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    const std::string_view finished = name;
    if (finished == "slideOutCancel") {
        PopupSteps::StopAll(ChallengeParts::Root);
        PopupSteps::SetEnabled(ChallengeParts::Root, false);
        if (MainGameScreen* hub = Hub()) hub->ShowEnergyDrinkCounter();
        Close();
    } else if (finished == "slideOut") {
        if (gameScreenLoaded_ || !committing_) return;
        if (Gantry::Component* button = RequireComponent(HubPaths::InspiradoButton)) button->SetLayer(1);
        PopupSteps::SetEnabled(ChallengeParts::SoloPanel, false);
        UnloadPanelScreen();
        StartSoloGame();
    } else if (finished == "finishSoloEarly") {
        PopupSteps::Play(ChallengeParts::CollectButton, "showCollectPoints");
        PopupSteps::Play(ChallengeParts::CollectButton, "shine");
        PopupSteps::PopIn(ChallengeParts::CollectButton);
        if (Gantry::Component* button = RequireComponent(HubPaths::InspiradoButton)) button->SetLayer(0);
    } else if (finished == "finishSolo") {
        if (!gameScreenLoaded_ || !IsOpen()) return;
        if (Gantry::Component* button = RequireComponent(HubPaths::InspiradoButton)) button->SetLayer(0);
        PopupSteps::SetInput(HubPaths::CashButton, true);
        PopupSteps::SetInput(HubPaths::DrinkCounter, true);
        stage_.StopDust(false);
        if (MainGameScreen* hub = Hub())
            if (IScreenEffects* effects = hub->GetSeams().effects)
                for (const char* effect : {"soloFogBack", "soloFront", "soloMiddle"})
                    effects->StopEffect(effect);
        Close();
    } else if (finished == "slideIn") {
        if (gameScreenLoaded_) return;
        const int32_t inspirado = ChallengeParts::Stat("inspirado");
        const int32_t cost = BalanceSettings::GetInstance()->soloInspiradoCost;
        if (inspirado >= cost) {
            if (inspirado >= kPunchFromInspirado) {
                PopupSteps::Play(ChallengeParts::OkButton, "punch");
                Jiggle(ChallengeParts::OkButton);
            }
            Jiggle(ChallengeParts::BackButton);
        } else {
            PopupSteps::SetInput(ChallengeParts::SoloPanel, false);
            if (inspirado < kPunchFromInspirado)
                if (MainGameScreen* hub = Hub()) hub->OpenShopInspirado(this);
        }
        panelSoundsOn_ = true;
    }
}

// The stage under the store: its studio pictures and the musician drop to
// the lowest layer and its effects go off the stage; back on resuming.
void ChallengeScreen::SetStageUnderStore(bool under) {
    const int32_t layer = under ? 0 : 1;
    Gantry::Component* overlays = RequireComponent(ChallengeParts::Overlays);
    for (int32_t k = 0; k < kStageOverlaySprites && overlays != nullptr; ++k)
        if (Gantry::Component* sprite =
                overlays->FindComponent(("ComponentGameLayerSprite" + std::to_string(k)).c_str()))
            sprite->SetLayer(layer);
    Gantry::Component* anchor = RequireComponent(ChallengeParts::MusicianAnchor);
    if (anchor != nullptr) anchor->SetLayer(layer);
    MainGameScreen* hub = Hub();
    if (hub == nullptr || hub->GetSeams().effects == nullptr) return;
    auto at = [anchor](float y) {
        const Gantry::Vector2 p =
            anchor != nullptr ? anchor->LocalToWorld({0.0f, y}) : Gantry::Vector2{0.0f, y};
        return Gantry::Vector3{p.x, p.y, 0.0f};
    };
    IScreenEffects* effects = hub->GetSeams().effects;
    effects->MoveEffect("soloMiddle", at(under ? kSoloMiddleAwayY : kSoloMiddleY));
    effects->MoveEffect("soloFogBack", at(under ? kSoloFogAwayY : kSoloFogY));
    effects->MoveEffect("soloFront", at(under ? kSoloFogAwayY : kSoloFogY));
}

void ChallengeScreen::OnChildOpening(UIController* child) {
    if (child == nullptr || child->GetScreenIdCode() != kScreenShop) return;
    if (rules_.IsActive()) {
        PopupSteps::Play(ChallengeParts::Blackout, "fadeInBlackout");
        PopupSteps::SetInput(ChallengeParts::GameRoot, false);
        if (Gantry::Component* button = RequireComponent(HubPaths::InspiradoButton)) button->SetLayer(0);
        gamePausedByShop_ = true;
        PopupSteps::SetInput(HubPaths::InspiradoButton, false);
        SetStageUnderStore(true);
        return;
    }
    PopupSteps::Play(ChallengeParts::Root, "hide");
    PopupSteps::SetInput(HubPaths::InspiradoButton, false);
}

void ChallengeScreen::OnChildClosing(UIController* child) {
    if (child == nullptr || child->GetScreenIdCode() != kScreenShop) return;
    if (rules_.IsActive()) {
        rules_.SetTapsLeft(ChallengeParts::Stat("inspirado") - rules_.GetTapsUsed());
        PopupSteps::Play(ChallengeParts::Blackout, "fadeOutBlackout");
        ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnShopResume), kShopResumeSeconds,
                               0);
        return;
    }
    PopupSteps::SetEnabled(ChallengeParts::SoloPanel, true);
    PopupSteps::SetEnabled(ChallengeParts::PlusTex, ChallengeParts::Stat("energy_drinks") < 1);
    PopupSteps::SetInput(ChallengeParts::SoloPanel, true);
    RefreshOkButtonLook();
    if (ComponentVEKList* picker = ChallengeParts::ListOf(ChallengeParts::MusicianPicker))
        OnMusicianPicked(picker, picker->GetCurrentIndex());
    PopupSteps::Play(ChallengeParts::Root, "unhide");
    PopupSteps::SetInput(HubPaths::InspiradoButton, true);
    PopupSteps::SetText(ChallengeParts::InspiradoValue, std::to_string(ChallengeParts::Stat("inspirado")),
                        false);
}

void ChallengeScreen::OnShopResume(intptr_t) {
    PopupSteps::SetInput(ChallengeParts::GameRoot, true);
    gamePausedByShop_ = false;
    PopupSteps::SetInput(HubPaths::InspiradoButton, true);
    SetStageUnderStore(false);
}

void ChallengeScreen::OpenShopInspirado() {
    if (MainGameScreen* hub = Hub()) hub->OpenShopInspirado(this);
}

bool ChallengeScreen::Close() {
    if (!IsOpen()) return false;
    lastMusician_ = musician_;
    musician_ = nullptr;
    committing_ = false;
    if (gameScreenLoaded_) {
        PopupSteps::SetInput(HubPaths::InspiradoButton, true);
        UnloadGameScreen();
    } else {
        UnloadPanelScreen();
    }
    rules_.Stop();
    gamePausedByShop_ = false;
    collectPending_ = false;
    UIController::Close();
    UIController::FinishClose();
    return true;
}

void ChallengeScreen::UnloadPanelScreen() {
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kPanelScreen);
    SetBuilt(false);
}

void ChallengeScreen::UnloadGameScreen() {
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kGameScreen);
    SetBuilt(false);
    gameScreenLoaded_ = false;
}

int32_t ChallengeScreen::GetSolosLeft() const {
    if (!soloWindowOpen_) return 0;
    int32_t players = 0;
    for (const MusicianHandle* member : BandModel::GetInstance()->GetBand())
        if (member != nullptr && member->stateCode != kRoleUnset && (member->stateCode & kRoleAllParts) != 0)
            ++players;
    if (players == 0) return 1;
    return players - static_cast<int32_t>(soloedMusicians_.size());
}

void ChallengeScreen::ResetSoloedMusicians() {
    soloedMusicians_.clear();
    soloWindowOpen_ = true;
}

// ---- the solo game ----

void ChallengeScreen::StartSoloGame() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    if (ui.FindLoadedScreen(kGameScreen) == nullptr) ui.DisplayScreen(kGameScreen);
    PopupSteps::SetEnabled(ChallengeParts::Stage, true);
    for (ComponentPath* path : {&ChallengeParts::Stage, &ChallengeParts::Mp3})
        if (Gantry::Component* c = RequireComponent(*path))
            c->OnAnimationFinishedEvent.AddListener(this, &ChallengeScreen::OnAnimationFinished);
    if (auto* button = ChallengeParts::SoloButton.ResolveAs<ComponentButtonPush>())
        button->pushEvent.AddListener(
            ComponentButtonPush::PushListener(this, &ChallengeScreen::OnSoloButtonPressed));
    if (auto* button = ChallengeParts::CollectButton.ResolveAs<ComponentButtonPush>())
        button->pushEvent.AddListener(
            ComponentButtonPush::PushListener(this, &ChallengeScreen::OnCollectPressed));
    if (Gantry::Component* shines = ChallengeParts::Shines.Resolve())
        shines->OnAnimationFinishedEvent.AddListener(this, &ChallengeScreen::OnShinesFinished);
    if (Gantry::Component* root = RequireComponent(ChallengeParts::GameRoot))
        root->OnAnimationFinishedEvent.AddListener(this, &ChallengeScreen::OnAnimationFinished);
    if (Gantry::Component* collect = RequireComponent(ChallengeParts::CollectButton))
        collect->SetProperty<Gantry::Vector3>("scale", Gantry::Vector3{0.0f, 0.0f, 0.0f});
    stage_.Prepare();
    stage_.ShowRoom(Studio(), musician_);

    BandModel* model = BandModel::GetInstance();
    model->StartSolo(musician_, soloLevel_);
    model->SetPhase(kPhaseSolo);
    SetBuilt(true);
    gameScreenLoaded_ = true;
    // The hub passes the notice on to OnMusicianDidStartSolo before this returns.
    EventBus::GetInstance()->Post("MusicianDidStartSolo", reinterpret_cast<intptr_t>(musician_));
}

void ChallengeScreen::OnMusicianDidStartSolo() {
    if (!gameScreenLoaded_ || rules_.IsActive()) return;
    rules_.Reset(SoloRules::PointRate(AttributeOf(musician_, soloIndex_), soloLevel_),
                 ChallengeParts::Stat("inspirado"));
    PopupSteps::SetEnabled(ChallengeParts::GameRoot, true);
    if (MainGameScreen* hub = Hub()) {
        (void)hub;
        if (Gantry::Component* buckets = RequireComponent(HubPaths::Buckets))
            buckets->PlayAnimation("startSolo", true);
    }
    for (ComponentPath* bar : {&ChallengeParts::Bar, &ChallengeParts::BarOverlay})
        if (Gantry::Component* c = RequireComponent(*bar)) c->SetProperty<float>("width", kBarFullWidth);
    collectPending_ = false;
    collected_ = false;
    stage_.ResetEqualizer();
    stage_.SetupHud(soloIndex_);
}

void ChallengeScreen::StartSolo() {
    if (!gameScreenLoaded_ || rules_.IsActive()) return;
    rules_.Start();
    stage_.ResetSparkles();
    PopupSteps::SetInput(HubPaths::InspiradoButton, true);
    PopupSteps::Play(ChallengeParts::GameRoot, "startSolo");
    MainGameScreen* hub = Hub();
    if (hub == nullptr || hub->GetSeams().effects == nullptr) return;
    IScreenEffects* effects = hub->GetSeams().effects;
    Gantry::Component* anchor = RequireComponent(ChallengeParts::MusicianAnchor);
    auto at = [anchor](float x, float y) {
        const Gantry::Vector2 p = anchor != nullptr ? anchor->LocalToWorld({x, y}) : Gantry::Vector2{x, y};
        return Gantry::Vector3{p.x, p.y, 0.0f};
    };
    effects->StartEffect("soloMiddle", "soloMiddle", 2, at(0.0f, kSoloMiddleY), kEffectAgainstX);
    effects->StartEffect("soloFogBack", "soloFogBack", 2, at(0.0f, kSoloFogY), kEffectAgainstX);
    effects->StartEffect("soloFront", "soloFront", 3, at(0.0f, kSoloFogY), kEffectAgainstX);
    for (const char* effect : {"soloFogBack", "soloFront", "soloMiddle"}) effects->SetEffectOption(effect, 1);
}

void ChallengeScreen::Update(float dt) {
    UIController::Update(dt);
    if (!gameScreenLoaded_) return;
    BandModel* model = BandModel::GetInstance();
    // The hint popup holds the whole game, the equalizer included.
    if ((model->GetPauseReasons() & kPauseHint) != 0) return;
    stage_.UpdateEqualizer(dt, rules_);
    SoloFrame frame;
    frame.dt = dt;
    frame.shopOpen = gamePausedByShop_;
    frame.fastMode = model->IsFastMode();
    frame.inspirado = ChallengeParts::Stat("inspirado");
    const bool running = rules_.IsActive() && !gamePausedByShop_;
    if (running) stage_.UpdateSparkles(dt);
    rules_.Step(frame, *this);
    // The bars follow the clock only on frames the game ran; the panel's
    // full bars stand until the solo starts.
    if (!running) return;
    if (Gantry::Component* c = RequireComponent(ChallengeParts::Bar))
        c->SetProperty<float>("width", rules_.GetBarWidth());
    if (Gantry::Component* c = RequireComponent(ChallengeParts::BarOverlay))
        c->SetProperty<float>("width", rules_.GetBarWidth());
}

void ChallengeScreen::OnSoloButtonPressed(ComponentButtonPush*) {
    switch (rules_.Tap()) {
        case SoloTap::Ignored:
            return;
        case SoloTap::Taken:
            if (MainGameScreen* hub = Hub()) hub->GetCounters().ShowInspiradoValue(rules_.GetTapsLeft());
            PlaySound(kSoundTap);
            return;
        case SoloTap::Refused:
            PlaySound(kSoundNotAvailable);
            return;
    }
}

void ChallengeScreen::OnIdleNudge() {
    Jiggle(ChallengeParts::SoloButton);
    PopupSteps::Play(ChallengeParts::Flames, "startSolo");
}

void ChallengeScreen::OnSpawnPoint(SoloPointKind kind) {
    if (ISoloStudio* studio = Studio())
        studio->LaunchAttributeIcon(musician_, soloIndex_, kind == SoloPointKind::Bonus);
    ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnPointLanded),
                           SoloRules::kPointFlightSeconds, static_cast<intptr_t>(kind));
}

void ChallengeScreen::OnBonusBurst(int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnBurstPoint),
                               static_cast<float>(i) * SoloRules::kBurstSpacing, 0);
}

void ChallengeScreen::OnBurstPoint(intptr_t) {
    OnSpawnPoint(SoloPointKind::Bonus);
}

void ChallengeScreen::OnPointLanded(intptr_t kindValue) {
    if (!IsBuilt() || !gameScreenLoaded_) return;
    const auto kind = static_cast<SoloPointKind>(kindValue);
    const int32_t count = rules_.LandPoint(kind);
    ComponentPath& area =
        kind == SoloPointKind::Standard ? ChallengeParts::StandardArea : ChallengeParts::BonusArea;
    ChallengeParts::ShowAreaValue(area, "+" + std::to_string(count));
    if (rules_.IsActive()) {
        PopupSteps::Play(area, "pop");
        if (count == 1) PopupSteps::Play(area, "popFirst");
    }
    PopupSteps::Play(area, "shakeScreen");
    PlaySound(kSoundPointEarned + SceneRand() % 4);
    if (collectPending_ && rules_.GetPointsInFlight() == 0) {
        collectPending_ = false;
        TallyPoints();
    }
}

void ChallengeScreen::OnDoubleTime(bool doubled) {
    Gantry::Component* overlay = RequireComponent(ChallengeParts::BarOverlay);
    if (overlay == nullptr) return;
    if (!doubled) {
        overlay->PlayAnimation("noPulse", false);
        return;
    }
    if (!overlay->IsAnimationPlaying("pulse", false)) overlay->PlayAnimation("pulse", false);
    Gantry::Component* flames = RequireComponent(ChallengeParts::Flames);
    if (flames == nullptr || flames->IsAnimationPlaying("off", true)) return;
    auto* font = dynamic_cast<Gantry::ComponentVisual*>(flames->FindComponent(".FlamesLeft.FlamesLeftFont"));
    if (font != nullptr && font->GetColour().a >= 254) flames->PlayAnimation("off", true);
}

void ChallengeScreen::OnTimeUp() {
    OnSoloFinished();
    stage_.StartEqualizerFall();
    PopupSteps::SetInput(ChallengeParts::SoloButton, false);
}

void ChallengeScreen::OnLaunchFlight(int32_t slot, int32_t order) {
    stage_.LaunchFlight(slot, order);
}

void ChallengeScreen::OnFireStart() {
    if (ISoloStudio* studio = Studio()) studio->StartMusicianOnFire(musician_, soloIndex_);
    PopupSteps::Play(ChallengeParts::Flames, "on");
}

void ChallengeScreen::OnFireEnd() {
    if (ISoloStudio* studio = Studio()) studio->EndMusicianOnFire(musician_);
    PopupSteps::Play(ChallengeParts::Flames, "off");
}

void ChallengeScreen::OnFlamesOn() {
    PopupSteps::Play(ChallengeParts::Flames, "on");
}

void ChallengeScreen::OnSoloFinished() {
    BandModel* model = BandModel::GetInstance();
    if (model->GetPhase() != kPhaseSolo) return;
    rules_.Stop();
    PopupSteps::Play(ChallengeParts::Mp3, "finishSoloEarly");
    PopupSteps::SetInput(HubPaths::InspiradoButton, false);
    PopupSteps::StopAll(ChallengeParts::MusicianAnchor);
    PopupSteps::Play(ChallengeParts::MusicianAnchor, "popFinish");
    model->SetPhase(kPhaseAdvance);
    PlaySound(kSoundComplete);
}

// ---- collection ----

void ChallengeScreen::OnCollectPressed(ComponentButtonPush*) {
    BandModel* model = BandModel::GetInstance();
    if (model->GetPhase() != kPhaseSoloDone || collected_) return;
    collected_ = true;
    PopupSteps::Play(ChallengeParts::CollectButton, "hideCollectPoints");
    if (rules_.IsOnFire()) {
        if (ISoloStudio* studio = Studio()) studio->EndMusicianOnFire(musician_);
        rules_.PutOutFire();
        PopupSteps::Play(ChallengeParts::Flames, "off");
    }
    model->AddSoloInspirado(-rules_.GetTapsUsed());
    if (rules_.GetPointsInFlight() != 0) {
        collectPending_ = true;
    } else {
        TallyPoints();
    }
}

void ChallengeScreen::TallyPoints() {
    collection_.Tally();
    PlaySound(kSoundCollect);
}

void ChallengeScreen::EndSoloCleanup() {
    musician_ = nullptr;
    lastMusician_ = nullptr;
    if (!ChallengeParts::Stage.Exists()) return;
    if (ISoloStudio* studio = Studio()) studio->RestoreView();
    MainGameScreen* hub = Hub();
    if (hub != nullptr && hub->GetSeams().effects != nullptr)
        for (const char* effect : {"soloFogBack", "soloFront", "soloMiddle"})
            hub->GetSeams().effects->StopEffect(effect);
    stage_.ClearOverlays();
}

}  // namespace Tunemoor
