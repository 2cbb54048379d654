/*
 * Takes the player through a solo: picking a musician and a solo type, playing the timed tapping
 * game and carrying the points into the song. The selection panel and the stage are separate
 * screen files, and gameScreenLoaded_ tells which one is up. Finished animations move the flow on:
 * the panel's slide-out brings in the stage, and the end of finishSolo closes the screen. In the
 * game, Update gives rules_ one frame at a time and rules_ answers through the handlers here. The
 * musician and solo type chosen on the panel stay in force until the tally.
 */
#include "Source/Game/Screens/ChallengeScreen.h"

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/PolylinePath.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/ChallengeScreenStudio.h"
#include "Source/Game/Screens/HintController.h"
#include "Source/Game/Screens/HubPaths.h"
#include "Source/Game/Screens/MainGameScreen.h"
#include "Source/Game/Screens/PopupSteps.h"
#include "Source/Game/Screens/RequiredComponent.h"
#include "Source/Game/Screens/ScreenIds.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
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

// ---- the panel ----
ComponentPath gChallengeScreenRoot("ChallengeScreen");
// These paths are built from one another, and statics in one source file are initialised from top
// to bottom. A path must stay below the one it extends.
ComponentPath gAnchor = ComponentPath::ComponentPathWithSuffix(gChallengeScreenRoot, ".ScreenAnchor");
ComponentPath gSoloPanel = ComponentPath::ComponentPathWithSuffix(gAnchor, ".SoloPanel");
ComponentPath gContents = ComponentPath::ComponentPathWithSuffix(gSoloPanel, "@PanelContentsBackground");
ComponentPath gSelectionArea = ComponentPath::ComponentPathWithSuffix(gContents, ".MusicianSelectionArea");
ComponentPath gMusicianPicker = ComponentPath::ComponentPathWithSuffix(gSelectionArea, ".MusicianPicker");
ComponentPath gSoloPicker = ComponentPath::ComponentPathWithSuffix(gContents, ".SoloSelectionArea.SoloPicker");
ComponentPath gOkButton = ComponentPath::ComponentPathWithSuffix(gSoloPanel, "@OkButton");
ComponentPath gOkSprite = ComponentPath::ComponentPathWithSuffix(gOkButton, ".ComponentCappedSprite");
ComponentPath gBackButton = ComponentPath::ComponentPathWithSuffix(gSoloPanel, "@BackButton");
ComponentPath gInspiradoValue = ComponentPath::ComponentPathWithSuffix(gSoloPanel, "@InspiradoValue");
ComponentPath gIcon = ComponentPath::ComponentPathWithSuffix(gSoloPanel, "@Icon");
ComponentPath gChallengeScreenAttributeLabels = ComponentPath::ComponentPathWithSuffix(gAnchor, "@AttributeLabels");
ComponentPath gMusoIdArea = ComponentPath::ComponentPathWithSuffix(gSoloPanel, "@MusoIdArea");
ComponentPath gName = ComponentPath::ComponentPathWithSuffix(gMusoIdArea, ".Name");
ComponentPath gEnergyBar = ComponentPath::ComponentPathWithSuffix(gMusoIdArea, ".EnergyBar");
ComponentPath gInstrumentBadge = ComponentPath::ComponentPathWithSuffix(gSelectionArea, ".InstrumentBadge");
ComponentPath gChallengeScreenDrinkButton = ComponentPath::ComponentPathWithSuffix(gSelectionArea, ".DrinkButton");
ComponentPath gPlusTex = ComponentPath::ComponentPathWithSuffix(gChallengeScreenDrinkButton, ".PlusTex");
ComponentPath gAnimatedDrink = ComponentPath::ComponentPathWithSuffix(gEnergyBar, ".AnimatedDrink");
ComponentPath gChallengeScreenShines = ComponentPath::ComponentPathWithSuffix(gAnchor, "@Shines");
// This one lies on the main screen, so it is there whichever of the two solo files is loaded.
ComponentPath gBlackout("mainscreen.Blackout");
constexpr const char* kMusicianPrototype = "ChallengeScreen@MusicianOptionPrototype";
constexpr const char* kSoloPrototype = "ChallengeScreen@SoloOptionPrototype";

// ---- the stage ----
ComponentPath gGameRoot("ChallengeGameScreen");
ComponentPath gStage = ComponentPath::ComponentPathWithSuffix(gGameRoot, ".SoloGameScreen");
ComponentPath gMp3 = ComponentPath::ComponentPathWithSuffix(gStage, "@NewMp3Solo");
ComponentPath gBar = ComponentPath::ComponentPathWithSuffix(gMp3, "@Bar");
ComponentPath gBarOverlay = ComponentPath::ComponentPathWithSuffix(gMp3, "@BarOverlay");
ComponentPath gEqArea = ComponentPath::ComponentPathWithSuffix(gMp3, "@EqArea");
ComponentPath gFlames = ComponentPath::ComponentPathWithSuffix(gEqArea, "@FlamesIndicators");
ComponentPath gSoloButton = ComponentPath::ComponentPathWithSuffix(gMp3, "@SoloButton");
ComponentPath gMusicianAnchor = ComponentPath::ComponentPathWithSuffix(gStage, ".MusicianAnchor");
ComponentPath gBonusArea = ComponentPath::ComponentPathWithSuffix(gMusicianAnchor, ".Locator.Contents.BonusSoloArea");
// "Standar" is how the stage file spells it.
ComponentPath gStandardArea =
    ComponentPath::ComponentPathWithSuffix(gMusicianAnchor, ".Locator.Contents.StandarSoloArea");
ComponentPath gCollectButton = ComponentPath::ComponentPathWithSuffix(gStage, "@CollectButton");
ComponentPath gSongAttributeIcon("mainscreen@SongAttributeIcon_");
ComponentPath gAnimatedInspirado = ComponentPath::ComponentPathWithSuffix(gStage, "@AnimatedInspirado");
ComponentPath gOverlays = ComponentPath::ComponentPathWithSuffix(gStage, ".Overlays");
ComponentPath gDust = ComponentPath::ComponentPathWithSuffix(gOverlays, ".SpotlightDust");
constexpr const char* kDustMote = ".dust_";
constexpr const char* kOverlaySprite = ".ComponentGameLayerSprite";
constexpr int32_t kDustMotes = 10;
constexpr int32_t kOverlaySprites = 3;
constexpr int32_t kSparkleKinds = 3;
// A sparkle's index here is also its child tag inside a mote, which is how UpdateSparkles finds it
// again.
const char* const kSparkleFrames[kSparkleKinds] = {"solo_sparkle_1.png", "solo_sparkle_2.png", "solo_sparkle_3.png"};
constexpr const char* kStandardFlyingPoints = ".Locator.Contents.FlyingPointsSolo.p";
constexpr const char* kBonusFlyingPoints = ".Locator.Contents.FlyingPointsBoost.p";

// The inspirado sprites' way from the solo button up to the musician.
constexpr const char* kFlightPath =
    "0.325,0 5.004,-10.347 9.221,-21.49 12.67,-33.178 15.043,-45.151 16.034,-57.157 15.336,-68.939 "
    "12.643,-80.241 7.648,-90.809 -5.492,-106.015 -21.33,-115.034 -38.742,-118.409 -56.602,-116.679 "
    "-73.785,-110.382 -89.165,-100.06 -101.619,-86.251 -110.018,-69.498";

// The pointer is borrowed: the static reference keeps the path alive, and the flights of all
// sprites share it.
PolylinePath* FlightPath() {
    // Built at the first solo and kept for the run.
    static Gantry::SmartPtr<PolylinePath> path = [] {
        Gantry::SmartPtr<PolylinePath> p(new PolylinePath());
        p->Parse(kFlightPath);
        return p;
    }();
    return path.Get();
}

// The id becomes the id of the option's component, and levelStat names the statistic that holds
// the solo's level. The bright colour goes to labels and outlines, the dark one fills the numbers
// inside those outlines.
struct SoloOption {
    const char* id;
    const char* label;
    const char* levelStat;
    Gantry::Colour colour;
    const char* icon;
    Gantry::Colour dark;
};
const SoloOption kSoloTable[ChallengeScreen::kSoloOptions] = {
    {"lyrics", "LYRICS SOLO", "lyrics_solo", {254, 77, 200, 255}, "icon_lyrics.png", {177, 53, 140, 255}},
    {"creativity", "CREATIVITY SOLO", "creativity_solo", {38, 250, 227, 255}, "icon_creativity.png",
     {26, 175, 158, 255}},
    {"melody", "MELODY SOLO", "melody_solo", {121, 250, 39, 255}, "icon_melody.png", {84, 175, 27, 255}},
    {"rhythm", "RHYTHM SOLO", "rhythm_solo", {17, 46, 245, 255}, "icon_rhythm.png", {11, 32, 171, 255}},
    {"polish", "POLISH SOLO", "polish_solo", {215, 254, 84, 255}, "icon_polish.png", {150, 177, 58, 255}},
};

// Pairs a complete state word with its badge picture.
struct Badge {
    uint32_t role;
    const char* frame;
};
// The words are compared whole and not bit by bit, so 0x2 and 0x20002 each need a row. A word
// without a row also bars the musician from solos, since BadgeFor decides that too.
constexpr Badge kBadges[] = {
    {0x2, "badge_singer.png"},   {0x20002, "badge_singer.png"}, {0x40002, "badge_singer.png"},
    {0x4, "badge_guitar.png"},   {0x20004, "badge_guitar.png"}, {0x40004, "badge_guitar.png"},
    {0x8, "badge_dj.png"},       {0x10, "badge_drums.png"},     {0x20, "badge_keys.png"},
    {0x20020, "badge_keys.png"}, {0x40, "badge_horns.png"},     {0x20040, "badge_horns.png"},
    {0x40040, "badge_horns.png"}, {0x80, "badge_rapper.png"},   {0x20080, "badge_rapper.png"},
    {0x40080, "badge_rapper.png"}, {0x100, "badge_bass.png"},
};

// The numbers 64 to 66 are left out on purpose: OnPointLanded adds 0 to 3 to kSoundPointEarned to
// vary the sound.
enum SoloSound : int32_t {
    kSoundPointEarned = 63,
    kSoundCollect = 67,
    kSoundTap = 68,
    kSoundComplete = 69,
    kSoundNotAvailable = 174,
    kSoundPickerTick = 176,
};

// Values of the "tutorial" statistic. OnOpened moves it from the first to the second, so the
// guided opening runs once.
constexpr int32_t kTutorialFirstSolo = 5;
constexpr int32_t kTutorialAfterFirstSolo = 6;
constexpr int32_t kChallengeScreenTutorialDrinks = 13;
constexpr uint32_t kSoloBoosterIntroBit = 0x100000;
constexpr int32_t kPunchFromInspirado = 30;
// The wait between paying and sliding the panel out, during which the energy bar is seen to drain.
constexpr float kEnergyDrainSeconds = 0.9f;
constexpr float kDrinkFullSeconds = 1.0f;
constexpr float kDrinkDoneSeconds = 1.8f;
constexpr float kShopResumeSeconds = 0.5f;
constexpr float kMaxEnergy = 7.0f;
// Levels count from 1 while the cost table counts from 0, hence the - 1 in GetEnergyCost.
constexpr int32_t kMinSoloLevel = 1;
constexpr int32_t kMaxSoloLevel = 4;
constexpr uint32_t kRoleDrummer = 0x10;
constexpr int32_t kBarFullWidth = 285;
constexpr const char* kTextLevel = "LEVEL";
const Gantry::Colour kWhite{255, 255, 255, 255};
const Gantry::Colour kDimLabel{255, 255, 255, 80};
const Gantry::Colour kOptionBox{182, 119, 76, 255};

int32_t Stat(const char* name) {
    return BandModel::GetInstance()->GetStat(name);
}

// A missing musician or record counts as no energy, so with a cost above 0 it fails the check
// before a solo.
float EnergyOf(const MusicianHandle* musician) {
    const MusicianRecord* record = musician != nullptr ? musician->GetRecord() : nullptr;
    return record != nullptr ? record->energy : 0.0f;
}

// The index follows kSoloTable, and one outside the five values reads as 0.
int32_t AttributeOf(const MusicianHandle* musician, int32_t index) {
    if (musician == nullptr || index < 0 || index >= ChallengeScreen::kSoloOptions) return 0;
    int32_t values[5] = {};
    musician->GetAttributes(values);
    return values[index];
}

int32_t ClampLevel(int32_t level) {
    // An absent statistic reads 0; the costs cover the levels 1 to 4.
    return std::clamp(level, kMinSoloLevel, kMaxSoloLevel);
}

// Without a text source the key itself is shown, so a level label still reads "LEVEL 3".
std::string Translate(const char* key) {
    ITextLookup* texts = BandModel::GetInstance()->GetSeams().texts;
    return texts != nullptr ? texts->Translate(key) : std::string(key);
}

// A null parent gives null, which lets calls be nested without a test at each step.
Gantry::Component* Child(Gantry::Component* parent, const char* name) {
    return parent != nullptr ? parent->FindComponent(name) : nullptr;
}

// Localisation is switched off before the text is set, so names and numbers are taken as they
// stand and not as keys.
void SetText(Gantry::Component* c, const std::string& text) {
    if (c == nullptr) return;
    c->SetProperty<bool>("localiseText", false);
    c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

void ChallengeScreenSetColour(Gantry::Component* c, const Gantry::Colour& colour) {
    if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(c)) visual->SetColour(colour);
}

void SetEnabledLook(ComponentPath& path, bool enabled) {
    SetComponentEnabledLook(dynamic_cast<Gantry::ComponentVisual*>(RequireComponent(path)), enabled);
}

void Jiggle(ComponentPath& path) {
    if (Gantry::Component* c = RequireComponent(path)) AnimateComponentJiggle(c, 0.0f);
}

// The type is checked before the static cast, so a component of another kind gives null.
ComponentEnergyBar* EnergyBarOf(Gantry::Component* c) {
    return c != nullptr && c->IsA(ComponentEnergyBar::StaticTypeInfo().typeId) ? static_cast<ComponentEnergyBar*>(c)
                                                                              : nullptr;
}

ComponentVEKList* ListOf(ComponentPath& path) {
    return path.ResolveAs<ComponentVEKList>();
}

// The number exists twice, as the plain text and as the one that flashes over it. Both must change
// together or the flash shows an old count.
void ShowAreaValue(ComponentPath& area, const std::string& text) {
    Gantry::Component* c = RequireComponent(area);
    SetText(Child(c, ".Value"), text);
    SetText(Child(c, ".ValueFlash"), text);
}

// The "comment" property serves as a small data store: a musician's option keeps the name in it,
// and its badge keeps the picture's frame name.
std::string CommentOf(Gantry::Component* c) {
    auto* comment = c != nullptr ? c->FindProperty<Gantry::AsciiString>("comment") : nullptr;
    return comment != nullptr ? std::string(comment->GetValue().CStr()) : std::string();
}

Gantry::Component* Prototype(const char* path) {
    return Gantry::UIManager::GetInstance().FindComponent(path);
}

}  // namespace

ChallengeScreen::ChallengeScreen() : UIController(kScreenChallenge) {
    // The model is a singleton that holds a pointer to this screen from here on, so the destructor
    // has to take the listener off again.
    BandModel::GetInstance()->OnCurrencyChanged.AddListener(this, &ChallengeScreen::OnCurrencyChanged);
}

ChallengeScreen::~ChallengeScreen() {
    BandModel::GetInstance()->OnCurrencyChanged.RemoveListener(this, &ChallengeScreen::OnCurrencyChanged);
}

// A studio set in studio_ wins; otherwise the hub's scene is wrapped in a link made on first use.
// The result is null without a hub or a scene, so callers test it.
ISoloStudio* ChallengeScreen::Studio() {
    if (studio_ != nullptr) return studio_;
    MainGameScreen* hub = Hub();
    if (hub == nullptr) return nullptr;
    if (!link_) link_ = std::make_unique<StudioSceneLink>();
    // The scene is fetched again on every call, so the link follows the hub when its scene changes
    // or goes away.
    link_->SetScene(hub->GetSeams().studio);
    return link_->GetScene() != nullptr ? link_.get() : nullptr;
}

std::unique_ptr<UIController> ChallengeScreen::Create() {
    return std::make_unique<ChallengeScreen>();
}

// Null means more than a missing picture: the openings below treat such a musician as unable to
// solo.
const char* ChallengeScreen::BadgeFor(uint32_t roleWord) {
    for (const Badge& badge : kBadges)
        if (badge.role == roleWord) return badge.frame;
    return nullptr;
}

// The parent comes first. The hub remembered by OnOpened covers the time when this screen has no
// parent, as when the store reopens it.
MainGameScreen* ChallengeScreen::Hub() const {
    MainGameScreen* parent = PopupSteps::HubOf(*this);
    return parent != nullptr ? parent : hub_;
}

void ChallengeScreen::PlaySound(int32_t id) {
    MainGameScreen* hub = Hub();
    if (hub != nullptr && hub->GetSeams().audio != nullptr) hub->GetSeams().audio->PlaySound(id, -1);
}

// soloLevel_ 3 reads costs[2]. The clamp keeps a level of 0 from reading in front of the array.
int32_t ChallengeScreen::GetEnergyCost() const {
    const BalanceSettings& settings = *BalanceSettings::GetInstance();
    const int32_t costs[kMaxSoloLevel] = {settings.soloEnergyCost0, settings.soloEnergyCost1,
                                          settings.soloEnergyCost2, settings.soloEnergyCost3};
    return costs[ClampLevel(soloLevel_) - 1];
}

// ---- building ----

void ChallengeScreen::Build() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    // The panel may still be loaded, and then it is not displayed a second time.
    if (ui.FindLoadedScreen(kPanelScreen) == nullptr) ui.DisplayScreen(kPanelScreen);
    // The finish events lead to OnAnimationFinished, which drives the flow, so without these
    // listeners the panel would slide out and nothing would follow.
    for (ComponentPath* path : {&gSoloPanel, &gBlackout})
        if (Gantry::Component* c = RequireComponent(*path))
            c->OnAnimationFinishedEvent.AddListener(this, &ChallengeScreen::OnAnimationFinished);
    if (ComponentVEKList* list = ListOf(gMusicianPicker))
        list->CurrentItemChanged.AddListener(ComponentVEKList::CurrentItemListener(this, &ChallengeScreen::OnMusicianPicked));
    if (ComponentVEKList* list = ListOf(gSoloPicker))
        list->CurrentItemChanged.AddListener(ComponentVEKList::CurrentItemListener(this, &ChallengeScreen::OnSoloPicked));
    const std::pair<ComponentPath*, void (ChallengeScreen::*)(ComponentButtonPush*)> buttons[] = {
        {&gOkButton, &ChallengeScreen::OnOkPressed},
        {&gBackButton, &ChallengeScreen::OnBackPressed},
        {&gChallengeScreenDrinkButton, &ChallengeScreen::OnDrinkPressed},
    };
    for (const auto& [path, handler] : buttons)
        if (auto* button = path->ResolveAs<ComponentButtonPush>())
            button->pushEvent.AddListener(ComponentButtonPush::PushListener(this, handler));

    Gantry::Component* musicianPrototype = Prototype(kMusicianPrototype);
    Gantry::Component* soloPrototype = Prototype(kSoloPrototype);
    // The prototypes stay disabled; what the player sees are clones of them.
    if (musicianPrototype != nullptr) musicianPrototype->SetEnabled(false);
    if (soloPrototype != nullptr) soloPrototype->SetEnabled(false);
    // The musicians are filled in at each opening, because the band and those who have played
    // change. The five solo types are fixed and are added here.
    if (ComponentVEKList* list = ListOf(gMusicianPicker)) list->Clear(true);
    ComponentVEKList* solos = ListOf(gSoloPicker);
    if (solos == nullptr || soloPrototype == nullptr) return;
    solos->Clear(true);
    for (const SoloOption& option : kSoloTable) {
        Gantry::Component* clone = soloPrototype->Clone();
        // RefreshSoloLevels later looks the option up under this id.
        clone->SetId(option.id);
        clone->SetEnabled(true);
        solos->AddChild(clone, -1);
        clone->FinishLoading();
        // AddChild puts the clone into the component tree and AddItem into the list's own items.
        // The list needs both to show it and to report it as picked.
        if (auto* item = dynamic_cast<Gantry::ComponentVisual*>(clone)) solos->AddItem(item);
        Gantry::Component* type = Child(clone, ".Type");
        if (type != nullptr) type->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(option.label));
        ChallengeScreenSetColour(type, option.colour);
    }
    // Laid out once after the loop, when the list knows all its items.
    solos->LayoutItems();
    solos->ScrollToItem(0, false, true);
}

// ---- openings ----

void ChallengeScreen::OpenForFirstAvailable() {
    // Takes band order. Members without a badge or with a solo already behind them are passed
    // over, and with nobody left there is just the refusing sound.
    for (MusicianHandle* member : BandModel::GetInstance()->GetBand()) {
        if (member == nullptr || BadgeFor(member->stateCode) == nullptr) continue;
        if (soloedMusicians_.count(member) != 0) continue;
        OpenForMusician(member);
        return;
    }
    PlaySound(kSoundNotAvailable);
}

void ChallengeScreen::OpenForMusician(MusicianHandle* musician) {
    // musician_ is set for as long as an opening lasts and Close clears it, so a second request in
    // between does nothing.
    if (musician_ != nullptr) return;
    MainGameScreen* hub = Hub();
    if (hub == nullptr) return;
    // The store reopens the panel without a musician: the last one, while
    // still in the band and free to solo, else the first who may.
    MusicianHandle* chosen = musician != nullptr ? musician : lastMusician_;
    const std::vector<MusicianHandle*>& band = BandModel::GetInstance()->GetBand();
    // The remembered pointer may belong to someone who has left the band. The search compares
    // addresses only and comes first, so chosen is not dereferenced unless it is found.
    const bool usable = chosen != nullptr && std::find(band.begin(), band.end(), chosen) != band.end() &&
                        BadgeFor(chosen->stateCode) != nullptr && soloedMusicians_.count(chosen) == 0;
    if (!usable) {
        chosen = nullptr;
        for (MusicianHandle* member : band)
            if (member != nullptr && BadgeFor(member->stateCode) != nullptr && soloedMusicians_.count(member) == 0) {
                chosen = member;
                break;
            }
    }
    if (chosen == nullptr) {
        PlaySound(kSoundNotAvailable);
        return;
    }
    musician_ = chosen;
    // The lists may report picks while they are being filled. Ticks stay off until the panel has
    // slid in.
    panelSoundsOn_ = false;
    EnsureBuilt();
    // The options must exist before their level texts can be written, so this comes after
    // EnsureBuilt.
    RefreshSoloLevels();
    // Both maps refer to the last opening's options, which are about to be cleared.
    musicianByName_.clear();
    optionByName_.clear();

    ComponentVEKList* picker = ListOf(gMusicianPicker);
    Gantry::Component* prototype = Prototype(kMusicianPrototype);
    int32_t selected = 0;
    if (picker != nullptr && prototype != nullptr) {
        picker->Clear(true);
        int32_t position = 0;
        for (MusicianHandle* member : band) {
            // Counts skipped members too, so the id follows the band position. If the second of
            // three cannot solo, the third becomes muso_entry_3 although it is item 1 of the list.
            ++position;
            const char* badge = member != nullptr ? BadgeFor(member->stateCode) : nullptr;
            if (badge == nullptr || soloedMusicians_.count(member) != 0) continue;
            Gantry::Component* clone = prototype->Clone();
            clone->SetId(("muso_entry_" + std::to_string(position)).c_str());
            picker->AddChild(clone, -1);
            clone->FinishLoading();
            clone->SetEnabled(true);
            SetText(Child(clone, ".MusicianName"), member->name);
            if (ComponentEnergyBar* bar = EnergyBarOf(Child(clone, ".EnergyBar")))
                bar->SetValue(static_cast<int32_t>(EnergyOf(member)), false);
            // OnMusicianPicked reads the name back from here to find the musician, so it must
            // match the key in musicianByName_.
            clone->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(member->name.c_str()));
            musicianByName_[member->name] = member;
            optionByName_[member->name] = clone;
            if (Gantry::Component* badgeChild = Child(clone, ".InstrumentBadge"))
                badgeChild->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(badge));
            if (auto* item = dynamic_cast<Gantry::ComponentVisual*>(clone)) picker->AddItem(item);
            // The list counts from 0 whatever the band position.
            if (member == musician_) selected = picker->GetItemCount() - 1;
        }
        picker->LayoutItems();
        picker->ScrollToItem(selected, false, true);
    }
    hub->PushChild(this);
    // Called directly so that name, energy and levels are filled in without relying on the scroll
    // to report a change.
    OnMusicianPicked(picker, selected);
}

int ChallengeScreen::OnOpened() {
    BandModel* model = BandModel::GetInstance();
    // Later openings without a parent (the store's reopen) go under this hub.
    if (MainGameScreen* parent = PopupSteps::HubOf(*this)) hub_ = parent;
    // The openings can come back here with the stage's flags still set from the last solo, so all
    // three start afresh.
    panelSoundsOn_ = false;
    committing_ = false;
    collected_ = false;
    PopupSteps::SetInput(gSoloPanel, true);
    // At tutorial 5 there is no way back out of the first solo. The statistic is read here, before
    // the branch below raises it to 6.
    PopupSteps::SetEnabled(gBackButton, Stat("tutorial") >= kTutorialAfterFirstSolo);
    PopupSteps::SetEnabled(gChallengeScreenRoot, true);
    PopupSteps::SetEnabled(gSoloPanel, true);
    // Animations left from an earlier opening would work against the slide-in.
    PopupSteps::StopAll(gChallengeScreenRoot);
    PopupSteps::Play(gChallengeScreenRoot, "slideIn");
    if (MainGameScreen* hub = Hub()) hub->GetWidgets().ShowMenuSlider(false);
    PopupSteps::Play(gChallengeScreenShines, "continueShine");
    RefreshSoloLevels();
    if (Stat("tutorial") == kTutorialFirstSolo) {
        HintController::GetInstance().SetMusician(musician_);
        EventBus::GetInstance()->Post("FirstSoloAppear", reinterpret_cast<intptr_t>(this));
        // In the guided first solo OK stays dead until EnableOkButton is called.
        PopupSteps::SetInput(gOkButton, false);
        model->RemoveOpenScreens(kPauseSoloPrompt);
        // The prompt also held the charts; left held, no song would ever
        // leave them and no sales would come.
        model->chartHoldReasons &= ~kChartHoldSoloPrompt;
        model->Unpause(kPauseSoloPrompt);
        // Raised at once, so reopening the panel takes the ordinary branch.
        model->SetStat("tutorial", kTutorialAfterFirstSolo);
        // The guided solo keeps the musician it was opened for, so the picker takes no input.
        PopupSteps::SetInput(gSelectionArea, false);
    } else {
        PopupSteps::SetInput(gSelectionArea, true);
    }
    // Puts out a fire that this musician may still show from an earlier solo.
    if (ISoloStudio* studio = Studio()) studio->EndMusicianOnFire(musician_);
    PopupSteps::SetInput(gSoloPanel, true);
    const int32_t inspirado = Stat("inspirado");
    if (auto* rolling = gInspiradoValue.ResolveAs<ComponentRollingText>()) {
        rolling->SetTargetValue(inspirado, false);
    }
    PopupSteps::SetText(gInspiradoValue, FormatNumberLocalized(inspirado).CStr(), false);
    RefreshOkButtonLook();
    const bool drinksOffered = Stat("tutorial") >= kChallengeScreenTutorialDrinks;
    PopupSteps::SetEnabled(gChallengeScreenDrinkButton, drinksOffered);
    if (drinksOffered) {
        // With a drink in stock the button gives it. Without one the button leads to the store,
        // and the plus sign says so.
        if (Stat("energy_drinks") >= 1) {
            PopupSteps::SetEnabled(gPlusTex, false);
        } else {
            SetEnabledLook(gChallengeScreenDrinkButton, true);
            PopupSteps::SetEnabled(gPlusTex, true);
        }
    }
    // From here on the panel is what is shown, and the handlers that depend on this flag act for
    // it.
    gameScreenLoaded_ = false;
    return 0;
}

// ---- the panel ----

void ChallengeScreen::RefreshSoloLevels() {
    // Writes the levels on the options and keeps them in levelByOption_, from which soloLevel_ and
    // so the energy cost are taken. It runs again at each opening because a level may have risen
    // since.
    Gantry::Component* picker = RequireComponent(gSoloPicker);
    for (int32_t i = 0; i < kSoloOptions; ++i) {
        const int32_t level = ClampLevel(Stat(kSoloTable[i].levelStat));
        Gantry::Component* option = Child(picker, (std::string(".") + kSoloTable[i].id).c_str());
        char text[64];
        std::snprintf(text, sizeof text, "%s %d", Translate(kTextLevel).c_str(), level);
        SetText(Child(option, ".Level"), text);
        levelByOption_[i] = level;
    }
    ComponentVEKList* list = ListOf(gSoloPicker);
    // The list's index is clamped before it is used on the array. Without a list the last picked
    // type stands.
    const int32_t current = list != nullptr ? std::clamp(list->GetCurrentIndex(), 0, kSoloOptions - 1) : soloIndex_;
    soloLevel_ = levelByOption_[current];
}

// Also serves as a plain refresh: after the store closes it is called with the current index to
// redraw energy and buttons.
void ChallengeScreen::OnMusicianPicked(ComponentVEKList* list, int32_t index) {
    if (list == nullptr || list->GetItemCount() == 0 || index < 0 || index >= list->GetItemCount()) return;
    Gantry::ComponentVisual* item = list->GetItem(index);
    if (item == nullptr) return;
    const std::string name = CommentOf(item);
    auto found = musicianByName_.find(name);
    if (found == musicianByName_.end()) return;
    // Each pick replaces musician_, so OK acts on whoever is in the middle of the list.
    musician_ = found->second;
    const float energy = EnergyOf(musician_);
    PopupSteps::SetText(gName, musician_->name, false);
    if (ComponentEnergyBar* bar = EnergyBarOf(RequireComponent(gEnergyBar))) {
        // The bar counts whole segments, so an energy of 3.7 shows as 3, while the cost checks use
        // the exact value.
        bar->SetValue(static_cast<int32_t>(energy), false);
        bar->ShowCost(GetEnergyCost());
    }
    // In the order of kSoloTable, to match the .Att_ labels.
    const int32_t levels[kSoloOptions] = {musician_->GetLyricsLevel(), musician_->GetCreativityLevel(),
                                          musician_->GetMelodyLevel(), musician_->GetRhythmLevel(),
                                          musician_->GetPolishLevel()};
    Gantry::Component* labels = RequireComponent(gChallengeScreenAttributeLabels);
    for (int32_t i = 0; i < kSoloOptions; ++i)
        SetText(Child(Child(labels, (".Att_" + std::to_string(i)).c_str()), ".Level"), std::to_string(levels[i]));
    Gantry::Component* badge = Child(item, ".InstrumentBadge");
    if (badge != nullptr)
        PopupSteps::ShowSpriteFrame(RequireComponent(gInstrumentBadge),
                                    CommentOf(badge));
    RefreshCostPreview();
    // With no drinks the button stays lit even at full energy, since it opens the store. With
    // drinks it dims at 7, when there is nothing to fill.
    if (Stat("energy_drinks") < 1) {
        SetEnabledLook(gChallengeScreenDrinkButton, true);
        SetEnabledLook(gPlusTex, true);
    } else {
        SetEnabledLook(gChallengeScreenDrinkButton, energy < kMaxEnergy);
    }
    // Silent until the slide-in is over, so opening the panel does not tick.
    if (panelSoundsOn_) PlaySound(kSoundPickerTick);
}

// One label stands out and shows its cost box, while the others fade to an opacity of 80.
void ChallengeScreen::OnSoloPicked(ComponentVEKList* list, int32_t index) {
    if (list == nullptr || index < 0 || index >= kSoloOptions) return;
    Gantry::ComponentVisual* item = list->GetItem(index);
    soloName_ = item != nullptr ? item->GetId().CStr() : "";
    Gantry::Component* labels = RequireComponent(gChallengeScreenAttributeLabels);
    for (int32_t i = 0; i < kSoloOptions; ++i) {
        Gantry::Component* label = Child(labels, (".Att_" + std::to_string(i)).c_str());
        ChallengeScreenSetColour(label, i == index ? kWhite : kDimLabel);
        if (Gantry::Component* cost = Child(label, ".CostBox")) cost->SetEnabled(i == index);
        ChallengeScreenSetColour(Child(list->GetItem(i), ".BackgroundBox"), kOptionBox);
    }
    soloIndex_ = index;
    // Set before the preview, because the cost is worked out from soloLevel_.
    soloLevel_ = levelByOption_[index];
    RefreshCostPreview();
    if (panelSoundsOn_) PlaySound(kSoundPickerTick);
}

void ChallengeScreen::RefreshCostPreview() {
    if (ComponentEnergyBar* bar = EnergyBarOf(RequireComponent(gEnergyBar))) bar->ShowCost(GetEnergyCost());
    RefreshOkButtonLook();
}

void ChallengeScreen::RefreshOkButtonLook() {
    // The button belongs to the panel, which is gone while the stage is up.
    if (gameScreenLoaded_) return;
    MainGameScreen* hub = Hub();
    // The hub's counter is preferred; the bare statistic stands in when there is no hub.
    const int32_t spendable = hub != nullptr ? hub->GetCounters().GetSpendableInspirado() : Stat("inspirado");
    // Either shortage greys the button: an energy of 1.5 against a cost of 2, or too little
    // inspirado. This is the look alone; OnOkPressed makes its own checks and still answers a
    // press.
    const bool grey = (musician_ != nullptr && static_cast<float>(GetEnergyCost()) > EnergyOf(musician_)) ||
                      spendable < BalanceSettings::GetInstance()->soloInspiradoCost;
    Gantry::Component* sprite = RequireComponent(gOkSprite);
    if (sprite == nullptr) return;
    sprite->SetProperty<Gantry::AsciiString>("SpriteFrameName", grey ? "btn_grey.png" : "btn_blue_off.png");
    if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(sprite)) texture->ApplySpriteFrameName();
}

void ChallengeScreen::OnCurrencyChanged(uint32_t mask, BandModel*, intptr_t) {
    // The model reports changes of other currencies too, and also while this screen is closed.
    if (IsOpen() && (mask & kCounterMaskInspirado) != 0) RefreshOkButtonLook();
}

void ChallengeScreen::EnableOkButton() {
    PopupSteps::SetInput(gOkButton, true);
}

void ChallengeScreen::OnOkPressed(ComponentButtonPush*) {
    // committing_ stops a second press from paying twice during the pause before the panel slides
    // out.
    if (!IsOpen() || committing_ || musician_ == nullptr) return;
    BandModel* model = BandModel::GetInstance();
    const int32_t cost = GetEnergyCost();
    const int32_t inspiradoCost = BalanceSettings::GetInstance()->soloInspiradoCost;
    // Energy is checked first, so with both lacking it is the drink button that jiggles. Nothing
    // has been spent at this point.
    if (EnergyOf(musician_) < static_cast<float>(cost)) {
        PlaySound(kSoundNotAvailable);
        Jiggle(gChallengeScreenDrinkButton);
        return;
    }
    if (Stat("inspirado") < inspiradoCost) {
        PlaySound(kSoundNotAvailable);
        Jiggle(gIcon);
        return;
    }
    // Set before the payment, and OnAnimationFinished also needs it to accept the slide-out as a
    // start.
    committing_ = true;
    PopupSteps::Play(gOkButton, "hideButton");
    PopupSteps::SetInput(gSoloPanel, false);
    if ((static_cast<uint32_t>(Stat("tutorial2")) & kSoloBoosterIntroBit) == 0)
        EventBus::GetInstance()->Post("soloBoosterIntro", reinterpret_cast<intptr_t>(this));
    // Shows the segments leaving the bar on the picked option. It is a display step and does not
    // write the musician's record.
    if (ComponentVEKList* picker = ListOf(gMusicianPicker))
        if (ComponentEnergyBar* bar = EnergyBarOf(Child(picker->GetItem(picker->GetCurrentIndex()), ".EnergyBar")))
            bar->SpendSegments(cost);
    model->IncrementStat("inspirado", -inspiradoCost, false, false);
    // The slide-out waits 0.9 seconds so that the draining bar can be seen.
    ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnSoloCommitted), kEnergyDrainSeconds, 0);
}

void ChallengeScreen::OnSoloCommitted(intptr_t) {
    // The musician counts as having played from here, after paying. Leaving by Back does not reach
    // this point and uses nothing up.
    soloedMusicians_.insert(musician_);
    PopupSteps::Play(gChallengeScreenRoot, "slideOut");
    PopupSteps::Play(gBlackout, "fadeOutBlackout");
    if (MainGameScreen* hub = Hub()) {
        hub->GetWidgets().HideMenuSlider();
        hub->ShowEnergyDrinkCounter();
    }
    // The three hub buttons go dead for the change of screens. StartSolo frees the inspirado
    // button, and the other two wait for the end of finishSolo.
    for (ComponentPath* path : {&HubPaths::CashButton, &HubPaths::DrinkCounter, &HubPaths::InspiradoButton})
        PopupSteps::SetInput(*path, false);
}

// Starts the slide-out and no more. The screen closes when OnAnimationFinished hears that
// slideOutCancel is over.
void ChallengeScreen::OnBackPressed(ComponentButtonPush*) {
    PopupSteps::SetInput(gSoloPanel, false);
    PopupSteps::Play(gSoloPanel, "slideOutCancel");
    if (MainGameScreen* hub = Hub()) hub->GetWidgets().HideMenuSlider();
}

void ChallengeScreen::OnDrinkPressed(ComponentButtonPush*) {
    MainGameScreen* hub = Hub();
    const int32_t drinks = Stat("energy_drinks");
    if (drinks < 1) {
        if (hub != nullptr) hub->OpenShopDrinks(this);
        return;
    }
    if (musician_ == nullptr) return;
    // With two or more drinks one is left afterwards, and the musician is then full, so the button
    // dims. With the last one it stays lit, because it will lead to the store.
    if (drinks >= 2) SetEnabledLook(gChallengeScreenDrinkButton, false);
    if (auto* area = gAnimatedDrink.ResolveAs<ComponentMusicianDragDropArea>()) {
        Gantry::SmartPtr<SpriteNode> drink(new SpriteNode());
        drink->SetAnimationByName("DrinkAnimation");
        area->SetNode(drink.Get());
        // The drink takes itself off the stage when its 1.8 seconds are over, the moment at which
        // OnDrinkDone runs.
        drink->RunAction(Sequence::Create(DelayTime::Create(kDrinkDoneSeconds), RemoveSelf::Create(), nullptr));
    }
    BandModel::GetInstance()->GiveEnergyDrink(musician_);
    // Input stays off until OnDrinkDone, so a second drink or OK cannot cut into the animation.
    PopupSteps::SetInput(gChallengeScreenRoot, false);
    RefreshOkButtonLook();
    // The drink is given at once, but the bar fills a second later, in step with the animation.
    ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnDrinkFull), kDrinkFullSeconds, 0);
    ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnDrinkDone), kDrinkDoneSeconds, 0);
}

void ChallengeScreen::OnDrinkFull(intptr_t) {
    if (ComponentEnergyBar* bar = EnergyBarOf(RequireComponent(gEnergyBar))) bar->SetValue(7, true);
}

void ChallengeScreen::OnDrinkDone(intptr_t) {
    if (ComponentEnergyBar* bar = EnergyBarOf(RequireComponent(gEnergyBar))) bar->ShowCost(GetEnergyCost());
    // The stock was read before the drink was given, so the plus sign is decided anew here.
    PopupSteps::SetEnabled(gPlusTex, Stat("energy_drinks") < 1);
    PopupSteps::SetInput(gChallengeScreenRoot, true);
}

// One handler serves the panel and the stage, and the name alone tells what has ended. The tests
// of gameScreenLoaded_ drop a name that arrives while the other screen is up.
void ChallengeScreen::OnAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    const std::string_view finished = name;
    if (finished == "slideOutCancel") {
        PopupSteps::StopAll(gChallengeScreenRoot);
        PopupSteps::SetEnabled(gChallengeScreenRoot, false);
        if (MainGameScreen* hub = Hub()) hub->ShowEnergyDrinkCounter();
        Close();
    } else if (finished == "slideOut") {
        // Goes on only after a paid solo, and once: when the stage is loaded a repeated event is
        // ignored.
        if (gameScreenLoaded_ || !committing_) return;
        if (Gantry::Component* button = RequireComponent(HubPaths::InspiradoButton)) button->SetLayer(1);
        PopupSteps::SetEnabled(gSoloPanel, false);
        // The order matters: unloading marks the screen as not built, and StartSoloGame marks it
        // as built again for the stage.
        UnloadPanelScreen();
        StartSoloGame();
    } else if (finished == "finishSoloEarly") {
        // The game is over but the points are still on the stage, so the collect button appears
        // and the flow waits for a press.
        PopupSteps::Play(gCollectButton, "showCollectPoints");
        PopupSteps::Play(gCollectButton, "shine");
        PopupSteps::PopIn(gCollectButton);
        if (Gantry::Component* button = RequireComponent(HubPaths::InspiradoButton)) button->SetLayer(0);
    } else if (finished == "finishSolo") {
        if (!gameScreenLoaded_ || !IsOpen()) return;
        if (Gantry::Component* button = RequireComponent(HubPaths::InspiradoButton)) button->SetLayer(0);
        PopupSteps::SetInput(HubPaths::CashButton, true);
        PopupSteps::SetInput(HubPaths::DrinkCounter, true);
        // No fade is needed, as FinishSoloSequence has already started one.
        StopDust(false);
        if (MainGameScreen* hub = Hub())
            if (IScreenEffects* effects = hub->GetSeams().effects)
                for (const char* effect : {"soloFogBack", "soloFront", "soloMiddle"}) effects->StopEffect(effect);
        Close();
    } else if (finished == "slideIn") {
        if (gameScreenLoaded_) return;
        const int32_t inspirado = Stat("inspirado");
        const int32_t cost = BalanceSettings::GetInstance()->soloInspiradoCost;
        if (inspirado >= cost) {
            // With a cost of 10, for example, 12 inspirado makes Back alone jiggle, while 30 or
            // more also draws attention to OK.
            if (inspirado >= kPunchFromInspirado) {
                PopupSteps::Play(gOkButton, "punch");
                Jiggle(gOkButton);
            }
            Jiggle(gBackButton);
        } else {
            // Short of the cost, whatever the cost is set to: the store
            // opens on inspirado, and Back stays live under it.
            PopupSteps::SetInput(gSoloPanel, false);
            if (MainGameScreen* hub = Hub()) hub->OpenShopInspirado(this);
        }
        // The panel is in place, so picks from now on are the player's and may tick.
        panelSoundsOn_ = true;
    }
}

void ChallengeScreen::OnChildOpening(UIController* child) {
    if (child == nullptr || child->GetScreenIdCode() != kScreenShop) return;
    // The store can open over the game or over the panel. Over the game everything is held, and
    // over the panel the panel is merely hidden.
    if (rules_.IsActive()) {
        PopupSteps::Play(gBlackout, "fadeInBlackout");
        PopupSteps::SetInput(gGameRoot, false);
        if (Gantry::Component* button = RequireComponent(HubPaths::InspiradoButton)) button->SetLayer(0);
        // Update passes this to rules_ as shopOpen and stops the sparkles while it is set.
        gamePausedByShop_ = true;
        PopupSteps::SetInput(HubPaths::InspiradoButton, false);
        return;
    }
    PopupSteps::Play(gChallengeScreenRoot, "hide");
    PopupSteps::SetInput(HubPaths::InspiradoButton, false);
}

void ChallengeScreen::OnChildClosing(UIController* child) {
    if (child == nullptr || child->GetScreenIdCode() != kScreenShop) return;
    if (rules_.IsActive()) {
        // Taps are not taken from the statistic during the game, so those already used are
        // subtracted here. With 12 inspirado after the store and 5 taps used, 7 are left.
        rules_.SetTapsLeft(Stat("inspirado") - rules_.GetTapsUsed());
        PopupSteps::Play(gBlackout, "fadeOutBlackout");
        // The game stays held for another half second while the dark layer clears.
        ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnShopResume), kShopResumeSeconds, 0);
        return;
    }
    PopupSteps::SetEnabled(gSoloPanel, true);
    PopupSteps::SetEnabled(gPlusTex, Stat("energy_drinks") < 1);
    PopupSteps::SetInput(gSoloPanel, true);
    RefreshOkButtonLook();
    // Drinks or inspirado may have been bought, so the musician's energy and the drink button are
    // worked out again.
    if (ComponentVEKList* picker = ListOf(gMusicianPicker)) OnMusicianPicked(picker, picker->GetCurrentIndex());
    PopupSteps::Play(gChallengeScreenRoot, "unhide");
    PopupSteps::SetInput(HubPaths::InspiradoButton, true);
    PopupSteps::SetText(gInspiradoValue, std::to_string(Stat("inspirado")), false);
}

// Undoes what OnChildOpening did for a running game. Update goes on with the rules from the next
// frame.
void ChallengeScreen::OnShopResume(intptr_t) {
    PopupSteps::SetInput(gGameRoot, true);
    gamePausedByShop_ = false;
    PopupSteps::SetInput(HubPaths::InspiradoButton, true);
    if (Gantry::Component* button = RequireComponent(HubPaths::InspiradoButton)) button->SetLayer(1);
}

void ChallengeScreen::OpenShopInspirado() {
    if (MainGameScreen* hub = Hub()) hub->OpenShopInspirado(this);
}

bool ChallengeScreen::Close() {
    if (!IsOpen()) return false;
    // Kept so that the store can reopen the panel for the same musician.
    lastMusician_ = musician_;
    musician_ = nullptr;
    committing_ = false;
    // Decides which file to unload, so it must be read before UnloadGameScreen clears it.
    if (gameScreenLoaded_) {
        PopupSteps::SetInput(HubPaths::InspiradoButton, true);
        UnloadGameScreen();
    } else {
        UnloadPanelScreen();
    }
    // The flags and the rules are reset here as well, since a close may come in the middle of a
    // game.
    rules_.Stop();
    gamePausedByShop_ = false;
    collectPending_ = false;
    // Closing and finishing follow directly on each other, because the slide-out has already been
    // played.
    UIController::Close();
    UIController::FinishClose();
    return true;
}

void ChallengeScreen::UnloadPanelScreen() {
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kPanelScreen);
    // The listeners and options belong to the file just dropped, so the next opening has to build
    // them again.
    SetBuilt(false);
}

void ChallengeScreen::UnloadGameScreen() {
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kGameScreen);
    SetBuilt(false);
    gameScreenLoaded_ = false;
}

// With four players in the band and one solo played, 3 are left. Outside the solo window there are
// none, and a band without a playing member gives 1.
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
    // A new window: everyone may play again.
    soloedMusicians_.clear();
    soloWindowOpen_ = true;
}

// ---- the solo game ----

void ChallengeScreen::StartSoloGame() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    // The stage is loaded when the panel is gone, so its listeners are added here and not in
    // Build.
    if (ui.FindLoadedScreen(kGameScreen) == nullptr) ui.DisplayScreen(kGameScreen);
    PopupSteps::SetEnabled(gStage, true);
    for (ComponentPath* path : {&gStage, &gMp3})
        if (Gantry::Component* c = RequireComponent(*path))
            c->OnAnimationFinishedEvent.AddListener(this, &ChallengeScreen::OnAnimationFinished);
    if (auto* button = gSoloButton.ResolveAs<ComponentButtonPush>())
        button->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &ChallengeScreen::OnSoloButtonPressed));
    if (auto* button = gCollectButton.ResolveAs<ComponentButtonPush>())
        button->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &ChallengeScreen::OnCollectPressed));
    if (Gantry::Component* root = RequireComponent(gGameRoot))
        root->OnAnimationFinishedEvent.AddListener(this, &ChallengeScreen::OnAnimationFinished);
    if (Gantry::Component* collect = RequireComponent(gCollectButton))
        collect->SetProperty<Gantry::Vector3>("scale", Gantry::Vector3{0.0f, 0.0f, 0.0f});
    // The stage is dressed before the model hears of the solo, because the notice below may start
    // the game's display at once.
    PrepareStage();

    BandModel* model = BandModel::GetInstance();
    model->StartSolo(musician_, soloLevel_);
    model->SetPhase(kPhaseSolo);
    // Both flags come before the notice: OnMusicianDidStartSolo returns at once while
    // gameScreenLoaded_ is false, and the HUD would stay empty.
    SetBuilt(true);
    gameScreenLoaded_ = true;
    // The hub passes the notice on to OnMusicianDidStartSolo before this returns.
    EventBus::GetInstance()->Post("MusicianDidStartSolo", reinterpret_cast<intptr_t>(musician_));
}

void ChallengeScreen::OnMusicianDidStartSolo() {
    // A repeated notice must not reset a game that is already running.
    if (!gameScreenLoaded_ || rules_.IsActive()) return;
    // The point rate comes from the musician's value in the chosen attribute and the solo's level.
    // The taps are the inspirado left after the entry price.
    rules_.Reset(SoloRules::PointRate(AttributeOf(musician_, soloIndex_), soloLevel_), Stat("inspirado"));
    PopupSteps::SetEnabled(gGameRoot, true);
    if (MainGameScreen* hub = Hub()) {
        (void)hub;
        if (Gantry::Component* buckets = RequireComponent(HubPaths::Buckets)) buckets->PlayAnimation("startSolo", true);
    }
    for (ComponentPath* bar : {&gBar, &gBarOverlay})
        if (Gantry::Component* c = RequireComponent(*bar)) c->SetProperty<float>("width", kBarFullWidth);
    collectPending_ = false;
    collected_ = false;
    // Not a level the equalizer shows, so the first active frame counts as a change and sets the
    // columns.
    eqLevel_ = -1;
    // One column shows the level exactly, and it is a different one from solo to solo. The others
    // stay at or below it.
    eqLeadColumn_ = std::rand() % kEqColumns;
    SetupSoloHud();
}

void ChallengeScreen::SetupSoloHud() {
    // The clamp guards the table should no type have been picked yet.
    const SoloOption& option = kSoloTable[std::clamp(soloIndex_, 0, kSoloOptions - 1)];
    if (Gantry::Component* anchor = RequireComponent(gMusicianAnchor))
        for (const char* kind : {kStandardFlyingPoints, kBonusFlyingPoints})
            for (int32_t i = 0; i < SoloRules::kFlyingSprites; ++i) {
                Gantry::Component* point = anchor->FindComponent((std::string(kind) + std::to_string(i)).c_str());
                if (point == nullptr) continue;
                // The flying points wear the icon of the chosen attribute. They stay clear until
                // FlyTallyPoints sends them off.
                point->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(option.icon));
                if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(point)) texture->ApplySpriteFrameName();
                if (auto node = ComponentNodeAdapter::GetForComponent(point)) node->SetOpacity(0);
            }
    for (ComponentPath* area : {&gBonusArea, &gStandardArea}) {
        Gantry::Component* c = RequireComponent(*area);
        ChallengeScreenSetColour(Child(c, ".Label"), option.colour);
        if (Gantry::Component* value = Child(c, ".Value")) {
            // Bright outline and dark filling, so the number stands out against its own colour.
            value->SetProperty<Gantry::Colour>("strokeColour", option.colour);
            ChallengeScreenSetColour(value, option.dark);
        }
        ShowAreaValue(*area, "+0");
    }
    if (Gantry::Component* area = RequireComponent(gAnimatedInspirado))
        for (int32_t i = 0; i < SoloRules::kMaxFlights; ++i)
            if (auto node = ComponentNodeAdapter::GetForComponent(
                    area->FindComponent((".AnimatedInspirado_" + std::to_string(i)).c_str()))) {
                // A sprite may have been left in mid-flight, so it goes back to its start and out
                // of sight.
                node->SetOpacity(0);
                node->SetPosition({0.0f, 0.0f});
            }
}

void ChallengeScreen::StartSolo() {
    // The stage must be up. A second call would start the clock again.
    if (!gameScreenLoaded_ || rules_.IsActive()) return;
    rules_.Start();
    sparkleTimer_ = 1.0f;
    // The player may run out of taps, so the way to the store is opened for the game.
    PopupSteps::SetInput(HubPaths::InspiradoButton, true);
    PopupSteps::Play(gGameRoot, "startSolo");
    MainGameScreen* hub = Hub();
    if (hub == nullptr || hub->GetSeams().effects == nullptr) return;
    IScreenEffects* effects = hub->GetSeams().effects;
    Gantry::Component* anchor = RequireComponent(gMusicianAnchor);
    // The effects live in world space while the offsets are given from the musician's anchor.
    // Without an anchor the offsets are used as they are.
    auto at = [anchor](float x, float y) {
        const Gantry::Vector2 p = anchor != nullptr ? anchor->LocalToWorld({x, y}) : Gantry::Vector2{x, y};
        return Gantry::Vector3{p.x, p.y, 0.0f};
    };
    effects->StartEffect("soloMiddle", "soloMiddle", 2, at(0.0f, -5.0f));
    effects->StartEffect("soloFogBack", "soloFogBack", 2, at(0.0f, 50.0f));
    effects->StartEffect("soloFront", "soloFront", 3, at(0.0f, 50.0f));
    for (const char* effect : {"soloFogBack", "soloFront", "soloMiddle"}) effects->SetEffectOption(effect, 1);
}

void ChallengeScreen::Update(float dt) {
    UIController::Update(dt);
    // The panel needs no work per frame.
    if (!gameScreenLoaded_) return;
    BandModel* model = BandModel::GetInstance();
    // The hint popup holds the whole game, the equalizer included.
    if ((model->GetPauseReasons() & kPauseHint) != 0) return;
    UpdateEqualizer(dt);
    SoloFrame frame;
    frame.dt = dt;
    // The rules are stepped even while the store is open, and it is up to them to hold what must
    // wait.
    frame.shopOpen = gamePausedByShop_;
    frame.fastMode = model->IsFastMode();
    frame.inspirado = Stat("inspirado");
    if (rules_.IsActive() && !gamePausedByShop_) UpdateSparkles(dt);
    // The handlers from OnIdleNudge to OnFlamesOn can be called from inside this step, so the
    // state may have changed when it returns.
    rules_.Step(frame, *this);
    // Drawn after the step, so the bars show this frame's time and not the last one's.
    if (Gantry::Component* c = RequireComponent(gBar)) c->SetProperty<float>("width", rules_.GetBarWidth());
    if (Gantry::Component* c = RequireComponent(gBarOverlay)) c->SetProperty<float>("width", rules_.GetBarWidth());
}

void ChallengeScreen::UpdateEqualizer(float dt) {
    if (rules_.IsActive() && !gamePausedByShop_) {
        // The level rises by 14 for each whole step of intensity above 1: an intensity of 1.5
        // gives 7.
        const int32_t level = static_cast<int32_t>((static_cast<double>(rules_.GetIntensity()) - 1.0) * 14.0);
        // The other columns hang up to 2 cells below the lead, and from level 12 on up to 1, which
        // makes a high level look denser.
        const int32_t spread = level < 12 ? 3 : 2;
        // A new level moves the columns at once instead of waiting for their timers.
        if (level != eqLevel_) {
            eqLevel_ = level;
            eqHeights_[eqLeadColumn_] = static_cast<float>(level);
            for (int32_t c = 0; c < kEqColumns; ++c) {
                if (c == eqLeadColumn_) continue;
                eqHeights_[c] = static_cast<float>(std::max(level - std::rand() % spread, 0));
                eqTimers_[c] = static_cast<float>(std::rand() % 20) / 100.0f;
            }
        } else {
            for (int32_t c = 0; c < kEqColumns; ++c) {
                if (c == eqLeadColumn_) continue;
                // At a steady level each column waits for its own 0 to 0.19 seconds and then takes
                // a new height, so they do not jump together.
                eqTimers_[c] -= dt;
                if (eqTimers_[c] < 0.0f) {
                    eqTimers_[c] = static_cast<float>(std::rand() % 20) / 100.0f;
                    eqHeights_[c] = static_cast<float>(std::max(level - std::rand() % spread, 0));
                }
            }
        }
    } else if (!rules_.IsActive()) {
        // After the game all columns sink together, one cell at a time down to 0, on the first
        // column's timer. While the store holds a running game neither branch applies and they
        // stand still.
        eqTimers_[0] -= dt;
        if (eqTimers_[0] < 0.0f) {
            eqTimers_[0] = static_cast<float>(std::rand() % 20) / 100.0f;
            for (float& height : eqHeights_) height = std::max(height - 1.0f, 0.0f);
        }
    }
    Gantry::Component* mp3 = RequireComponent(gMp3);
    if (mp3 == nullptr) return;
    for (int32_t c = 0; c < kEqColumns; ++c) {
        Gantry::Component* column = mp3->FindComponent(("@Column_" + std::to_string(c)).c_str());
        if (column == nullptr) continue;
        for (int32_t r = 0; r < kEqCells; ++r) {
            char cell[32];
            char lit[32];
            std::snprintf(cell, sizeof cell, ".it_%d_%d", c, r);
            std::snprintf(lit, sizeof lit, ".it_on_%d_%d", c, r);
            // A height of 3 lights the cells 0, 1 and 2.
            if (Gantry::Component* on = Child(Child(column, cell), lit)) on->SetEnabled(eqHeights_[c] > r);
        }
    }
}

void ChallengeScreen::OnSoloButtonPressed(ComponentButtonPush*) {
    // The rules decide what a tap does. A refused one gets the sound for something not available,
    // and an ignored one gets no answer.
    switch (rules_.Tap()) {
        case SoloTap::Ignored: return;
        case SoloTap::Taken:
            // The counter shows the taps left and not the statistic, which has not been lowered
            // yet.
            if (MainGameScreen* hub = Hub()) hub->GetCounters().ShowInspiradoValue(rules_.GetTapsLeft());
            PlaySound(kSoundTap);
            return;
        case SoloTap::Refused: PlaySound(kSoundNotAvailable); return;
    }
}

void ChallengeScreen::OnIdleNudge() {
    Jiggle(gSoloButton);
    PopupSteps::Play(gFlames, "startSolo");
}

void ChallengeScreen::OnSpawnPoint(SoloPointKind kind) {
    // The flying icon is a picture only. The point itself counts when it lands, after
    // kPointFlightSeconds, and its kind travels along as the call's value.
    if (ISoloStudio* studio = Studio()) studio->LaunchAttributeIcon(musician_, soloIndex_, kind == SoloPointKind::Bonus);
    ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnPointLanded), SoloRules::kPointFlightSeconds,
                           static_cast<intptr_t>(kind));
}

// With a count of 3 the points leave after 0, 1 and 2 times kBurstSpacing, the first one without a
// wait.
void ChallengeScreen::OnBonusBurst(int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnBurstPoint),
                               static_cast<float>(i) * SoloRules::kBurstSpacing, 0);
}

void ChallengeScreen::OnBurstPoint(intptr_t) {
    OnSpawnPoint(SoloPointKind::Bonus);
}

void ChallengeScreen::OnPointLanded(intptr_t kindValue) {
    // The call was delayed, and the stage may have been unloaded since the point took off.
    if (!IsBuilt() || !gameScreenLoaded_) return;
    const auto kind = static_cast<SoloPointKind>(kindValue);
    // LandPoint gives the new count for this kind, which is what the area shows.
    const int32_t count = rules_.LandPoint(kind);
    ComponentPath& area = kind == SoloPointKind::Standard ? gStandardArea : gBonusArea;
    ShowAreaValue(area, "+" + std::to_string(count));
    // Points still land after time is up. They are counted and shown but no longer pop.
    if (rules_.IsActive()) {
        PopupSteps::Play(area, "pop");
        if (count == 1) PopupSteps::Play(area, "popFirst");
    }
    PopupSteps::Play(area, "shakeScreen");
    PlaySound(kSoundPointEarned + std::rand() % 4);
    // Collect may be pressed with points in the air. The last one to land then starts the tally
    // that OnCollectPressed put off.
    if (collectPending_ && rules_.GetPointsInFlight() == 0) {
        collectPending_ = false;
        TallyPoints();
    }
}

void ChallengeScreen::OnDoubleTime(bool doubled) {
    Gantry::Component* overlay = RequireComponent(gBarOverlay);
    if (overlay == nullptr) return;
    if (!doubled) {
        // Asked first, because playing the animation again while it runs would send it back to its
        // start.
        if (!overlay->IsAnimationPlaying("noPulse", false)) overlay->PlayAnimation("noPulse", false);
        return;
    }
    if (!overlay->IsAnimationPlaying("pulse", false)) overlay->PlayAnimation("pulse", false);
    Gantry::Component* flames = RequireComponent(gFlames);
    // The flames are turned off if they are really showing, with the text at nearly full opacity,
    // and if that animation is not running already.
    if (flames == nullptr || flames->IsAnimationPlaying("off", true)) return;
    auto* font = dynamic_cast<Gantry::ComponentVisual*>(flames->FindComponent(".FlamesLeft.FlamesLeftFont"));
    if (font != nullptr && font->GetColour().a >= 254) flames->PlayAnimation("off", true);
}

void ChallengeScreen::OnTimeUp() {
    OnSoloFinished();
    // The rules have stopped, so from now on this timer paces the sinking equalizer.
    eqTimers_[0] = static_cast<float>(std::rand() % 20) / 100.0f;
    // The time is over, so the solo button takes no more presses.
    PopupSteps::SetInput(gSoloButton, false);
}

void ChallengeScreen::OnLaunchFlight(int32_t slot, int32_t order) {
    Gantry::Component* area = RequireComponent(gAnimatedInspirado);
    Gantry::Component* sprite = area != nullptr
                                    ? area->FindComponent((".AnimatedInspirado_" + std::to_string(slot)).c_str())
                                    : nullptr;
    Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(sprite);
    if (!node) return;
    node->SetOpacity(0);
    node->SetPosition({0.0f, 0.0f});
    // The sprite appears at the button, waits 0.1 seconds for each place in the order and then
    // follows the path. At the end it fades and returns to its start, so the slot can be used
    // again.
    node->RunAction(Sequence::Create(FadeIn::Create(0.001f), DelayTime::Create(static_cast<float>(order) * 0.1f),
                                     EaseIn::Create(FollowPath::Create(0.3f, FlightPath()), 2.0f),
                                     Spawn::Create(FadeOut::Create(0.001f), MoveTo::Create(0.01f, {0.0f, 0.0f}), nullptr),
                                     nullptr));
}

// The musician in the studio and the flames on the player are lit together. OnFlamesOn lights the
// flames without the musician.
void ChallengeScreen::OnFireStart() {
    if (ISoloStudio* studio = Studio()) studio->StartMusicianOnFire(musician_, soloIndex_);
    PopupSteps::Play(gFlames, "on");
}

void ChallengeScreen::OnFireEnd() {
    if (ISoloStudio* studio = Studio()) studio->EndMusicianOnFire(musician_);
    PopupSteps::Play(gFlames, "off");
}

void ChallengeScreen::OnFlamesOn() {
    PopupSteps::Play(gFlames, "on");
}

void ChallengeScreen::OnSoloFinished() {
    BandModel* model = BandModel::GetInstance();
    // The phase serves as a guard: once it has moved on, a second call has no effect.
    if (model->GetPhase() != kPhaseSolo) return;
    rules_.Stop();
    // Its end brings up the collect button, by way of OnAnimationFinished.
    PopupSteps::Play(gMp3, "finishSoloEarly");
    PopupSteps::SetInput(HubPaths::InspiradoButton, false);
    // Pops still running on the anchor would disturb the closing one.
    PopupSteps::StopAll(gMusicianAnchor);
    PopupSteps::Play(gMusicianAnchor, "popFinish");
    model->SetPhase(kPhaseAdvance);
    PlaySound(kSoundComplete);
}

// ---- collection ----

void ChallengeScreen::OnCollectPressed(ComponentButtonPush*) {
    BandModel* model = BandModel::GetInstance();
    // collected_ stops a second press while the button is being hidden. The phase test refuses one
    // that comes before the model has ended the solo.
    if (model->GetPhase() != kPhaseSoloDone || collected_) return;
    collected_ = true;
    PopupSteps::Play(gCollectButton, "hideCollectPoints");
    // Fire can outlast the game, and it has to be out before the points fly off.
    if (rules_.IsOnFire()) {
        if (ISoloStudio* studio = Studio()) studio->EndMusicianOnFire(musician_);
        rules_.PutOutFire();
        PopupSteps::Play(gFlames, "off");
    }
    // During the game the taps were counted in rules_ alone. They are handed to the model here in
    // one sum.
    model->AddSoloInspirado(-rules_.GetTapsUsed());
    if (rules_.GetPointsInFlight() != 0) {
        collectPending_ = true;
    } else {
        TallyPoints();
    }
}

// Plans the whole collection ahead as delayed calls: numbers counting down, sprites flying, points
// added to the song, and the finish after the last of them.
void ChallengeScreen::TallyPoints() {
    if (musician_ != nullptr)
        LocalScriptServer::GetInstance()->RecordSoloResult(soloIndex_, static_cast<float>(rules_.GetTotalPoints()),
                                                           rules_.GetBonusPoints(), musician_->name);
    MainGameScreen* hub = Hub();
    if (hub != nullptr) hub->ShowSongSlotRaised();
    // Copies for the display to count down, so the totals in rules_ stay whole.
    tallyStandard_ = rules_.GetStandardPoints();
    tallyBonus_ = rules_.GetBonusPoints();
    const int32_t standard = tallyStandard_;
    const int32_t bonus = tallyBonus_;
    // Each point gets two calls: its area loses one when the sprite leaves, and the song gains one
    // kTallyLanding later, when it arrives.
    for (int32_t k = 0; k < standard; ++k) {
        const float at = SoloRules::kTallyStep * static_cast<float>(k);
        ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnStandardCountDown), at, 0);
        ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnAddToSong),
                               SoloRules::kTallyLanding + at, 0);
    }
    for (int32_t k = 0; k < bonus; ++k) {
        // The bonus points run 0.011 seconds behind the standard ones. FlyTallyPoints uses the
        // same figure, so numbers and sprites stay together.
        const float at = 0.011f + SoloRules::kTallyStep * static_cast<float>(k);
        ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnBonusCountDown), at, 0);
        ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::OnAddToSong),
                               SoloRules::kTallyLanding + at, 0);
    }
    FlyTallyPoints(standard, bonus);
    // TallyDuration has to cover the last landing, as the stage starts to leave when it is over.
    ScheduleControllerCall(this, ControllerCall(this, &ChallengeScreen::FinishSoloSequence),
                           SoloRules::TallyDuration(standard, bonus), 0);
    PlaySound(kSoundCollect);
}

void ChallengeScreen::FlyTallyPoints(int32_t standard, int32_t bonus) {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    Gantry::Component* icon = RequireComponent(gSongAttributeIcon.GetPath() + std::to_string(soloIndex_));
    Gantry::Component* anchor = RequireComponent(gMusicianAnchor);
    if (icon == nullptr || anchor == nullptr) return;
    const Gantry::Vector2 target = icon->LocalToWorld({0.0f, -200.0f});
    const float scale = ui.GetUniformScale();
    // World distances are turned into local ones. On a screen scaled to 0.8 a distance of 80
    // becomes 100, and above a scale of 1 it is left as it is.
    const float d = scale <= 1.0f ? scale : 1.0f;
    struct Kind {
        const char* parent;
        int32_t points;
        float delay;
        float c1x, c2x;
    };
    const Kind kinds[] = {{kStandardFlyingPoints, standard, 0.0f, 50.0f, 80.0f},
                          {kBonusFlyingPoints, bonus, 0.011f, -100.0f, -380.0f}};
    for (const Kind& kind : kinds) {
        // The sprites share a parent, so the first one is enough to find where they start.
        Gantry::Component* first = anchor->FindComponent((std::string(kind.parent) + "0").c_str());
        Gantry::Component* parent = first != nullptr ? first->GetParent() : nullptr;
        if (parent == nullptr) continue;
        const Gantry::Vector2 from = parent->LocalToWorld({0.0f, 0.0f});
        const Gantry::Vector2 delta{(target.x - from.x) / d, (target.y - from.y) / d};
        // The end point comes first, then two control points at a third and two thirds of the
        // height. For a height of 300 they lie at 100 and 200. The side offsets bend the two kinds
        // of points apart.
        const float curve[6] = {delta.x, delta.y, kind.c1x, delta.y / 3.0f, kind.c2x, 2.0f * delta.y / 3.0f};
        for (int32_t i = 0; i < SoloRules::kFlyingSprites; ++i) {
            Gantry::Component* sprite = anchor->FindComponent((std::string(kind.parent) + std::to_string(i)).c_str());
            Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(sprite);
            // There are more points than sprites, so the sprites share them out and each flies as
            // often as its part requires. A sprite without a part stays hidden.
            const int32_t repeats = SoloRules::FlightRepeats(kind.points, i);
            if (!node || repeats == 0) continue;
            node->SetOpacity(0);
            node->SetScale(2.5f);
            // After landing, the sprite fades, steps back by the same distance and takes its
            // larger size again. The repeat relies on that, as the curve is relative to where the
            // sprite is.
            TimedAction* flight = Sequence::Create(
                Spawn::Create(Spawn::Create(FadeIn::Create(0.024f), ScaleTo::Create(SoloRules::kTallyLanding, 1.0f), nullptr),
                              BezierMove::Create(SoloRules::kTallyLanding, curve), nullptr),
                FadeOut::Create(0.00001f), MoveBy::Create(0.00001f, {-delta.x, -delta.y}),
                ScaleTo::Create(0.00001f, 2.0f), nullptr);
            node->RunAction(Sequence::Create(
                DelayTime::Create(static_cast<float>(i) * SoloRules::kTallyStep + kind.delay),
                Repeat::Create(flight, repeats), nullptr));
        }
    }
}

void ChallengeScreen::OnStandardCountDown(intptr_t) {
    // Begins at the full count and is called once per point, so it ends at 0.
    --tallyStandard_;
    ShowAreaValue(gStandardArea, std::to_string(tallyStandard_));
}

void ChallengeScreen::OnBonusCountDown(intptr_t) {
    --tallyBonus_;
    ShowAreaValue(gBonusArea, std::to_string(tallyBonus_));
}

void ChallengeScreen::OnAddToSong(intptr_t) {
    // One point per landing, for standard and bonus points alike, so the song's number rises in
    // step with the sprites.
    if (MainGameScreen* hub = Hub()) hub->GetCounters().AddToSongAttribute(soloIndex_, 1);
}

void ChallengeScreen::FinishSoloSequence(intptr_t) {
    BandModel* model = BandModel::GetInstance();
    // Reported while the tutorial still stands at the first solo, not after later ones.
    if (Stat("tutorial") == kTutorialAfterFirstSolo) AnalyticsReporter::GetInstance().TrackTutorialStep("T008");
    MainGameScreen* hub = Hub();
    if (hub != nullptr && hub->GetSeams().effects != nullptr) {
        Gantry::Component* anchor = RequireComponent(gMusicianAnchor);
        auto at = [anchor](float y) {
            const Gantry::Vector2 p = anchor != nullptr ? anchor->LocalToWorld({0.0f, y}) : Gantry::Vector2{0.0f, y};
            return Gantry::Vector3{p.x, p.y, 0.0f};
        };
        // Each effect moves 1000 away from where StartSolo put it, -5 to 995 and 50 to 1050, which
        // takes it off with the stage. They are stopped when finishSolo is over.
        hub->GetSeams().effects->MoveEffect("soloMiddle", at(995.0f));
        hub->GetSeams().effects->MoveEffect("soloFogBack", at(1050.0f));
        hub->GetSeams().effects->MoveEffect("soloFront", at(1050.0f));
    }
    StopDust(true);
    PopupSteps::Play(gStandardArea, "hide");
    PopupSteps::Play(gBonusArea, "hide");
    // When this animation ends, OnAnimationFinished closes the screen.
    PopupSteps::Play(gGameRoot, "finishSolo");
    if (Gantry::Component* buckets = RequireComponent(HubPaths::Buckets)) buckets->PlayAnimation("finishSolo", true);
    model->SetPhase(kPhaseAdvance);

    // The state word has to match exactly, as it does in SetupSoloStage.
    if (musician_ != nullptr && musician_->stateCode == kRoleDrummer) {
        LocalScriptServer* server = LocalScriptServer::GetInstance();
        const int32_t left = server->GetStat("numDrumSolosLeftForUnlock");
        // At 0 the unlock has happened and nothing more is counted. Going from 1 to 0 sets the
        // unlock and posts it, so that happens once.
        if (left != 0) {
            server->SetStat("numDrumSolosLeftForUnlock", left - 1);
            if (left - 1 == 0) {
                server->SetStat("unlock_sherman_classic", 1);
                EventBus::GetInstance()->Post("shermanclassicUnlock", 0);
            }
            // Saved at once, so the count is not lost if the game is left now.
            server->SaveNow();
        }
    }
}

void ChallengeScreen::EndSoloCleanup() {
    musician_ = nullptr;
    lastMusician_ = nullptr;
    // The musicians are forgotten in either case. What follows touches the stage and is pointless
    // once it is gone.
    if (!gStage.Exists()) return;
    if (ISoloStudio* studio = Studio()) studio->RestoreView();
    MainGameScreen* hub = Hub();
    if (hub != nullptr && hub->GetSeams().effects != nullptr)
        for (const char* effect : {"soloFogBack", "soloFront", "soloMiddle"}) hub->GetSeams().effects->StopEffect(effect);
    // The overlays show nodes that come from the studio, so they let go of them here.
    ClearOverlays();
}

}  // namespace Tunemoor

namespace Tunemoor {

// ---- the stage ----

void ChallengeScreen::PrepareStage() {
    // The inspirado sprites play their animation out of sight until a tap flies them.
    if (Gantry::Component* area = RequireComponent(gAnimatedInspirado))
        for (int32_t i = 0; i < SoloRules::kMaxFlights; ++i) {
            // The same numbered names are used by OnLaunchFlight, whose slot must therefore stay
            // below kMaxFlights.
            Gantry::Component* sprite = area->FindComponent((".AnimatedInspirado_" + std::to_string(i)).c_str());
            if (auto* host = dynamic_cast<ComponentMusicianDragDropArea*>(sprite)) {
                Gantry::SmartPtr<SpriteNode> node(new SpriteNode());
                node->SetAnimationByName("Inspirado");
                host->SetNode(node.Get());
            }
            if (auto adapter = ComponentNodeAdapter::GetForComponent(sprite)) adapter->SetOpacity(0);
        }
    // Each mote holds the three sparkles, one of them lit.
    Gantry::Component* dust = RequireComponent(gDust);
    // Keeps the new motes at hand for the second loop. A place whose component is missing stays
    // null and is skipped there.
    std::array<Gantry::SmartPtr<SceneNode>, kDustMotes> motes;
    for (int32_t i = 0; i < kDustMotes && dust != nullptr; ++i) {
        auto* host = dynamic_cast<ComponentMusicianDragDropArea*>(
            dust->FindComponent((std::string(kDustMote) + std::to_string(i)).c_str()));
        if (host == nullptr) continue;
        Gantry::SmartPtr<SceneNode> mote(new SceneNode());
        for (int32_t k = 0; k < kSparkleKinds; ++k) {
            Gantry::SmartPtr<SpriteNode> sparkle(new SpriteNode());
            sparkle->SetSpriteFrameByName(kSparkleFrames[k]);
            // The second k is the tag by which the sparkles are found again, both just below and
            // in UpdateSparkles.
            mote->AddChild(sparkle.Get(), k, k);
        }
        const int32_t lit = std::rand() % kSparkleKinds;
        // The three lie on top of each other, and the opacity picks the one that is seen.
        for (int32_t k = 0; k < kSparkleKinds; ++k) mote->GetChildByTag(k)->SetOpacity(k == lit ? 255 : 0);
        host->SetNode(mote.Get());
        motes[i] = mote;
    }
    (void)FlightPath();
    // The overlays may still show nodes from the last solo. SetupSoloStage fills them at the end.
    ClearOverlays();
    if (Gantry::Component* anchor = RequireComponent(gMusicianAnchor))
        for (const char* kind : {kStandardFlyingPoints, kBonusFlyingPoints})
            for (int32_t i = 0; i < SoloRules::kFlyingSprites; ++i)
                if (auto node = ComponentNodeAdapter::GetForComponent(
                        anchor->FindComponent((std::string(kind) + std::to_string(i)).c_str())))
                    node->SetOpacity(0);
    // The motes drift down through the spotlight, one more each second, and
    // fade out before they start again.
    for (int32_t i = 0; i < kDustMotes; ++i) {
        const int32_t a = std::rand() % 70, b = std::rand() % 5, c = std::rand() % 70, d = std::rand() % 5;
        const int32_t e = std::rand() % 70, f = std::rand() % 5, g = std::rand();
        SceneNode* mote = motes[i].Get();
        if (mote == nullptr) continue;
        // End point first, then the two control points, as in FlyTallyPoints. The heights are
        // about 80, 160 and 240, so the way down is even, and the random sides of up to 35 make it
        // waver.
        const float curve[6] = {static_cast<float>(e - 35),           static_cast<float>(f + 240),
                                static_cast<float>(a - 35) * 0.8f,    static_cast<float>(b + 80),
                                static_cast<float>(c - 35) * 0.9f,    static_cast<float>(d + 160)};
        // A drift lasts 12 or 13 seconds, so the motes do not keep step with one another.
        const float seconds = 12.0f + static_cast<float>(g % 2);
        mote->SetPosition({0.0f, 0.0f});
        mote->SetOpacity(255);
        // Starts by going back to the top, since each round leaves the mote at the bottom. The
        // fade takes up the last 2 seconds of the way.
        TimedAction* drift = Sequence::Create(
            MoveTo::Create(0.03f, {0.0f, 0.0f}), FadeIn::Create(0.05f),
            Spawn::Create(BezierMove::Create(seconds, curve),
                          Sequence::Create(DelayTime::Create(seconds - 2.0f), FadeOut::Create(2.0f), nullptr), nullptr),
            nullptr);
        // A thousand rounds of 12 seconds or more last over three hours, far longer than a solo.
        mote->RunAction(Sequence::Create(DelayTime::Create(static_cast<float>(i)), Repeat::Create(drift, 1000), nullptr));
    }
    SetupSoloStage();
}

void ChallengeScreen::SetupSoloStage() {
    ISoloStudio* studio = Studio();
    if (studio == nullptr || musician_ == nullptr) return;
    // The musician takes the first overlay. The others are for the instrument, and a null entry
    // empties its overlay.
    SceneNode* shown[kOverlaySprites] = {studio->FindMusicianNode(musician_), nullptr, nullptr};
    // A drummer brings two pieces from the room and a DJ one. Other musicians are shown alone.
    if (musician_->stateCode == kRoleDrummer) {
        shown[1] = studio->FindRoomNode("drums");
        shown[2] = studio->FindRoomNode("cymbal");
    } else if (musician_->stateCode == kRoleDj) {
        shown[1] = studio->FindRoomNode("decks");
    }
    Gantry::Component* overlays = RequireComponent(gOverlays);
    for (int32_t k = 0; k < kOverlaySprites && overlays != nullptr; ++k)
        if (auto* sprite = dynamic_cast<ComponentGameLayerSprite*>(
                overlays->FindComponent((std::string(kOverlaySprite) + std::to_string(k)).c_str())))
            sprite->SetNode(shown[k]);
}

void ChallengeScreen::UpdateSparkles(float dt) {
    sparkleTimer_ -= dt;
    // The timer is negative after 1 to 1.49 seconds, and until then nothing changes.
    if (sparkleTimer_ >= 0.0f) return;
    Gantry::Component* dust = RequireComponent(gDust);
    // Six draws that may hit the same mote twice, so up to six of the ten change their sparkle.
    for (int32_t n = 0; n < 6; ++n) {
        const int32_t i = std::rand() % kDustMotes;
        const int32_t lit = std::rand() % kSparkleKinds;
        auto* host = dust != nullptr ? dynamic_cast<ComponentMusicianDragDropArea*>(
                                           dust->FindComponent((std::string(kDustMote) + std::to_string(i)).c_str()))
                                     : nullptr;
        SceneNode* mote = host != nullptr ? host->GetNode() : nullptr;
        // A mote that was not built in PrepareStage is passed over.
        if (mote == nullptr) continue;
        for (int32_t k = 0; k < kSparkleKinds; ++k)
            if (SceneNode* sparkle = mote->GetChildByTag(k)) sparkle->SetOpacity(k == lit ? 255 : 0);
    }
    sparkleTimer_ = static_cast<float>(std::rand() % 50) / 100.0f + 1.0f;
}

void ChallengeScreen::StopDust(bool fade) {
    Gantry::Component* dust = RequireComponent(gDust);
    for (int32_t i = 0; i < kDustMotes && dust != nullptr; ++i) {
        auto* host = dynamic_cast<ComponentMusicianDragDropArea*>(
            dust->FindComponent((std::string(kDustMote) + std::to_string(i)).c_str()));
        SceneNode* mote = host != nullptr ? host->GetNode() : nullptr;
        if (mote == nullptr) continue;
        // The endless drift has to stop first, or its own fades would go on changing the opacity
        // against this one.
        mote->StopAllActions();
        if (fade) mote->RunAction(FadeOut::Create(0.18f));
    }
}

// Lets go of the nodes without destroying the sprites, which SetupSoloStage fills again for the
// next solo.
void ChallengeScreen::ClearOverlays() {
    Gantry::Component* overlays = RequireComponent(gOverlays);
    for (int32_t k = 0; k < kOverlaySprites && overlays != nullptr; ++k)
        if (auto* sprite = dynamic_cast<ComponentGameLayerSprite*>(
                overlays->FindComponent((std::string(kOverlaySprite) + std::to_string(k)).c_str())))
            sprite->SetNode(nullptr);
}

}  // namespace Tunemoor
