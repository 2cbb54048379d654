/*
 * Runs the training screen, from choosing a musician and a training to showing the result.
 * OpenForMusician() builds the pickers and selections, and OnOpened() starts the slide in, calling
 * OpenForMusician() itself when no musician was set. A training goes from OnTrainPressed() to the
 * model and back through OnTrainReply(); state_ then moves from Idle through Stars and Bars to
 * Done, or from Stars straight to Done when nothing was gained. Frame updates, scheduled calls and
 * the names of finished animations drive these steps. Close() drops the selection and queues the
 * screen file's removal, so pointers to its components must not outlive it.
 */
#include "Source/Game/Screens/Band/TrainingScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/DownscaledTextureCache.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Band/BandManager.h"
#include "Source/Game/Screens/Band/TrainingScreenParts.h"
#include "Source/Game/Screens/Band/TrainingScreenPaths.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/ContextualMenu.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentCappedSprite.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/ScreenRegistry.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

using namespace TrainingPaths;
using namespace TrainingScreenParts;

namespace {

constexpr const char* kServerError = "serverError";
// Bits of the "tutorial2" statistic; while a bit is clear, the matching hint has not been marked
// as given.
constexpr int32_t kFirstTrainingIntroBit = 0x1;
constexpr int32_t kFirstTrainingGoodBit = 0x2;

// Timings of the presentation, in seconds.
constexpr float kStarPhaseDelay = 0.6f;
// Counted from the start of the star phase, not from the reply, because only UpdateStars() runs it
// down.
constexpr float kNoStarSeconds = 3.0f;
constexpr float kBarsWait = 1.5f;
constexpr float kBarTimerAfterDone = 1.0f;
// Both drink delays start at the press, so the bar fills 0.8 s before the panel takes input again.
constexpr float kDrinkFillSeconds = 1.0f;
constexpr float kDrinkDoneSeconds = 1.8f;
// Replaces the one second UpdateTrainButton() sets, so the complaint does not follow straight on
// the result.
constexpr float kLowEnergyBarkAfterTraining = 6.0f;

const Gantry::Colour kDimmed{255, 255, 255, 80};

// Bark keys by attribute, checked melody, lyrics, rhythm, creativity, polish.
struct LevelBark {
    // An index into the attribute arrays: 0 lyrics, 1 creativity, 2 melody, 3 rhythm, 4 polish.
    int32_t attribute;
    const char* key;
    const char* word;
};
// The order is a priority, since FinishTraining() stops at the first row whose level rose: if
// melody and lyrics both rise, melody gets the bark.
constexpr LevelBark kLevelBarks[] = {{2, "barkMelodyUp", "MELODY"},
                                     {0, "barkLyricsUp", "LYRICS"},
                                     {3, "barkRhythmUp", "RHYTHM"},
                                     {1, "barkCreativityUp", "CREATIVITY"},
                                     {4, "barkPolishUp", "POLISH"}};

constexpr const char* kDrinkAnimation = "DrinkAnimation";
constexpr const char* kPropsSheet = "props/trainingprops.plist";
constexpr const char* kPropsAnimations = "props/trainingprops.xml";
// Compared with the training's name, so renaming that training in the data would lose its overlay
// animation.
constexpr const char* kAlienTraining = "Alien Experiments";

}  // namespace

// ---- life ----

TrainingScreen::TrainingScreen() : UIController(kScreenTraining) {
    // The registration lasts as long as the object, not just one opening, so OnGameEvent() has to
    // check for itself whether the screen is open.
    EventBus::GetInstance()->AddListener(this, kServerError);
}

TrainingScreen::~TrainingScreen() {
    // Without this the bus would keep a pointer to a destroyed listener.
    EventBus::GetInstance()->RemoveListener(this);
}

std::unique_ptr<UIController> TrainingScreen::Create() {
    return std::make_unique<TrainingScreen>();
}

MainGameScreen* TrainingScreen::Hub() const {
    return PopupSteps::HubOf(*this);
}

int32_t TrainingScreen::HubCash() const {
    // The hub's displayed figure comes first, so what the player can afford agrees with the cash
    // on show; the model's statistic stands in when there is no hub.
    if (MainGameScreen* hub = Hub()) return hub->GetCounters().Get(kCounterCash).shown;
    return BandModel::GetInstance()->GetStat("cash");
}

float TrainingScreen::MusicianEnergy() const {
    const MusicianRecord* r = musician_ != nullptr ? musician_->GetRecord() : nullptr;
    // Zero for a missing musician or record, which makes any training with an energy cost count as
    // too expensive.
    return r != nullptr ? r->energy : 0.0f;
}

IScreenAudio* TrainingScreen::Audio() const {
    MainGameScreen* hub = Hub();
    return hub != nullptr ? hub->GetSeams().audio : nullptr;
}

void TrainingScreen::PlaySound(const char* name) {
    const int32_t id = SoundId(name);
    // A negative id or a missing hub or audio makes the call do nothing, so callers need no checks
    // of their own.
    if (IScreenAudio* audio = Audio(); audio != nullptr && id >= 0) audio->PlaySound(id, -1);
}

ComponentVEKList* TrainingScreen::TrainingPicker() const {
    return choices_.TrainingPicker();
}

ComponentVEKList* TrainingScreen::MusicianPicker() const {
    return choices_.MusicianPicker();
}

Gantry::Component* TrainingScreen::CurrentTrainingEntry() const {
    // Looked up by selectedIndex_, not by where the picker currently stands, so the index has to
    // be kept in step with the picker.
    return choices_.CurrentEntry(selectedIndex_);
}

// ---- opening ----

int32_t TrainingScreen::OpenForMusician(MusicianHandle* musician) {
    // An open screen keeps its pickers and selection untouched.
    if (musician_ != nullptr) return 0;
    // While this is false the selection methods called below play no scroll sound and show no
    // pluses; the end of the slide in sets it.
    slideInFinished_ = false;
    // Has to come before the pickers are filled: it loads the file they live in and resets
    // selectedIndex_ to 0.
    Setup();
    barkMusician_ = nullptr;
    musician_ = musician;
    // Remembers who the screen was opened for. musician_ follows the picker, while this one stays
    // put for the cancel bark in OnBackPressed().
    openedFor_ = musician;
    choices_.PopulateTrainingPicker(TrainingScreenChoices::TapListener(this, &TrainingScreen::OnEntryTapped));
    const int32_t index = choices_.TakeDefaultTrainingIndex(HubCash());
    // A negative index means there is no default to use, and the selection stays at 0 from
    // Setup().
    if (index >= 0) selectedIndex_ = index;
    if (ComponentVEKList* picker = TrainingPicker()) picker->ScrollToItem(selectedIndex_, false, true);
    // Called by hand because the pickers' change events are not bound until OnOpened().
    OnTrainingSelected(selectedIndex_);

    choices_.PopulateMusicianPicker();
    ComponentVEKList* picker = MusicianPicker();
    if (picker == nullptr || picker->GetItemCount() == 0) {
        // Nobody can train. The pointers are cleared so that the guard at the top does not refuse
        // the next attempt.
        musician_ = nullptr;
        openedFor_ = nullptr;
        return 0;
    }
    picker->LayoutItems();
    // The first musician is chosen when none was asked for or the one asked for has no entry;
    // std::max turns a negative index into 0.
    int32_t wanted = 0;
    if (Gantry::Component* entry = musician != nullptr ? choices_.FindMusicianEntry(musician->name) : nullptr)
        wanted = std::max(0, picker->GetIndexOf(entry));
    picker->ScrollToItem(wanted, false, true);
    // From here musician_ is the picker's choice, even if the caller passed null.
    OnMusicianSelected(wanted);
    // OnOpened(), SlideOut() and OnChildOpening() branch on this to pick the animations and decide
    // whether a band manager is involved.
    openedFromHub_ = true;
    return 1;
}

void TrainingScreen::Setup() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    // A closing earlier this frame queued the file's unload: run it now, so
    // the entries are built on the fresh file and not removed with the old.
    if (ui.GetScreens().IsRemovalQueued(kScreen)) ui.ProcessScreenRemovals();
    if (ui.FindLoadedScreen(kScreen) == nullptr) ui.DisplayScreen(kScreen);
    SetEnabled(RequireComponent(MusicianOptionPrototype), false);
    SetEnabled(RequireComponent(TrainingOptionPrototype), false);

    // Both may still point into the previous build of the screen, so they are dropped before the
    // entries are made anew.
    infoIcon_ = nullptr;
    selected_ = nullptr;
    choices_.Build();
    BindHandlers();

    bars_.Reset();
    // ShowBubble() passes finished sentences with names already filled in, which must not be
    // looked up as text keys.
    if (Gantry::Component* bubble = RequireComponent(SpeechBubbleText))
        bubble->SetProperty<bool>("localiseText", false);
    RefreshUnlockedTrainings();
    props_.Reset();
}

void TrainingScreen::BindHandlers() {
    auto bindPush = [this](ComponentPath& path, void (TrainingScreen::*method)(ComponentButtonPush*)) {
        if (auto* button = As<ComponentButtonPush>(RequireComponent(path))) {
            const ComponentButtonPush::PushListener listener(this, method);
            // Setup() can run again on a file that is still loaded. Taking the listener off first
            // keeps one push from calling the method twice.
            button->pushEvent.RemoveListener(listener);
            button->pushEvent.AddListener(listener);
        }
    };
    bindPush(TrainButton, &TrainingScreen::OnTrainButton);
    bindPush(BackButton, &TrainingScreen::OnBackButton);
    bindPush(TrainAgainButton, &TrainingScreen::OnTrainAgainButton);
    bindPush(DrinkButton, &TrainingScreen::OnDrinkButton);
    bindPush(InfoFilter, &TrainingScreen::OnInfoFilterButton);
    // One handler serves all these components and tells the steps apart by animation name alone,
    // so a name must not mean different things on two of them.
    for (ComponentPath* path : {&Root, &Panel, &TrainAgainButton, &SpeechBubble, &BarsArea}) {
        if (Gantry::Component* c = RequireComponent(*path)) {
            c->OnAnimationFinishedEvent.RemoveListener(this, &TrainingScreen::OnAnimationFinished);
            c->OnAnimationFinishedEvent.AddListener(this, &TrainingScreen::OnAnimationFinished);
        }
    }
    for (int a = 0; a < kAttributeCount; ++a) {
        // Level_0 is left out: it shows the level already reached, and its "levelUp" is only ever
        // set to the end here.
        for (const char* level : {"Level_1", "Level_2"}) {
            Gantry::Component* c = Child(IndexedChild(AttributeLabels, "Att_", a), level);
            if (c == nullptr) continue;
            c->OnAnimationFinishedEvent.RemoveListener(this, &TrainingScreen::OnAnimationFinished);
            c->OnAnimationFinishedEvent.AddListener(this, &TrainingScreen::OnAnimationFinished);
        }
    }
    if (Gantry::Component* c = RequireComponent(SpeechBubbleClickable)) {
        c->OnTouchDownEvent.RemoveListener(this, &TrainingScreen::OnSpeechBubbleTouched);
        c->OnTouchDownEvent.AddListener(this, &TrainingScreen::OnSpeechBubbleTouched);
    }
    if (Gantry::Component* c = RequireComponent(Shines)) {
        // The shines have a handler of their own because any animation ending on them simply
        // starts the next round.
        c->OnAnimationFinishedEvent.RemoveListener(this, &TrainingScreen::OnShinesFinished);
        c->OnAnimationFinishedEvent.AddListener(this, &TrainingScreen::OnShinesFinished);
    }
}

void TrainingScreen::ResetForHub() {
    barkMusician_ = nullptr;
    // An open screen still works with its musician, so the pointers are dropped only when it is
    // closed.
    if (!IsOpen()) musician_ = openedFor_ = nullptr;
    RefreshUnlockedTrainings();
}

void TrainingScreen::RefreshUnlockedTrainings() {
    lastIndex_ = -1;
    selectedIndex_ = 0;
    choices_.RefreshUnlocked();
}

int TrainingScreen::OnOpened() {
    // The hub's own button pushes the screen without choosing a musician:
    // it opens on the first member that can train, or leaves again.
    if (musician_ == nullptr && OpenForMusician(nullptr) != 1) {
        AdvanceOpeningGeneration();
        // The closing is scheduled with no delay instead of called here, so that OnOpened()
        // returns before Close() takes the screen apart.
        ScheduleControllerCall(this, ControllerCall(this, &TrainingScreen::OnNothingToTrain), 0.0f, 0);
        return 0;
    }
    AdvanceOpeningGeneration();
    // The props' frames and animations; the sheet is read once per run.
    Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(kPropsSheet, nullptr, "");
    AnimationManager::GetInstance().LoadFile(kPropsAnimations, "");
    Gantry::Component* root = RequireComponent(Root);
    if (root != nullptr) {
        root->SetEnabled(true);
        root->StopAllAnimations(true);
    }
    PopupSteps::SetEnabled(Panel, true);
    PopupSteps::SetEnabled(DuringTrainingArea, true);
    PopupSteps::SetEnabled(TrainAgainButton, false);
    // The replica of the chosen training stays hidden until the "startTraining" animation ends.
    PopupSteps::SetEnabled(ReplicaArea, false);

    if (auto* cash = As<ComponentRollingText>(RequireComponent(CashValue))) {
        const int32_t value = HubCash();
        cash->SetContentString(FormatNumberLocalized(value).CStr());
        // The figure stands at the cash from the start: it rolls only when
        // a training spends some.
        cash->shownValue = cash->startValue = value;
        cash->SetTargetValue(value, false);
        cash->SetRollDownSound(SoundId("coin_tally_down_lp"));
    }
    state_ = TrainingState::Idle;
    trainingInProgress_ = false;
    bars_.StopFilling();

    if (ComponentVEKList* picker = TrainingPicker()) {
        // Bound only now, after OpenForMusician() has placed both pickers. Removing first keeps a
        // repeated opening from binding twice, and Close() takes the listeners off again.
        picker->CurrentItemChanged.RemoveListener(this, &TrainingScreen::OnTrainingPickerChanged);
        picker->CurrentItemChanged.AddListener(this, &TrainingScreen::OnTrainingPickerChanged);
    }
    if (ComponentVEKList* picker = MusicianPicker()) {
        picker->CurrentItemChanged.RemoveListener(this, &TrainingScreen::OnMusicianPickerChanged);
        picker->CurrentItemChanged.AddListener(this, &TrainingScreen::OnMusicianPickerChanged);
    }

    BandModel* model = BandModel::GetInstance();
    // The intro is posted only while its bit is clear, and setting the bit keeps later openings
    // from posting it again.
    if ((model->GetStat("tutorial2") & kFirstTrainingIntroBit) == 0) {
        EventBus::GetInstance()->Post("firstTrainingIntro", reinterpret_cast<intptr_t>(this));
        model->SetStat("tutorial2", kFirstTrainingIntroBit);
    }
    // Holds the musicians trained since the screen opened. The achievement for training the whole
    // band and the cancel bark both depend on it starting empty.
    trainedThisOpening_.clear();
    if (model->GetStat("energy_drinks") < 1) {
        // With no drinks left the button stays lit, since pressing it then opens the shop.
        SetComponentEnabledLook(RequireVisual(DrinkButton), true);
        PopupSteps::SetEnabled(DrinkPlus, true);
    } else {
        PopupSteps::SetEnabled(DrinkPlus, false);
    }
    // Off during the slide; the end of "slideIn" or "slideIn2" turns the area on.
    PopupSteps::SetEnabled(PlusesArea, false);
    // The screen is about to need the musician's training look: one texture
    // still being reduced is finished now rather than during the training.
    DownscaledTextureCache::Instance().ProcessPending();
    shown_ = true;
    infoIcon_ = nullptr;
    // Starts the loop that OnShinesFinished() keeps going.
    PopupSteps::Play(Shines, "continueShine");
    if (openedFromHub_) {
        PopupSteps::Play(Root, "slideIn");
        if (MainGameScreen* hub = Hub()) hub->GetWidgets().ShowMenuSlider(false);
    } else {
        PopupSteps::Play(Root, "slideIn2");
    }
    HidePluses();
    return 0;
}

// ---- selection ----

void TrainingScreen::OnTrainingSelected(int32_t index) {
    // The choice is frozen while a training runs, because the reply and the stars still work with
    // selected_.
    if (trainingInProgress_) return;
    Gantry::Component* entry = CurrentTrainingEntry();
    selected_ = choices_.FindTraining(Comment(entry));
    // This is still the icon of the entry chosen before; it is switched off before the pointer
    // moves to the new entry.
    SetEnabled(infoIcon_, false);
    infoIcon_ = Child(entry, "InfoTex");
    // The icon's comment names a statistic, and zero there means the training is locked.
    // UpdateTrainButton() reads the lock back from whether this icon is on.
    if (infoIcon_ != nullptr)
        infoIcon_->SetEnabled(BandModel::GetInstance()->GetStat(Comment(infoIcon_)) == 0);
    // The replica carries the name and cost of the chosen training, as it stands in for the entry
    // while the pickers are off.
    SetText(RequireComponent(ReplicaName), Comment(entry));
    if (entry != nullptr) {
        auto* cost = Child(entry, "Cost");
        auto* text = cost != nullptr ? cost->FindProperty<Gantry::AsciiString>("text") : nullptr;
        // An entry without a cost text clears the replica's cost, so that of the previous training
        // cannot linger.
        SetText(RequireComponent(ReplicaCost), text != nullptr ? text->GetValue().CStr() : "");
    }
    selectedIndex_ = index;
    // The labels' look and the bars follow the training alone: the hub's
    // button opens the screen before its musician is chosen, and the bars
    // must stand laid out for the training all the same. The max marks are
    // the musician's (set again when one is chosen).
    if (selected_ != nullptr) {
        int32_t values[kAttributeCount] = {};
        // Without a musician the values stay zero, and the max marks are left untouched below.
        if (musician_ != nullptr) musician_->GetAttributes(values);
        int raised = 0;
        for (int a = 0; a < kAttributeCount; ++a) {
            Gantry::Component* label = IndexedChild(AttributeLabels, "Att_", a);
            if (musician_ != nullptr) SetEnabled(Child(label, "MaxTex"), values[a] == kMaxAttributeValue);
            // Bit a stands for attribute a: a mask of 5 lights lyrics and melody and dims the
            // other three.
            const bool up = (selected_->attributeMask & (1u << a)) != 0;
            SetColour(label, up ? kWhite : kDimmed);
            raised += up ? 1 : 0;
        }
        // The bars are laid out for the number of attributes raised, two in the example of mask 5.
        bars_.LayOut(raised);
    }
    UpdateSelectedTraining();
    UpdateTrainButton();
    UpdateEnergyBars();
    ShowCashShortfall();
    if (slideInFinished_) {
        PlaySound("genre_lyrics_scroll");
        ShowPluses();
    }
}

void TrainingScreen::OnMusicianSelected(int32_t index) {
    ComponentVEKList* picker = MusicianPicker();
    // An index outside the picker leaves the present musician in place.
    if (trainingInProgress_ || picker == nullptr || index < 0 || index >= picker->GetItemCount()) return;
    // The entry's comment holds the musician's name, which is the key for finding the handle.
    MusicianHandle* chosen = choices_.FindMusician(Comment(picker->GetItem(index)));
    if (chosen == nullptr) return;
    musician_ = chosen;
    // Also copies the new musician's values to shownValues_, the baseline the next reply is
    // measured against.
    ShowAttributeLevels();
    UpdateEnergyBars();
    SetText(RequireComponent(MusoName), BarkTexts::Translate(musician_->name));
    auto* header = EnergyBarOf(RequireComponent(HeaderEnergyBar));
    ShowEnergy(header, MusicianEnergy(), true);
    // The cost can be marked only once a training is selected, which is why OpenForMusician()
    // selects the training first.
    if (header != nullptr && selected_ != nullptr) header->ShowCost(selected_->energyCost);
    if (Gantry::SmartPtr<Gantry::SpriteFrame> frame =
            MusicianAppearance::Instance().GetMusicianTextureFrame(musician_))
        if (auto* image = dynamic_cast<Gantry::ComponentTexture*>(RequireComponent(MusoTex)))
            image->SetSpriteFrame(frame.Get());
    if (BandModel::GetInstance()->GetStat("energy_drinks") > 0) {
        // With drinks in stock the button goes dim for a full musician; without stock it leads to
        // the shop and stays lit.
        SetComponentEnabledLook(RequireVisual(DrinkButton), MusicianEnergy() < kFullEnergy);
    } else {
        SetComponentEnabledLook(RequireVisual(DrinkButton), true);
        SetComponentEnabledLook(RequireVisual(DrinkPlus), true);
    }
    UpdateSelectedTraining();
    UpdateTrainButton();
    if (slideInFinished_) {
        PlaySound("genre_lyrics_scroll");
        ShowPluses();
    }
}

void TrainingScreen::UpdateSelectedTraining() {
    selected_ = choices_.FindTraining(Comment(CurrentTrainingEntry()));
}

void TrainingScreen::UpdateTrainButton() {
    // Depends on the icon OnTrainingSelected() has just set; with no icon the training counts as
    // unlocked.
    const bool locked = infoIcon_ != nullptr && infoIcon_->IsEnabled();
    // Energy equal to the cost is enough: at a cost of 3, 3.0 passes and 2.5 falls short.
    const bool energyShort =
        selected_ != nullptr && MusicianEnergy() < static_cast<float>(selected_->energyCost);
    const bool affordable = selected_ != nullptr && HubCash() >= selected_->cost && !locked && !energyShort;
    // Changes the look only. CanTrain() makes the decision when the button is pressed.
    if (auto* sprite = As<ComponentCappedSprite>(RequireComponent(TrainButtonSprite)))
        PopupSteps::ShowSpriteFrame(sprite, affordable ? "btn_blue_off.png" : "btn_grey.png");
    auto* header = EnergyBarOf(RequireComponent(HeaderEnergyBar));
    // The pulse is stopped on each call and started again below only if energy is still short.
    if (header != nullptr) header->StopEmptyPulse();
    if (energyShort) {
        if (Gantry::Component* drink = RequireComponent(DrinkButton)) Jiggle(drink);
        if (header != nullptr) header->StartEmptyPulse();
        // The bark is armed only on the change from enough energy to too little, so refreshing the
        // button does not restart its delay. Update() shows it after a second if the same musician
        // and training are still chosen.
        if (!energyWasShort_) {
            barkElapsed_ = 0.0f;
            barkThreshold_ = 1.0f;
            barkMusician_ = musician_;
            barkTraining_ = selected_;
        }
    } else if (energyWasShort_) {
        // There is enough energy again, so a bubble still on show is sent away.
        Gantry::Component* bubble = RequireComponent(SpeechBubble);
        if (bubble != nullptr && bubble->IsEnabled()) {
            bubble->StopAllAnimations(true);
            bubble->PlayAnimation("shrink", false);
        }
    }
    energyWasShort_ = energyShort;
}

void TrainingScreen::UpdateEnergyBars() {
    auto* header = EnergyBarOf(RequireComponent(HeaderEnergyBar));
    // Without a training the cost is zero.
    const int32_t cost = selected_ != nullptr ? selected_->energyCost : 0;
    if (header != nullptr) header->ShowCost(cost);
    choices_.UpdateEnergyBars(musician_, cost);
}

void TrainingScreen::ShowPluses() {
    if (!slideInFinished_) return;
    // Clearing all rows first matters because the loop below skips maxed attributes, which would
    // otherwise keep the pluses of the previous choice.
    HidePluses();
    if (selected_ == nullptr || musician_ == nullptr) return;
    int32_t values[kAttributeCount] = {};
    musician_->GetAttributes(values);
    for (int a = 0; a < kAttributeCount; ++a) {
        if (values[a] >= kMaxAttributeValue) continue;
        Gantry::Component* row = IndexedChild(PlusesArea, "pluses_", a);
        const int32_t gain = GainOf(*selected_, a);
        // A gain of 2 lights plus_0 and plus_1; three pluses are the most a row can show.
        for (int k = 0; k < 3; ++k) SetEnabled(Child(row, ("plus_" + std::to_string(k)).c_str()), gain > k);
    }
    PopupSteps::StopAll(PlusesArea);
    PopupSteps::Play(PlusesArea, "pop");
}

void TrainingScreen::HidePluses() {
    for (int a = 0; a < kAttributeCount; ++a) {
        Gantry::Component* row = IndexedChild(PlusesArea, "pluses_", a);
        for (int k = 0; k < 3; ++k) SetEnabled(Child(row, ("plus_" + std::to_string(k)).c_str()), false);
    }
}

void TrainingScreen::ShowCashShortfall() {
    // Cleared before it is shown again, so the mark does not stay behind on an entry the player
    // has left.
    choices_.ClearCashShortfall();
    choices_.ShowCashShortfall(CurrentTrainingEntry(), selected_, HubCash());
}

void TrainingScreen::OnEntryTapped(ComponentVEKListItem* entry, const Gantry::Vector2&, bool&) {
    OnLockedTrainingTapped(entry);
}

void TrainingScreen::OnLockedTrainingTapped(Gantry::Component* entry) {
    ComponentVEKList* picker = TrainingPicker();
    // Only the entry at the picker's current place opens the hint; a tap on a neighbour does
    // nothing here.
    if (picker == nullptr || entry == nullptr || picker->GetCurrentItem() != entry) return;
    UpdateSelectedTraining();
    // The hint's text key is the entry's name with a suffix, such as "Alien Experiments_unlocked".
    PopupSteps::SetText(UnlockHintText, Comment(entry) + "_unlocked", true);
    PopupSteps::StopAll(InfoPopup);
    PopupSteps::SetEnabled(InfoPopup, true);
    PopupSteps::Play(Root, "slideInInfo");
    PopupSteps::PopIn(InfoLocator);
}

void TrainingScreen::OnInfoFilterButton(ComponentButtonPush*) {
    PopupSteps::Play(Root, "slideOutInfo");
    PlaySound("ui_whoosh_out");
}

// ---- training ----

bool TrainingScreen::CanTrain() {
    if (selected_ == nullptr || musician_ == nullptr) return false;
    return choices_.CanTrain(CurrentTrainingEntry(), selected_, MusicianEnergy(), HubCash());
}

void TrainingScreen::SetControlsInput(bool on) {
    // Covers the controls that could change the choice or leave during a training. AGAIN! is
    // switched off with them, and ShowConfirmButton() gives it input again.
    for (ComponentPath* path : {&TrainingPaths::TrainingPicker, &TrainingPaths::MusicianPicker, &TrainButton,
                                &TrainAgainButton, &BackButton})
        PopupSteps::SetInput(*path, on);
    SetComponentEnabledLook(RequireVisual(BackButton), on);
}

void TrainingScreen::OnTrainPressed() {
    if (!IsOpen() || trainingInProgress_) return;
    ComponentVEKList* trainings = TrainingPicker();
    ComponentVEKList* musicians = MusicianPicker();
    // While a picker is still rolling, the entry on show may not be the one that ends up selected,
    // so the press is ignored.
    if ((trainings != nullptr && trainings->IsMoving()) || (musicians != nullptr && musicians->IsMoving()))
        return;
    // Refreshes selected_ from the entry just before the cost is tested and the id is sent.
    UpdateSelectedTraining();
    if (!CanTrain()) return;
    // Both flags have to stand before Train() is called, because OnTrainReply() ignores a reply
    // while no training is in progress.
    trainingInProgress_ = true;
    replyHandled_ = false;
    // The values before the training, which FinishTraining() compares with the final ones to find
    // the gain and any level that rose.
    musician_->GetAttributes(attributesBefore_);
    SetControlsInput(false);
    // TRAIN! leaves until the player chooses again: in its place the result
    // offers AGAIN!, the one way on.
    PopupSteps::SetEnabled(TrainButton, false);
    // Taken before the training is paid for, in whole segments; the star batches count down from
    // here.
    energyAtStart_ = EnergySegments(MusicianEnergy());
    props_.SetUp(musician_, selected_->name, selected_->animation);
    BandModel::GetInstance()->Train(musician_, selected_->id,
                                    BandModel::TrainCompletion(this, &TrainingScreen::OnTrainReply));
}

void TrainingScreen::EndFailedTraining() {
    // The back end refused: nothing was paid, so nothing is shown.
    replyHandled_ = true;
    // From here on this undoes what OnTrainPressed() did, so the player can try again at once. A
    // reply that comes later finds no training in progress and is dropped.
    trainingInProgress_ = false;
    state_ = TrainingState::Idle;
    props_.FadeOutSounds();
    props_.Release();
    SetControlsInput(true);
    PopupSteps::SetInput(Panel, true);
    PopupSteps::SetEnabled(TrainButton, true);
    UpdateTrainButton();
}

void TrainingScreen::OnGameEvent(const GameEvent* event) {
    if (event == nullptr || event->name != kServerError) return;
    // Only a training still waiting for its reply is ended. state_ stays Idle until the star phase
    // begins, so replyHandled_ is what keeps an error in that gap from cancelling a training
    // already answered.
    if (IsOpen() && trainingInProgress_ && state_ == TrainingState::Idle && !replyHandled_)
        EndFailedTraining();
}

// ---- the reply ----

void TrainingScreen::OnTrainReply(int success, MusicianHandle*, BandModel*, int status) {
    // Drops a reply for a screen closed meanwhile, for a training already ended by a server error,
    // and a second reply to the same training.
    if (!IsOpen() || !trainingInProgress_ || replyHandled_) return;
    if (success != 1 || status != kModelStatusOk) {
        EndFailedTraining();
        return;
    }
    replyHandled_ = true;
    // Rolls the figure from the old cash to what is left after paying.
    if (auto* cash = As<ComponentRollingText>(RequireComponent(CashValue)))
        cash->SetTargetValue(HubCash(), true);

    int32_t after[kAttributeCount] = {};
    musician_->GetAttributes(after);
    int32_t change[kAttributeCount] = {};
    Gantry::DebugPrint("----------------------------------------\n");
    const char* const lines[kAttributeCount] = {
        "Lyrics before after    %d %d --- %d", "Cretivity before after %d %d --- %d",
        "Melody before after    %d %d --- %d", "Rhythm before after    %d %d --- %d",
        "Polish before after    %d %d --- %d"};
    for (int a = 0; a < kAttributeCount; ++a) {
        // Measured against the values on show, not against attributesBefore_: shown 40 and now 52
        // gives a change of 12, marked with an arrow in the debug table.
        change[a] = after[a] - shownValues_[a];
        char line[96];
        std::snprintf(line, sizeof line, lines[a], shownValues_[a], after[a], change[a]);
        Gantry::DebugPrint("%s%s\n", line, change[a] != 0 ? " <-----------" : "");
    }
    Gantry::DebugPrint("----------------------------------------\n");

    // A set, so training the same musician twice counts once. The achievement needs as many
    // different musicians as the band has, all within one opening.
    trainedThisOpening_.insert(musician_);
    if (trainedThisOpening_.size() >= BandModel::GetInstance()->GetBand().size())
        BandModel::GetInstance()->Progress().SetAchievementStat("ac_train_all", 1);

    bars_.Assign(selected_);
    bars_.MeasureRows();
    // The stars are given the changes, and the batches then come from the training and the gains
    // the model has recorded.
    stars_.Prepare(change);
    stars_.QueueBatches(selected_, BandModel::GetInstance()->Progress().GetTrainingGains());
    // At zero the first frame of the star phase already takes the timer below zero, so the first
    // batch leaves without a wait.
    batchTimer_ = 0.0f;
    PopupSteps::Play(Panel, "startTraining");
    // The bars start from the old values, so this has to run before the loop below overwrites
    // shownValues_ with the new ones.
    bars_.StartFrom(shownValues_);
    // With no stars to fly the Bars state is skipped, and UpdateStars() goes to the result after a
    // pause.
    noStars_ = stars_.IsQueueEmpty();
    noStarCountdown_ = kNoStarSeconds;
    for (int a = 0; a < kAttributeCount; ++a) shownValues_[a] = after[a];
    ShowEnergy(EnergyBarOf(RequireComponent(HeaderEnergyBar)), MusicianEnergy(), false);
}

void TrainingScreen::ShowAttributeLevels() {
    if (musician_ == nullptr) return;
    int32_t values[kAttributeCount] = {};
    musician_->GetAttributes(values);
    for (int a = 0; a < kAttributeCount; ++a) {
        Gantry::Component* label = IndexedChild(AttributeLabels, "Att_", a);
        const int32_t level = Level(values[a]);
        for (int k = 0; k < 3; ++k) {
            Gantry::Component* text = Child(label, ("Level_" + std::to_string(k)).c_str());
            if (text == nullptr) continue;
            // The three labels hold the present level and the next two: at level 4 they read 4, 5
            // and 6.
            SetText(text, std::to_string(level + k));
            text->StopAllAnimations(true);
            // Level_0 stands at the end of "levelUp", as a level already reached, while the other
            // two wait at its first frame.
            if (k == 0)
                text->SetAnimationToEnd("levelUp", false);
            else
                text->SetAnimationTime("levelUp", 0.0f, false);
        }
        SetColour(Child(label, "Level_0"), kWhite);
        SetEnabled(Child(label, "MaxTex"), values[a] == kMaxAttributeValue);
        // Keeps the baseline equal to what the labels show, so the next training's change starts
        // from the right values.
        shownValues_[a] = values[a];
    }
    Gantry::DebugPrint("MUSO LEVELS: L %d. C %d. M %d. R %d. P %d. \n", Level(values[0]), Level(values[1]),
                       Level(values[2]), Level(values[3]), Level(values[4]));
}

void TrainingScreen::BeginTrainingAnimation() {
    props_.FadeIn();
    // Leaves the props a moment alone on stage before the stars; Update() does nothing for the
    // stars until state_ changes.
    ScheduleControllerCall(this, ControllerCall(this, &TrainingScreen::OnStarPhaseBegins), kStarPhaseDelay,
                           0);
    if (selected_ != nullptr && selected_->name == kAlienTraining)
        PopupSteps::Play(PanelOverlay, "playAlienAnimation");
}

void TrainingScreen::OnStarPhaseBegins(intptr_t) {
    // The checks keep a late call from starting the stars of a training that has ended or already
    // moved on.
    if (trainingInProgress_ && state_ == TrainingState::Idle) state_ = TrainingState::Stars;
}

// ---- stars ----

void TrainingScreen::UpdateStars(float dt) {
    if (noStars_) {
        // The path of a training that raised nothing. It goes straight to the result, without
        // FinishTraining(), so neither a bark nor pluses follow.
        noStarCountdown_ -= dt;
        if (noStarCountdown_ > 0.0f) return;
        ShowEnergy(EnergyBarOf(RequireComponent(HeaderEnergyBar)), MusicianEnergy(), true);
        ShowConfirmButton();
        props_.FadeOutSounds();
        props_.FadeOut();
        PlaySound("generic_event_fail");
        return;
    }
    props_.Update(dt);
    batchTimer_ -= dt;
    // Each batch returns the time to wait before the next one.
    if (batchTimer_ < 0.0f) batchTimer_ = SpawnNextStarBatch();
}

float TrainingScreen::SpawnNextStarBatch() {
    if (!stars_.HasBatches()) {
        // The last batch is out. Leaving the Stars state stops UpdateStars(), so the value
        // returned below starts no further batch, and the next reply sets the timer back to zero.
        bars_.BeginFeeding(kBarsWait);
        state_ = TrainingState::Bars;
        EndStarPhase();
        return 0.5f;
    }
    // Each batch takes one segment off the bar: from five segments, three batches leave two. The
    // clamp holds it at zero when there are more batches than segments.
    energyAtStart_ = std::max(0, energyAtStart_ - 1);
    ShowEnergy(EnergyBarOf(RequireComponent(HeaderEnergyBar)), static_cast<float>(energyAtStart_), false);
    return stars_.SpawnNextBatch();
}

void TrainingScreen::EndStarPhase() {
    // Off since the end of "startTraining2"; the training picker follows later, in
    // OnTrainAgainPressed().
    PopupSteps::SetEnabled(TrainingPaths::MusicianPicker, true);
    props_.FadeOutSounds();
    props_.FadeOut();
}

// ---- bars ----

void TrainingScreen::InitBarForTest(int bar, int32_t attribute, float value, int landedStars) {
    bars_.InitForTest(bar, attribute, value, landedStars);
    // Sets just enough for Update() to run the bars, with no press, reply or star phase before it.
    trainingInProgress_ = true;
    state_ = TrainingState::Bars;
}

// The result stands; training again is the one way on, so its button takes
// the input the training's start took from it.
void TrainingScreen::ShowConfirmButton() {
    // OnTrainAgainPressed() accepts a press only in this state.
    state_ = TrainingState::Done;
    PopupSteps::Play(Panel, "showConfirmButton");
    PopupSteps::SetEnabled(TrainAgainButton, true);
    PopupSteps::SetInput(TrainAgainButton, true);
    PopupSteps::PopIn(TrainAgainButton);
}

void TrainingScreen::ShowDone() {
    // Moves state_ to Done first, so Update() stops running the bars and this method is not
    // reached again for the same training.
    ShowConfirmButton();
    ShowAttributeLevels();
    BandModel* model = BandModel::GetInstance();
    if ((model->GetStat("tutorial2") & kFirstTrainingGoodBit) == 0) {
        // The hint controller gets its musician before the event goes out, so a hint answering the
        // event finds it there.
        HintController::GetInstance().SetMusician(musician_);
        EventBus::GetInstance()->Post("firstTrainingGood", reinterpret_cast<intptr_t>(this));
        model->SetStat("tutorial2", kFirstTrainingGoodBit);
    }
    FinishTraining();
    bars_.HoldAfterDone(kBarTimerAfterDone);
}

void TrainingScreen::FinishTraining() {
    if (musician_ == nullptr) return;
    int32_t now[kAttributeCount] = {};
    musician_->GetAttributes(now);
    int32_t gained = 0;
    // Adds up the gain over all five attributes since TRAIN! was pressed.
    for (int a = 0; a < kAttributeCount; ++a) gained += now[a] - attributesBefore_[a];
    std::string text;
    if (gained >= 1) {
        const LevelBark* rose = nullptr;
        for (const LevelBark& row : kLevelBarks) {
            // Points alone do not count as a rise. If no attribute reached a new level, the
            // general success bark is used.
            if (Level(now[row.attribute]) > Level(attributesBefore_[row.attribute])) {
                rose = &row;
                break;
            }
        }
        text = PickBarkText(rose != nullptr ? rose->key : "barkTrainingSuccess");
        if (rose != nullptr) {
            auto replace = [&text](const std::string& token, const std::string& with) {
                // The search goes on behind the inserted text, so a name that itself contains the
                // token cannot make the loop run forever.
                for (size_t at = text.find(token); at != std::string::npos;
                     at = text.find(token, at + with.size()))
                    text.replace(at, token.size(), with);
            };
            replace("[MUSICIAN NAME]", musician_->name);
            replace("[ATTRIBUTE]", rose->word);
            replace("[PLAYER BAND NAME]", GetPlayerBandName());
        }
        for (int a = 0; a < kAttributeCount; ++a) shownValues_[a] = now[a];
    }
    ShowPluses();
    // A draw from 0 to 99, so a chance of 30 shows the bubble about 30 times in 100. Without a
    // gain the text is empty and no bubble appears.
    const int r = SceneRand() % 100;
    if (!text.empty() && r < BalanceSettings::GetInstance()->trainingSuccessBarkChance) ShowBubble(text);
    // Writes the final cash outright, whatever point the rolling figure has reached.
    PopupSteps::SetText(CashValue, FormatNumberLocalized(HubCash()).CStr(), false);
    UpdateSelectedTraining();
}

void TrainingScreen::ShowBubble(const std::string& text) {
    Gantry::Component* bubble = RequireComponent(SpeechBubble);
    if (bubble == nullptr) return;
    bubble->SetEnabled(true);
    PopupSteps::SetText(SpeechBubbleText, text, false);
    // A "shrink" still running would otherwise work against the growth. When "grow" ends,
    // OnAnimationFinished() shrinks the bubble, so it leaves by itself.
    bubble->StopAllAnimations(true);
    bubble->PlayAnimation("grow", false);
    AnimateComponentPopIn(bubble, 0.0f);
}

// ---- per frame ----

void TrainingScreen::Update(float dt) {
    UIController::Update(dt);
    if (!IsOpen()) return;
    // Runs in every state, so the stars' records keep advancing after the last batch has moved the
    // screen on to Bars.
    stars_.UpdateRecords(dt);
    switch (state_) {
        case TrainingState::Idle:
            // The delay counts only while the musician and training it was armed for are both
            // still chosen, so a new choice does not inherit the complaint.
            if (barkMusician_ != nullptr && barkMusician_ == musician_ && barkTraining_ == selected_) {
                barkElapsed_ += dt;
                if (barkElapsed_ > barkThreshold_) {
                    ShowBubble(PickBarkText("barkEnergyLow"));
                    // Makes the bark a single one; it has to be armed again.
                    barkMusician_ = nullptr;
                }
            }
            break;
        case TrainingState::Stars:
            UpdateStars(dt);
            break;
        case TrainingState::Bars:
            if (bars_.Update(dt)) ShowDone();
            break;
        case TrainingState::Done:
            break;
    }
}

// ---- animation events ----

void TrainingScreen::OnAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    // The names chain the steps. "startTraining" leads to "startTraining2" and then to the props
    // and stars; "finishTrainingEarly" leads to "finishTraining" and back to choosing; either
    // slide out ends in Close(). Renaming an animation in the screen's data breaks the chain at
    // that point.
    const std::string_view n = name.CStr();
    if (n == "startTraining") {
        // OnTrainReply() has already shown the energy left after paying. The bar goes back to the
        // figure from before, so the star batches can take it down a segment at a time.
        ShowEnergy(EnergyBarOf(RequireComponent(HeaderEnergyBar)), static_cast<float>(energyAtStart_), false);
        PopupSteps::SetEnabled(ReplicaArea, true);
        PopupSteps::SetEnabled(MusoHolder, true);
        PopupSteps::Play(Panel, "startTraining2");
        PlaySound("ui_whoosh_in");
        bars_.MoveLabels(true);
    } else if (n == "startTraining2") {
        // The pickers are switched off once the stage has taken their place, so they neither show
        // nor react during the training.
        PopupSteps::SetEnabled(TrainingPaths::TrainingPicker, false);
        PopupSteps::SetEnabled(TrainingPaths::MusicianPicker, false);
        BeginTrainingAnimation();
    } else if (n == "grow") {
        PopupSteps::Play(SpeechBubble, "shrink");
    } else if (n == "finishTraining") {
        // There is no training to finish when the state is already Idle, so the controls are left
        // as they are.
        if (state_ == TrainingState::Idle) return;
        // The stage the training played on leaves with it: the pickers are
        // back where the chosen training and the portrait stood.
        PopupSteps::SetEnabled(ReplicaArea, false);
        // Restores full colour to the pluses for the choice that follows.
        SetColour(RequireComponent(PlusesArea), kWhite);
        SetControlsInput(true);
        PopupSteps::SetInput(Panel, true);
        PopupSteps::SetEnabled(TrainAgainButton, false);
        ShowAttributeLevels();
        UpdateTrainButton();
        // Has to follow UpdateTrainButton(), which sets the delay to one second when energy has
        // just become short; the other way round, the longer delay would be lost.
        barkThreshold_ = kLowEnergyBarkAfterTraining;
        UpdateEnergyBars();
        PopupSteps::SetEnabled(TrainButton, true);
        PopupSteps::PopIn(TrainButton);
        // Only now can the low energy bark start counting, since Update() runs it in the Idle
        // state alone.
        state_ = TrainingState::Idle;
    } else if (n == "finishTrainingEarly") {
        PopupSteps::Play(Panel, "finishTraining");
        PlaySound("ui_whoosh_out");
    } else if (n == "levelUp") {
        PopupSteps::Play(DuringTrainingArea, "shake1");
    } else if (n == "slideOut" || n == "slideOut2") {
        // The closing waits for the slide to end, because Close() disables the root and queues the
        // file's removal.
        Close();
    } else if (n == "slideIn" || n == "slideIn2") {
        PopupSteps::SetInput(Panel, true);
        PopupSteps::SetEnabled(PlusesArea, true);
        for (ComponentPath* path : {&TrainButton, &BackButton}) {
            if (Gantry::Component* c = RequireComponent(*path)) {
                // Sets the buttons upright first, so the jiggle starts from a straight position.
                c->SetProperty<Gantry::Vector3>("rotation", {0.0f, 0.0f, 0.0f});
                Jiggle(c);
            }
        }
        // From now on each new choice plays its sound and pops the pluses.
        slideInFinished_ = true;
    }
}

void TrainingScreen::OnShinesFinished(Gantry::Component*, const Gantry::AsciiString&, bool&) {
    // The loop ends with the screen: once closed, no further round is started.
    if (IsOpen()) PopupSteps::Play(Shines, "continueShine");
}

void TrainingScreen::OnSpeechBubbleTouched(Gantry::Component*, const Gantry::Vector2&, bool& handled) {
    // Stops a "grow" under way, so its end cannot start a second "shrink".
    PopupSteps::StopAll(SpeechBubble);
    PopupSteps::Play(SpeechBubble, "shrink");
    handled = true;
}

// ---- train again ----

void TrainingScreen::OnTrainAgainPressed() {
    // Leads back to the pickers and does not repeat the training; the player presses TRAIN! again
    // for that.
    if (state_ != TrainingState::Done) return;
    // Input stays off until "finishTraining" ends, so nothing can be pressed while the panel moves
    // back.
    PopupSteps::SetInput(Panel, false);
    stars_.Clear();
    props_.Stop();
    // Cleared before the animation, so the pickers returning below may change the selection again.
    // state_ stays Done until the animation ends.
    trainingInProgress_ = false;
    PopupSteps::SetEnabled(TrainingPaths::TrainingPicker, true);
    PopupSteps::SetEnabled(TrainingPaths::MusicianPicker, true);
    PopupSteps::Play(Panel, "finishTrainingEarly");
    bars_.MoveLabels(false);
    ShowCashShortfall();
}

// ---- energy drink ----

void TrainingScreen::OnDrinkPressed() {
    if (!IsOpen() || musician_ == nullptr) return;
    MainGameScreen* hub = Hub();
    BandModel* model = BandModel::GetInstance();
    const int32_t drinks = model->GetStat("energy_drinks");
    if (drinks == 0) {
        // Passes this screen as the opener, unlike the contextual menu, which passes null.
        if (hub != nullptr) hub->OpenShopDrinks(this);
        return;
    }
    // The last drink leaves the button lit, because with none in stock it leads to the shop.
    if (drinks >= 2) SetComponentEnabledLook(RequireVisual(DrinkButton), false);
    if (auto* host = As<ComponentMusicianDragDropArea>(RequireComponent(AnimatedDrink))) {
        Gantry::SmartPtr<SpriteNode> can = new SpriteNode();
        // Without the animation nothing is attached, but the drink is still given.
        if (can->PlayAnimation(kDrinkAnimation)) host->SetNode(can.Get());
    }
    model->GiveEnergyDrink(musician_);
    // The complaint about low energy no longer fits once this musician has drunk.
    if (barkMusician_ == musician_) barkMusician_ = nullptr;
    ShowEnergy(EnergyBarOf(RequireComponent(HeaderEnergyBar)), MusicianEnergy(), true);
    // Keeps a second drink or a training from starting before OnDrinkFinished() gives the input
    // back.
    PopupSteps::SetInput(Panel, false);
    ScheduleControllerCall(this, ControllerCall(this, &TrainingScreen::OnDrinkFilled), kDrinkFillSeconds, 0);
    ScheduleControllerCall(this, ControllerCall(this, &TrainingScreen::OnDrinkFinished), kDrinkDoneSeconds,
                           0);
}

void TrainingScreen::OnDrinkFilled(intptr_t) {
    // Fills the bar to the top as the end of the animation, without asking the model for the
    // musician's figure.
    ShowEnergy(EnergyBarOf(RequireComponent(HeaderEnergyBar)), kFullEnergy, false);
}

void TrainingScreen::OnNothingToTrain(intptr_t) {
    Close();
}

void TrainingScreen::OnDrinkFinished(intptr_t) {
    if (auto* host = As<ComponentMusicianDragDropArea>(RequireComponent(AnimatedDrink)))
        host->RemoveNode(true);
    if (auto* header = EnergyBarOf(RequireComponent(HeaderEnergyBar));
        header != nullptr && selected_ != nullptr)
        header->ShowCost(selected_->energyCost);
    if (BandModel::GetInstance()->GetStat("energy_drinks") < 1) PopupSteps::SetEnabled(DrinkPlus, true);
    PopupSteps::SetInput(Panel, true);
    // With the energy back, this stops the pulse and may light TRAIN! again.
    UpdateTrainButton();
}

// ---- back and closing ----

void TrainingScreen::OnBackPressed() {
    if (!IsOpen()) return;
    // The complaint is meant for a visit without training, and comes from the musician the screen
    // was opened for, not the one last picked. One with no energy left stays quiet.
    if (trainedThisOpening_.empty()) {
        const int r = SceneRand() % 100;
        const MusicianRecord* record = openedFor_ != nullptr ? openedFor_->GetRecord() : nullptr;
        if (r < BalanceSettings::GetInstance()->trainingCancelBarkChance && record != nullptr &&
            record->energy > 0.0f)
            if (IContextualMenuStudio* studio = ContextualMenu::Instance().GetStudio())
                studio->ShowBark(PickBarkText("barkTrainingCancel"), openedFor_);
    }
    PopupSteps::SetEnabled(DuringTrainingArea, false);
    SlideOut();
}

void TrainingScreen::SlideOut() {
    // A second press on the way out could start the slide again.
    PopupSteps::SetInput(Panel, false);
    MainGameScreen* hub = Hub();
    // Over a band manager the store suspended, the screen goes back to the
    // hub the way it would had it opened from there.
    if (openedFromHub_ || BandManagerSuspended()) {
        // Only the matching pair is used: "slideOut" also puts the hub's menu slider away,
        // "slideOut2" leaves it alone. OnAnimationFinished() closes the screen after either.
        PopupSteps::Play(Root, "slideOut");
        if (hub != nullptr) hub->GetWidgets().HideMenuSlider();
    } else {
        PopupSteps::Play(Root, "slideOut2");
    }
    // Hidden at once, so the bubble does not travel with the screen.
    PopupSteps::SetEnabled(SpeechBubble, false);
}

bool TrainingScreen::Close() {
    // Makes a repeated call harmless to the state below: it returns before touching anything.
    if (!IsOpen()) return false;
    infoIcon_ = nullptr;
    lastIndex_ = selectedIndex_;
    // Has to happen before Unload(), which makes choices_ forget the pickers these calls look up.
    if (ComponentVEKList* picker = TrainingPicker())
        picker->CurrentItemChanged.RemoveListener(this, &TrainingScreen::OnTrainingPickerChanged);
    if (ComponentVEKList* picker = MusicianPicker())
        picker->CurrentItemChanged.RemoveListener(this, &TrainingScreen::OnMusicianPickerChanged);
    // A null musician_ is what lets the next OpenForMusician() past its guard.
    musician_ = nullptr;
    openedFor_ = nullptr;
    trainingInProgress_ = false;
    state_ = TrainingState::Idle;
    openedFromHub_ = true;
    props_.FadeOutSounds();
    // The sounds are told to fade before the props are released.
    props_.Release();
    PopupSteps::SetEnabled(Root, false);
    Unload();
    const bool closed = UIController::Close();
    shown_ = false;
    return closed;
}

void TrainingScreen::Unload() {
    // Pending drink, star and level-up steps belong to this opening, and so
    // do the flights and pop-ins on its components.
    AdvanceOpeningGeneration();
    ComponentNodeAdapter::StopAnimationsOfScreen(kScreen);
    // The helpers let go of their components in the same step that queues the file's removal. The
    // file goes later, which is why Setup() first checks for a queued removal.
    bars_.Forget();
    stars_.Forget();
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    SetBuilt(false);
    choices_.Forget();
}

// ---- the shop over the screen ----

void TrainingScreen::OnChildOpening(UIController* child) {
    // Other children over this screen leave it as it is.
    if (child == nullptr || child->GetScreenIdCode() != kScreenShop) return;
    PopupSteps::Play(Root, "hide");
    PlaySound("ui_whoosh_in");
    // From the hub there is no band manager to suspend. Otherwise it is suspended here, and
    // SlideOut() then takes the way back to the hub.
    if (openedFromHub_) return;
    if (BandManager* manager = OpeningBandManager()) manager->SetSuspended(true);
}

BandManager* TrainingScreen::OpeningBandManager() const {
    MainGameScreen* hub = Hub();
    // The cast gives null when that child is absent or of another type, so callers test a single
    // pointer.
    return hub != nullptr ? dynamic_cast<BandManager*>(hub->GetChild(HubChild::BandManager)) : nullptr;
}

bool TrainingScreen::BandManagerSuspended() const {
    const BandManager* manager = OpeningBandManager();
    return manager != nullptr && manager->IsSuspended();
}

void TrainingScreen::OnChildClosing(UIController* child) {
    if (child == nullptr || child->GetScreenIdCode() != kScreenShop) return;
    // The screen is going or gone, so its components are not touched; only the remembered
    // shortfall is dropped.
    if (IsClosing() || !IsOpen()) {
        choices_.ForgetCashShortfall();
        return;
    }
    // With the file no longer loaded there is nothing to bring back.
    if (Gantry::UIManager::GetInstance().FindLoadedScreen(kScreen) == nullptr) return;
    PopupSteps::SetEnabled(Panel, true);
    PopupSteps::StopAll(Panel);
    if (BandModel::GetInstance()->GetStat("energy_drinks") < 1) PopupSteps::SetEnabled(DrinkPlus, true);
    // Selecting the same training again renews the button, the energy bars and the shortfall with
    // the cash and energy as they stand after the shop.
    OnTrainingSelected(selectedIndex_);
    PopupSteps::Play(Root, "unhide");
    PlaySound("ui_whoosh_out");
}

}  // namespace Tunemoor
