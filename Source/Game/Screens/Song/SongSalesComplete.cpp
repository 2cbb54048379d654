/*
 * Shows what a finished song earned, pays it out and closes, with a celebration first if the song
 * was promoted. OnOpened fills the counters and queues the reveal, where a record label bonus or a
 * critical hit adds steps before the OK button. OK reports the sales to the model; CollectEarnings
 * then flies the pickups to the hub's counters and schedules the close. A promotion runs through
 * two popups whose progress is held in levelUpStage_. A pending label unlock replaces the results
 * for one opening. The steps share one sequence_, and closing ends in Detach.
 */
#include "Source/Game/Screens/Song/SongSalesComplete.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Screens/Common/HintTokens.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/HubCounters.h"
#include "Source/Game/Screens/Hub/HubPickups.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/State/CloudServices.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentPath.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "Source/Game/UI/ComponentScene.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "Source/Game/UI/UISequence.h"
#include "Source/Game/UI/UISequenceQueue.h"
#include "engine/core/math/Colour.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

// These paths are constructed in the order they are written, and ComponentPathWithSuffix needs its
// base to exist already. A new derived path therefore goes below its base, as gArrowLabel does
// below gArrow.
ComponentPath gSongSalesCompleteRoot(".SongSalesComplete");
ComponentPath gSongSalesCompletePanel(".SongSalesComplete@NewSalesCompletePanel");
ComponentPath gSongSalesCompleteBlackout =
    ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, ".Blackout");
ComponentPath gClickable = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, ".Clickable");
ComponentPath gFans = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@FansValue");
ComponentPath gCoins = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@CoinValue");
ComponentPath gDrinks = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@DrinksValue");
ComponentPath gDayCount = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@DayCountLabel");
ComponentPath gStarsRight = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@StarsRight");
ComponentPath gSongName = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@SongName");
ComponentPath gChartPos = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@ChartPos");
ComponentPath gSongSalesCompleteChartIcon =
    ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@ChartIcon");
ComponentPath gOk = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@OkButton");
ComponentPath gCombo = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@GenreLyricsCombo");
ComponentPath gResults = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@ResultsArea");
ComponentPath gSongSalesCompleteCollectibles =
    ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@Collectibles");
ComponentPath gCoinArea = ComponentPath::ComponentPathWithSuffix(gSongSalesCompleteCollectibles, ".CoinArea");
ComponentPath gSongSalesCompleteFameArea =
    ComponentPath::ComponentPathWithSuffix(gSongSalesCompleteCollectibles, ".FameArea");
ComponentPath gGenreIcon = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@GenreIcon");
ComponentPath gSongSalesCompleteMatchIcon =
    ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@GenreLyricsMatchIcon");
ComponentPath gRepeated = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@Repeated");
ComponentPath gArrow =
    ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@ChartArrowContainer");
ComponentPath gArrowLabel = ComponentPath::ComponentPathWithSuffix(gArrow, ".PositionsClimbedLabel");
ComponentPath gCritical = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@CriticalHit");
ComponentPath gSongSalesCompleteCriticalText =
    ComponentPath::ComponentPathWithSuffix(gCritical, "@ComponentText");
ComponentPath gCriticalDrink = ComponentPath::ComponentPathWithSuffix(gCritical, "@DrinkArea");
ComponentPath gBack = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@Back");
ComponentPath gConfetti = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@ConfettiLocator");

ComponentPath gLabel(".SongSalesComplete@LabelBonus");
ComponentPath gLabelPanel = ComponentPath::ComponentPathWithSuffix(gLabel, ".LabelBonusPanel");
ComponentPath gLabelTap = ComponentPath::ComponentPathWithSuffix(gLabel, ".Clickable");
ComponentPath gLabelOk = ComponentPath::ComponentPathWithSuffix(gLabelPanel, "@OkButton");
ComponentPath gLabelOkText = ComponentPath::ComponentPathWithSuffix(gLabelOk, ".ComponentText");
ComponentPath gLabelOkShine = ComponentPath::ComponentPathWithSuffix(gLabelOk, ".shineContainer");
ComponentPath gBubble = ComponentPath::ComponentPathWithSuffix(gLabelPanel, "@SpeechBubble");
ComponentPath gBubbleText = ComponentPath::ComponentPathWithSuffix(gBubble, ".Text");
ComponentPath gLabelScene = ComponentPath::ComponentPathWithSuffix(gLabelPanel, "@ComponentScene");
ComponentPath gStingerLabel = ComponentPath::ComponentPathWithSuffix(gLabel, "@Stinger.Background@Label");
ComponentPath gStingerIcon = ComponentPath::ComponentPathWithSuffix(gLabel, "@Stinger.Background@Icon");

ComponentPath gPopup1 =
    ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@ChartLevelUpPopupPanel");
ComponentPath gPopup2 =
    ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@ChartLevelUpPopupPanel2");
ComponentPath gNumber1 = ComponentPath::ComponentPathWithSuffix(gSongSalesCompletePanel, "@Number1Stinger");
ComponentPath gPopup1Ok = ComponentPath::ComponentPathWithSuffix(gPopup1, "@OkButton");
ComponentPath gPopup2Ok = ComponentPath::ComponentPathWithSuffix(gPopup2, "@OkButton");
ComponentPath gPopup2OkText = ComponentPath::ComponentPathWithSuffix(gPopup2, "@OkButtonText");
ComponentPath gStage1 = ComponentPath::ComponentPathWithSuffix(gPopup2, ".Stage1");
ComponentPath gStage2 = ComponentPath::ComponentPathWithSuffix(gPopup2, ".Stage2");
ComponentPath gTrophyArea = ComponentPath::ComponentPathWithSuffix(gPopup1, "@TrophyArea");
ComponentPath gTrophyImage = ComponentPath::ComponentPathWithSuffix(gTrophyArea, "@TrophyImage");

constexpr int32_t kSoundCollectCoin = 37;
constexpr int32_t kSoundSalesComplete = 41;
constexpr int32_t kSoundLevelUp = 70;
constexpr int32_t kSoundNumberOne = 93;
constexpr int32_t kSoundConfetti = 94;
constexpr int32_t kSoundMixerUnlock = 95;
constexpr int32_t kSoundTrophy = 96;
constexpr int32_t kSoundDrinkSpawned = 168;
constexpr int32_t kSoundLabelUnlocked = 171;

// Two roll speeds: the opening totals settle almost at once, while a bonus added later by
// RaiseRoll takes a full second to climb.
constexpr float kSongSalesCompleteRollSeconds = 0.15f;
constexpr float kBonusRollSeconds = 1.0f;
// How long a label unlock's prompt stays up before it is dismissed without a tap.
constexpr float kPromptSeconds = 5.0f;
// The value of the "tutorial" stat at which the first sales count as a tutorial step;
// PostSalesHints then moves the stat on to 8.
constexpr int32_t kSongSalesCompleteTutorialFirstSales = 7;
// This and the next two are bits of the "tutorial2" stat. Each is tested before its hint or popup
// goes out, and a bit already set holds it back.
constexpr int32_t kSongSalesCompleteLocalTopTenBit = 0x40;
constexpr int32_t kInternationalTopTenBit = 0x80;
constexpr int32_t kRoyaltiesIntroBit = 0x8000000;
// Caps the portraits filled in a line-up, whose areas are numbered MusoArea_0 to MusoArea_5.
constexpr size_t kMaxMusos = 6;
// The band's portraits under the level-up spotlights.
constexpr float kLevelUpMusoSize = 220.0f;
constexpr float kTrophySoundFadeSeconds = 0.6f;

// What the two level-up popups show for one chart, looked up by the song's chart type.
struct LevelUpRow {
    char chart;
    // These two become parts of frame names, current for popup 1 and next for popup 2. For 'L' the
    // backgrounds are charts_popup_local.png and charts_popup_national.png.
    const char* current;
    const char* next;
    // The spotlight colour goes behind each portrait in popup 1, the glow colour on popup 2.
    Gantry::Colour spotlight;
    Gantry::Colour glow;
    const char* stinger;
    const char* stageIcon;
    const char* stageText;
    const char* text1;
    const char* text2;
    // Chooses between two award icons in popup 2's Stage2: one is enabled and the other disabled.
    bool secondIcon;
    const char* trophy;
};
// The 'I' row has the same current and next, so both popups wear the international frames, and
// OnLevelUpOk1Pressed skips popup 2's first stage for it.
const LevelUpRow kLevelUps[] = {
    {'L',
     "local",
     "national",
     {245, 242, 105, 255},
     {245, 105, 240, 255},
     "LOCAL_01",
     "chart_icon_national.png",
     "NATIONAL_WELCOME",
     "TRACK5_UNLOCK",
     "TRACK5_TEXT",
     false,
     "trophy_01.png"},
    {'N',
     "national",
     "international",
     {245, 105, 240, 255},
     {105, 245, 128, 255},
     "NATIONAL_01",
     "chart_icon_international.png",
     "INTERNATIONAL_WELCOME",
     "TRACK6_UNLOCK",
     "TRACK6_TEXT",
     false,
     "trophy_02.png"},
    {'I',
     "international",
     "international",
     {81, 231, 134, 255},
     {81, 231, 134, 255},
     "INTERNATIONAL_01",
     "chart_icon_intergalactic.png",
     "WELCOME TO THE GALACTIC TOP 10",
     "International1Title",
     "International1Text",
     true,
     "trophy_03.png"},
};

// Gives null for a chart without a row, including the 0 that ChartType returns when there is no
// song. Callers must test for it.
const LevelUpRow* LevelUpFor(char chart) {
    for (const LevelUpRow& row : kLevelUps)
        if (row.chart == chart) return &row;
    return nullptr;
}

// The stat name serves twice in PostSalesHints: as the flag to set and as the prop handed to the
// studio.
struct Trophy {
    char chart;
    const char* stat;
    const char* hint;
};
constexpr Trophy kTrophies[] = {
    {'I', "trophy_3", "internationalNumberOne"},
    {'N', "trophy_2", "nationalNumberOne"},
    {'L', "trophy_1", "localNumberOne"},
};

void SongSalesCompleteSetText(Gantry::Component* c, const std::string& text) {
    if (c != nullptr) c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

// The cast yields null both for a null component and for one that is not a visual, so either is
// skipped quietly.
void SongSalesCompleteSetColour(Gantry::Component* c, const Gantry::Colour& colour) {
    if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(c)) visual->SetColour(colour);
}

void SongSalesCompleteSetFrame(Gantry::Component* c, const std::string& frame) {
    if (c == nullptr) return;
    c->SetProperty<Gantry::AsciiString>("frameName", Gantry::AsciiString(frame.c_str()));
    PopupSteps::ShowSpriteFrame(c, frame);
}

// A rolling counter from zero to its value.
void StartRoll(ComponentPath& path, int32_t value) {
    // The shown and start values are zeroed before the target is set, so the count begins from
    // nothing and not from an earlier total. The counter is left disabled; the opening sequence
    // enables it when its turn comes.
    auto* text = dynamic_cast<ComponentRollingText*>(RequireComponent(path));
    if (text == nullptr) return;
    SongSalesCompleteSetText(text, "0");
    text->shownValue = 0.0;
    text->startValue = 0.0;
    text->SetTargetValue(value, true);
    text->rollDuration = kSongSalesCompleteRollSeconds;
    text->SetEnabled(false);
    text->RebuildText();
}

// Adds to the target and not to the number on display, so a bonus that lands in mid-roll loses
// nothing. A target of 100 raised by 30 and then by 20 ends at 150, whatever was showing in
// between.
void RaiseRoll(ComponentPath& path, int32_t amount) {
    auto* text = dynamic_cast<ComponentRollingText*>(RequireComponent(path));
    if (text == nullptr) return;
    text->SetTargetValue(static_cast<int32_t>(text->GetTargetValue()) + amount, true);
    text->rollDuration = kBonusRollSeconds;
}

// A component and its descendants brought up to date at once.
void RefreshLayoutTree(Gantry::Component* c) {
    // The zero time step settles the layout without moving any time on, and each parent is updated
    // before its children.
    c->UpdateLayout(0.0f);
    for (Gantry::Component* child = c->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        RefreshLayoutTree(child);
}

std::string SongSalesCompleteUpper(std::string text) {
    // The cast matters: toupper accepts only unsigned char values and EOF, and a plain char above
    // 127 may be negative.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// The registry creates the sequence and this class keeps a bare pointer to it. Later methods clear
// and refill that one sequence, so whichever flow starts last replaces the steps of the one
// before.
SongSalesComplete::SongSalesComplete() : UIController(kScreenSongSalesComplete) {
    sequence_ = UISequenceRegistry::GetInstance().CreateSequence(kScreen);
}

SongSalesComplete::~SongSalesComplete() {}

std::unique_ptr<UIController> SongSalesComplete::Create() {
    return std::make_unique<SongSalesComplete>();
}

// Turns a label's name into its scene path: lower case, with an underscore for each space, '!',
// '-' or '.'. "Jelly Roll Jazz" gives "scenes/jelly_roll_jazz.json", and two such characters in a
// row give two underscores. A label's scene file has to be named by this rule.
std::string SongSalesComplete::LabelSceneFile(const std::string& label) {
    std::string name;
    for (char c : label) {
        if (c == ' ' || c == '!' || c == '-' || c == '.')
            name += '_';
        else
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return "scenes/" + name + ".json";
}

// Fills in the band first and the song second, at each place the token occurs. With band "Foxes",
// "[BANDNAME] by [BANDNAME]" becomes "Foxes by Foxes". Tokens are matched exactly, including case,
// and text without them comes back unchanged.
std::string SongSalesComplete::ReplaceTokens(const std::string& text, const std::string& band,
                                             const std::string& song) {
    std::string out = text;
    for (const auto& [token, value] : {std::pair<const char*, const std::string&>{"[BANDNAME]", band},
                                       std::pair<const char*, const std::string&>{"[SONGNAME]", song}}) {
        const std::string key = token;
        // The search goes on after each replacement, so a value holding the
        // token is not replaced again.
        for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + value.size()))
            out.replace(at, key.size(), value);
    }
    return out;
}

// Has to run before the screen opens, because OnOpened tests the pending flag to choose between
// the unlock and the sales. The flag then stays up until OnLabelUnlockClosed lowers it.
void SongSalesComplete::SetLabelUnlock(const std::string& label, const std::string& hint) {
    labelUnlockPending_ = true;
    unlockedLabel_ = label;
    unlockHint_ = hint;
}

// Done means the index has moved past the last action, so a cleared sequence at index 0 also
// counts as done.
bool SongSalesComplete::IsSequenceDone() const {
    return sequence_->GetCurrentIndex() >= sequence_->GetActionCount();
}

// May be null, and callers check for that. Detach lets go of the hub, so code that needs it after
// a close must fetch it first, as Close and OnSlideOutFinished do.
MainGameScreen* SongSalesComplete::Hub() const {
    return PopupSteps::HubOf(*this);
}

// The pop-in brings its own wobble sound.
void SongSalesComplete::PopInSpeechBubble() {
    AnimateComponentPopIn(RequireComponent(gBubble), 0.0f);
}

// Marked, so that the next OK can fade it.
void SongSalesComplete::PlayTrophySound() {
    MainGameScreen* hub = Hub();
    if (hub != nullptr && hub->GetSeams().audio != nullptr)
        hub->GetSeams().audio->PlaySoundMarked(kSoundTrophy, -1);
}

void SongSalesComplete::PlaySound(int32_t id) {
    // Without a hub or an audio seam the sound is dropped and the caller carries on, so no flow
    // depends on audio being present.
    MainGameScreen* hub = Hub();
    if (hub != nullptr && hub->GetSeams().audio != nullptr) hub->GetSeams().audio->PlaySound(id, -1);
}

// ---- build ----

void SongSalesComplete::Build() {
    // The screen is loaded disabled and stays that way until an opening enables its root.
    // Listeners are attached here because Unload removes the screen and marks it unbuilt, so the
    // next use needs fresh components and fresh listeners.
    PopupSteps::LoadDisabled(kScreen, gSongSalesCompleteRoot);
    // A path that does not resolve to a push button is passed over, and the remaining buttons
    // still get their handlers.
    const auto bind = [this](ComponentPath& path, void (SongSalesComplete::*method)(ComponentButtonPush*)) {
        if (auto* button = path.ResolveAs<ComponentButtonPush>())
            button->pushEvent.AddListener(ComponentButtonPush::PushListener(this, method));
    };
    bind(gOk, &SongSalesComplete::OnOkButton);
    // The full-screen tap area shares the OK button's handler, so both lead to the same payout.
    // OnOkPressed lets only the first press through.
    bind(gClickable, &SongSalesComplete::OnOkButton);
    bind(gLabelOk, &SongSalesComplete::OnLabelOkButton);
    bind(gLabelTap, &SongSalesComplete::OnLabelTap);
    bind(gPopup1Ok, &SongSalesComplete::OnLevelUpOk1);
    bind(gPopup2Ok, &SongSalesComplete::OnLevelUpOk2);
    // Both OK buttons report finished animations to one handler, which sorts them by name.
    for (ComponentPath* path : {&gOk, &gLabelOk}) {
        if (Gantry::Component* c = RequireComponent(*path))
            c->OnAnimationFinishedEvent.AddListener(this, &SongSalesComplete::OnOkAnimationFinished);
    }
    SetBuilt(true);
}

// ---- opening ----

int SongSalesComplete::OnOpened() {
    // Each opening starts with its one-time guards down: salesSent_ for the OK press, collected_
    // for the payout, hintsPosted_ for the hints and galacticFamePaid_ for the bonus fame. A guard
    // left up from the last song would silently skip that step for this one.
    presenting_ = 1;
    salesSent_ = false;
    collected_ = false;
    hintsPosted_ = false;
    galacticFamePaid_ = false;
    levelUpStage_ = kStageIdle;
    sequence_->Clear();
    // An unlock takes the whole opening: no sales sound, counters or results are set up, and the
    // song is left for a later opening.
    if (labelUnlockPending_) {
        ShowLabelUnlock();
        return 0;
    }
    PlaySound(kSoundSalesComplete);
    PopupSteps::SetEnabled(gSongSalesCompleteRoot, true);
    PopupSteps::SetEnabled(gResults, true);
    PopupSteps::SetEnabled(gSongSalesCompletePanel, true);
    // Stops whatever the root was playing and puts both level-up popups back at the start of their
    // slides, so a promotion shown earlier leaves nothing on screen.
    if (Gantry::Component* root = RequireComponent(gSongSalesCompleteRoot)) {
        root->StopAllAnimations(true);
        root->SetAnimationTime("slideInChartLevelUpPopup2", 0.0f, true);
        root->SetAnimationTime("slideInChartLevelUpPopup", 0.0f, true);
    }
    PopupSteps::SetEnabled(gPopup1, false);
    PopupSteps::SetEnabled(gPopup2, false);
    // The label's tap area answers only during an unlock prompt, and ShowLabelUnlock turns it back
    // on.
    PopupSteps::SetInput(gLabelTap, false);
    // A screen pushed without a song shows its last layout and waits for OK.
    if (song_ == nullptr) return 0;
    const SongRecord& song = *song_;

    // Starts from the base earnings alone. Label and critical bonuses are added to this counter
    // later, when their own steps run.
    StartRoll(gCoins, song.GetEarningsAfterRoyalty());
    if (Gantry::Component* combo = RequireComponent(gCombo)) {
        // The text is joined from two names that are already translated, so the component must not
        // treat the result as a key to translate again.
        combo->SetProperty<bool>("localiseText", false);
        SongSalesCompleteSetText(combo,
                                 TranslateHintText(song.genre) + " + " + TranslateHintText(song.style));
    }
    SongSalesCompleteSetFrame(RequireComponent(gGenreIcon), GenreIconFileName(song.genre.c_str()));
    SongSalesCompleteSetFrame(RequireComponent(gSongSalesCompleteMatchIcon), QualityFaceIcon(song));
    PopupSteps::SetEnabled(gArrow, false);
    PopupSteps::SetText(gSongName, SongSalesCompleteUpper(song.name), false);
    PopupSteps::SetText(gChartPos, std::to_string(song.chartHighestPosition), false);
    StartRoll(gFans, song.fans);
    SongSalesCompleteSetFrame(RequireComponent(gSongSalesCompleteChartIcon),
                              ChartIconForType(song.chartType));

    PopupSteps::SetEnabled(gCritical, false);
    // Puts the banner back at its first frame as well as hiding it, so that it starts from the
    // beginning when QueueCriticalHit shows it.
    if (Gantry::Component* critical = RequireComponent(gCritical))
        critical->SetAnimationTime("showCritical", 0.0f, true);
    PopupSteps::SetInput(gOk, true);
    PopupSteps::SetInput(gClickable, false);
    PopupSteps::SetEnabled(gSongSalesCompleteCollectibles, true);

    // The "showTotal" animation plays on each counter's parent, so the listeners go on the parents
    // too. Their handlers spawn the pickups that CollectEarnings later sends flying.
    if (Gantry::Component* fans = RequireComponent(gFans); fans != nullptr && fans->GetParent() != nullptr)
        fans->GetParent()->OnAnimationFinishedEvent.AddListener(this, &SongSalesComplete::OnFansTotalShown);
    if (Gantry::Component* coins = RequireComponent(gCoins);
        coins != nullptr && coins->GetParent() != nullptr)
        coins->GetParent()->OnAnimationFinishedEvent.AddListener(this, &SongSalesComplete::OnCoinsTotalShown);
    if (Gantry::Component* critical = RequireComponent(gCritical))
        critical->OnAnimationFinishedEvent.AddListener(this, &SongSalesComplete::OnCriticalShown);

    // Each of these animations is set to its first frame before the sequence starts; otherwise the
    // components could be seen at their resting places before they slide in.
    const std::pair<ComponentPath*, const char*> poses[] = {{&gSongSalesCompletePanel, "slideIn"},
                                                            {&gResults, "slideIn"},
                                                            {&gLabelPanel, "slideIn"},
                                                            {&gBubble, "grow"},
                                                            {&gOk, "slideOKIn"}};
    for (const auto& [path, name] : poses) {
        if (Gantry::Component* c = RequireComponent(*path)) c->SetAnimationTime(name, 0.0f, true);
    }
    // Applies the rewound poses at once, without waiting for the next layout pass.
    if (Gantry::Component* panel = RequireComponent(gSongSalesCompletePanel)) panel->UpdateLayout(0.0f);

    // The queue is only a helper that appends to sequence_. Helpers made in other methods add to
    // the same list, so steps run in the order of the calls, and nothing plays before Start.
    UISequenceQueue<SongSalesComplete> queue(*sequence_, *this);
    queue.Animate(gSongSalesCompleteBlackout, "fadeIn");
    queue.Animate(gSongSalesCompletePanel, "slideIn", 0.7f);
    queue.Show(gFans, true, 0.25f);
    queue.Call(&SongSalesComplete::SoundThump);
    // Queued by hand because the animation belongs to the counter's parent, which has no path of
    // its own here. If the counter is not found, the step is left out and the rest still runs.
    if (Gantry::Component* fans = gFans.Resolve(); fans != nullptr && fans->GetParent() != nullptr) {
        UISequenceAction& a = sequence_->GetAction(sequence_->AddAction(UISequenceActionType::PlayAnimation));
        a.SetComponent(fans->GetParent());
        a.name = "showTotal";
    }
    queue.Show(gCoins, true, 0.5f);
    queue.Call(&SongSalesComplete::SoundThump);
    if (Gantry::Component* coins = gCoins.Resolve(); coins != nullptr && coins->GetParent() != nullptr) {
        UISequenceAction& a = sequence_->GetAction(sequence_->AddAction(UISequenceActionType::PlayAnimation));
        a.SetComponent(coins->GetParent());
        a.name = "showTotal";
    }
    // A smaller number is a better place. A debut at 40 with a highest position of 12 gives "up";
    // equal positions give null, and no arrow is queued.
    const char* arrow = song.chartHighestPosition < song.chartDebutPosition   ? "up"
                        : song.chartHighestPosition > song.chartDebutPosition ? "down"
                                                                              : nullptr;
    if (arrow != nullptr) {
        queue.Show(gArrow, true);
        queue.Animate(gArrow, arrow);
        if (Gantry::Component* c = RequireComponent(gArrow)) {
            // Rewinds the arrow and lays out its whole subtree now, so that it enters from the
            // animation's first frame.
            c->SetAnimationTime(arrow, 0.0f, true);
            RefreshLayoutTree(c);
        }
    }
    // With a label bonus the sequence stops at the label's popup. The critical hit and the
    // results' OK button are left out here, and OnLabelOkPressed queues them once the bonus is
    // collected.
    if (song.secret1 != 0) {
        PopupSteps::SetEnabled(gLabelOkShine, true);
        PopupSteps::SetText(gLabelOkText, "COLLECT", false);
        QueueLabelBonus(song.recordLabel);
    } else {
        if (song.isCritical) {
            SetCriticalText();
            QueueCriticalHit();
        }
        QueueOkButton();
    }
    // The drink belongs to the critical hit, so its area is off for other songs.
    PopupSteps::SetEnabled(gCriticalDrink, song.isCritical != 0);
    sequence_->Start();

    if (Gantry::Component* drinks = RequireComponent(gDrinks);
        drinks != nullptr && drinks->GetParent() != nullptr)
        SongSalesCompleteSetColour(drinks->GetParent(), Gantry::Colour{255, 255, 255, 0});
    // A chart second is a day. A count no int holds (a damaged save)
    // reads as no whole day.
    const double held = std::trunc(static_cast<double>(song.timeAtHighestPosition));
    char days[96];
    // The range is tested before the cast, since converting a double that no int can hold is
    // undefined; NaN fails the test too and shows 0. For example, position 2 held for 3.9 seconds
    // reads "No. 2 for 3 days".
    std::snprintf(days, sizeof(days), "No. %d for %d days", song.chartHighestPosition,
                  held >= INT32_MIN && held <= INT32_MAX ? static_cast<int>(held) : 0);
    PopupSteps::SetText(gDayCount, days, false);
    if (Gantry::Component* back = RequireComponent(gBack); back != nullptr && back->GetParent() != nullptr)
        back->GetParent()->SetAnimationTime("showCritical", 0.0f, true);
    PopupSteps::SetEnabled(gStarsRight, true);
    // Only the distance is shown, with a plus sign whichever way the song moved: debut 40 and
    // highest position 12 give "+28". The arrow tells the direction.
    PopupSteps::SetText(gArrowLabel,
                        "+" + std::to_string(std::abs(song.chartHighestPosition - song.chartDebutPosition)),
                        false);
    // The notice needs both a loss of fans and a genre and style match of exactly 1.0. A match of
    // 0.99, or a song that gained no fans but lost none, leaves it off.
    PopupSteps::SetEnabled(gRepeated, song.fans < 0 && song.genreStyleMatch == 1.0f);
    confettiRunning_ = false;
    return 0;
}

void SongSalesComplete::SetCriticalText() {
    // Without a song the text falls back to "HIT!", so the call is harmless at any time.
    PopupSteps::SetText(gSongSalesCompleteCriticalText,
                        song_ != nullptr && song_->promoted ? "VIRAL HIT!" : "HIT!", false);
}

// Only appends steps: the caller starts the sequence, and queues the OK button afterwards so that
// it comes in once the hit has played. The rays are scheduled just before "showCritical" and the
// bonus coins follow after that animation has ended.
void SongSalesComplete::QueueCriticalHit() {
    PopupSteps::SetText(gDrinks, "1", false);
    UISequenceQueue<SongSalesComplete> queue(*sequence_, *this);
    queue.Show(gCritical, true);
    queue.Call(&SongSalesComplete::ScheduleCriticalRays);
    queue.Animate(gSongSalesCompletePanel, "showCritical", 1.0f, UISequenceAction::kUntilEnded);
    queue.Call(&SongSalesComplete::AddCriticalBonusCoins, 0.25f);
}

void SongSalesComplete::ScheduleCriticalRays() {
    // Uses a timer and not a sequence step, because the sequence is held by "showCritical" at that
    // point and the rays have to appear alongside it.
    ScheduleControllerCall(this, ControllerCall(this, &SongSalesComplete::CriticalRays), 1.0f, 0);
}

void SongSalesComplete::CriticalRays(intptr_t) {
    PlaySound(kSoundLevelUp);
    PopupSteps::Play(gSongSalesCompletePanel, "showCriticalRays");
}

void SongSalesComplete::AddCriticalBonusCoins() {
    // Raises the running total, so the hit's coins come on top of the base earnings and of a label
    // bonus already collected.
    if (song_ != nullptr) RaiseRoll(gCoins, song_->GetCriticalBonusAfterRoyalty());
}

// Comes last in a reveal, so OK slides in after everything that changes the totals. A critical
// song uses another slide, and OnOkAnimationFinished must know both names.
void SongSalesComplete::QueueOkButton() {
    UISequenceQueue<SongSalesComplete> queue(*sequence_, *this);
    queue.Show(gOk, true);
    queue.Call(&SongSalesComplete::SoundWhooshIn);
    queue.Animate(gOk, song_ != nullptr && song_->isCritical ? "slideOKInCritical" : "slideOKIn");
}

void SongSalesComplete::OnOkAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name,
                                              bool&) {
    const std::string finished = name.CStr();
    // Only the four entrance names go on to the pop and the shine. Without this filter the end of
    // "shineButton" itself would set off another pop.
    if (finished != "slideOKIn" && finished != "slideOKInCritical" && finished != "slideInLabelPopup3" &&
        finished != "slideOutLabelPopup")
        return;
    AnimateComponentPopIn(component, 0.0f);
    component->PlayAnimation("shineButton", true);
}

void SongSalesComplete::OnFansTotalShown(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    // Other animations on the same parent report here too, so the name is checked before a pickup
    // is spawned.
    if (std::string(name.CStr()) != "showTotal") return;
    MainGameScreen* hub = Hub();
    Gantry::Component* area = RequireComponent(gSongSalesCompleteFameArea);
    if (hub == nullptr || area == nullptr) return;
    Gantry::Component* fame = area->FindComponent("Fame.Locator");
    Gantry::Component* shadow = area->FindComponent("FameShadow.Locator");
    hub->GetPickups().SpawnPickup(PickupKind::Fame, fame, shadow, nullptr);
}

void SongSalesComplete::OnCoinsTotalShown(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    if (std::string(name.CStr()) != "showTotal") return;
    MainGameScreen* hub = Hub();
    Gantry::Component* area = RequireComponent(gCoinArea);
    if (hub == nullptr || area == nullptr) return;
    // The coins appear at the chest's locator first and the chest is set up after them;
    // CollectEarnings later flies them from there to the counter.
    hub->GetPickups().SpawnCoinPickups(area->FindComponent("CoinChest.Locator"), nullptr);
    hub->GetPickups().SetupCoinChest(nullptr);
}

void SongSalesComplete::OnCriticalShown(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    // Runs when the critical banner's own "showCritical" ends. The drink it spawns is the one
    // CollectEarnings sends to the drinks counter for a critical song.
    if (std::string(name.CStr()) != "showCritical") return;
    MainGameScreen* hub = Hub();
    Gantry::Component* area = RequireComponent(gCriticalDrink);
    if (hub == nullptr || area == nullptr) return;
    hub->GetPickups().SpawnPickup(PickupKind::Drinks, area->FindComponent("Drink.Locator"),
                                  area->FindComponent("DrinkShadow.Locator"), nullptr);
    hub->GetPickups().SetupPickupAnimation(PickupKind::Drinks, nullptr);
    PlaySound(kSoundDrinkSpawned);
}

// ---- OK and the payout ----

void SongSalesComplete::OnOkPressed() {
    // A press counts only while the screen is open, has a song and has not yet sent its sales.
    // This keeps a double tap, or a tap on both the button and the tap area, from paying twice.
    if (!IsOpen() || salesSent_ || song_ == nullptr) return;
    PopupSteps::SetEnabled(gClickable, false);
    PopupSteps::SetInput(gClickable, false);
    if (Gantry::Component* ok = RequireComponent(gOk)) {
        ok->StopAllAnimations(true);
        ok->SetProperty<bool>("inputEnabled", false);
    }
    // The hub collects once the payout's cash and fame reach the counters.
    BandModel* model = BandModel::GetInstance();
    // Both flags go up before FinishSongSales, so they are already set for anything that runs as a
    // result of that call.
    model->SetPostSalesFlagA(true);
    model->SetPostSalesFlagB(true);
    // Set before the model is called, so that a press arriving during the payout is turned away.
    salesSent_ = true;
    const SongRecord& song = *song_;
    model->FinishSongSales(song.id);
    // The quest counts only a song of this exact label whose secret1 is set, the same condition
    // that brings up the label bonus.
    if (song.recordLabel == "Jelly Roll Jazz" && song.secret1 != 0)
        model->Progress().SetQuestStat("quest_song_sellout_platinum", 1);
}

void SongSalesComplete::CollectEarnings() {
    // Repeated calls do nothing, so the pickups fly and the close is scheduled once per opening.
    if (collected_ || song_ == nullptr) return;
    collected_ = true;
    // Drops any reveal steps still waiting, so that none of them plays over the payout.
    sequence_->Clear();
    const int32_t coins = song_->GetEarningsAfterRoyalty();
    if (auto* text = dynamic_cast<ComponentRollingText*>(RequireComponent(gCoins))) {
        text->shownValue = coins;
        text->startValue = coins;
    }
    // Both times stay zero without a hub, and the close is then scheduled with no delay.
    float fameTime = 0.0f;
    float coinTime = 0.0f;
    if (MainGameScreen* hub = Hub()) {
        HubPickups& pickups = hub->GetPickups();
        // A critical hit is worth one drink, matching the "1" that QueueCriticalHit writes.
        if (song_->isCritical) pickups.FlyPickupToCounter(PickupKind::Drinks, 1, nullptr);
        fameTime = pickups.FlyPickupToCounter(PickupKind::Fame, song_->fans, nullptr);
        coinTime = pickups.FlyCoinsToChest(coins, false, nullptr);
    }
    // The close begins while the pickups are still in the air, at two thirds of the coins' flight
    // or half of the fame's, whichever is later. Flights of 1.5 and 1.2 seconds give 1.0 and 0.6,
    // so it begins after 1.0 second.
    ScheduleControllerCall(this, ControllerCall(this, &SongSalesComplete::BeginCloseCall),
                           std::max(coinTime * 2.0f / 3.0f, fameTime * 0.5f), 0);
}

// ---- closing ----

bool SongSalesComplete::IsPromoted() const {
    // The song is matched by id among the player's songs, and a trophy other than zero on that
    // entry means promoted. A song that is not in the list counts as not promoted.
    if (song_ == nullptr) return false;
    for (const PlayerSong& entry : BandModel::GetInstance()->Progress().GetPlayerSongs())
        if (entry.id == song_->id) return entry.trophy != 0;
    return false;
}

// Gives 0 without a song, a value that matches no row in the level-up table.
char SongSalesComplete::ChartType() const {
    return song_ != nullptr ? song_->chartType : 0;
}

void SongSalesComplete::BeginClose() {
    if (BandModel::GetInstance()->GetStat("tutorial") == kSongSalesCompleteTutorialFirstSales)
        AnalyticsReporter::GetInstance().TrackTutorialStep("T009");
    // A promoted song stops here: the popups take over, and their last OK does the sliding out and
    // the hints. Posting hints here as well would bring them up over the celebration.
    if (IsPromoted()) {
        ShowChartLevelUp();
        return;
    }
    sequence_->Clear();
    UISequenceQueue<SongSalesComplete> queue(*sequence_, *this);
    queue.Animate(gSongSalesCompleteRoot, "slideOut", 0.0f, UISequenceAction::kUntilEnded);
    // The callback waits behind the slide, so the screen is unloaded only once it has left the
    // view.
    queue.Call(&SongSalesComplete::OnSlideOutFinished);
    sequence_->Start();
    // Runs straight after the slide starts, while the hub can still be reached; the finished slide
    // detaches the screen.
    PostSalesHints();
}

// The immediate way out, with no slide and no popups. It gives false only when the screen was not
// open, and otherwise closes within the call.
bool SongSalesComplete::Close() {
    if (!IsOpen()) return false;
    PopupSteps::SetEnabled(gSongSalesCompleteRoot, false);
    // Running confetti means a level-up was cut short before its last OK, so the fame that OK
    // would have paid is paid here. PayGalacticFame decides by chart whether there is any.
    if (confettiRunning_) {
        StopConfetti();
        PayGalacticFame();
    }
    // A label unlock's opening shows no results: the hints of the last
    // results were posted by their own close.
    const bool hints = !labelUnlockPending_;
    // The hints reach the hub, which the close lets go of.
    MainGameScreen* hub = Hub();
    OnSlideOutFinished();
    if (hints) PostSalesHints(hub);
    return true;
}

void SongSalesComplete::OnSlideOutFinished() {
    // Both values are read before Detach, which closes the controller and lets go of the hub; read
    // afterwards they would no longer describe the opening that just ended.
    const bool wasOpen = IsOpen();
    MainGameScreen* hub = Hub();
    Detach();
    presenting_ = 0;
    // A second call, after the screen has already been closed, ends here and opens nothing.
    if (!wasOpen || song_ == nullptr) return;
    BandModel* model = BandModel::GetInstance();
    // The royalties popup waits for a song with id 2 or higher and for its bit to be unset. The
    // bit is stored even without a hub.
    if (song_->id >= 2 && !(model->GetStat("tutorial2") & kRoyaltiesIntroBit)) {
        model->SetStat("tutorial2", kRoyaltiesIntroBit);
        if (hub != nullptr) hub->OpenRoyaltiesPopup();
    }
}

// The common end of each way out. The sequence is cleared first, so no step touches components
// that are about to go, and the unload runs even if the screen was not open.
void SongSalesComplete::Detach() {
    sequence_->Clear();
    if (IsOpen()) {
        // The base class is named on purpose: the override would come back here through
        // OnSlideOutFinished while the screen still counts as open, and never end.
        UIController::Close();
        UIController::FinishClose();
    }
    Unload();
}

void SongSalesComplete::Unload() {
    // The removal is queued and not done on the spot. Marking the screen as not built makes a
    // later use go through Build again.
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    SetBuilt(false);
    AdvanceOpeningGeneration();
    sequence_->Clear();
}

void SongSalesComplete::PostSalesHints() {
    PostSalesHints(Hub());
}

// Takes the hub as an argument because Close calls it after Detach, when Hub() can no longer
// supply it. It works once per opening and accepts a null hub, skipping only the steps that need
// one.
void SongSalesComplete::PostSalesHints(MainGameScreen* hub) {
    if (song_ == nullptr || hintsPosted_) return;
    hintsPosted_ = true;
    BandModel* model = BandModel::GetInstance();
    EventBus* bus = EventBus::GetInstance();
    const SongRecord& song = *song_;
    HintController::GetInstance().SetChartNumber(song.chartHighestPosition);
    // The branches exclude each other: a number one earns its trophy hint and never a top-ten hint
    // on top.
    if (song.chartHighestPosition == 1) {
        for (const Trophy& trophy : kTrophies) {
            if (trophy.chart != song.chartType) continue;
            // The flag and the hint go out even without a hub; only the studio prop needs one. For
            // 'N' this sets "trophy_2" and posts "nationalNumberOne".
            BandModel::GetInstance()->Progress().SetFlagStat(trophy.stat, 1);
            if (hub != nullptr && hub->GetSeams().studio != nullptr)
                hub->GetSeams().studio->AddUnlockedProp(trophy.stat);
            bus->Post(trophy.hint, 0);
        }
    } else if (song.chartType == 'L' && song.chartHighestPosition >= 2 && song.chartHighestPosition <= 10 &&
               !(model->GetStat("tutorial2") & kSongSalesCompleteLocalTopTenBit)) {
        bus->Post("localTopTen", 0);
        model->SetStat("tutorial2", kSongSalesCompleteLocalTopTenBit);
    } else if (song.chartType == 'I' && song.chartHighestPosition <= 10 &&
               !(model->GetStat("tutorial2") & kInternationalTopTenBit)) {
        bus->Post("internationalTopTenPeak", 0);
        model->SetStat("tutorial2", kInternationalTopTenBit);
    }
    // Moves the tutorial stat from 7 to 8, so the first-sales hint is not posted again for the
    // next song.
    if (model->GetStat("tutorial") == kSongSalesCompleteTutorialFirstSales) {
        bus->Post("FirstSalesDone", 0);
        model->SetStat("tutorial", kSongSalesCompleteTutorialFirstSales + 1);
    }
    // Asks for a sign-in after the second song only, and only if the cloud user exists and is a
    // guest.
    if (song.id == 2) {
        GameServices::CloudUser* user = GameServices::GetPrimaryUser();
        if (user != nullptr && user->IsGuest()) bus->Post("FacebookPrompt", 0);
    }
    if (IsPromoted()) {
        if (hub != nullptr) hub->ScheduleRatePrompt();
    }
}

// ---- the record label popup ----

void SongSalesComplete::ShowLabelUnlock() {
    // Marks the prompt as waiting for a tap or the timer. The root comes on here, but the sales
    // panel is left alone, since this opening has no results to show.
    labelPromptUp_ = true;
    PopupSteps::SetText(gLabelOkText, "OK", false);
    PopupSteps::SetEnabled(gLabelOkShine, false);
    PopupSteps::SetEnabled(gSongSalesCompleteRoot, true);
    PopupSteps::StopAll(gSongSalesCompleteRoot);
    if (auto* scene = dynamic_cast<ComponentScene*>(RequireComponent(gLabelScene)))
        scene->LoadScene(LabelSceneFile(unlockedLabel_));
    // There may be no current song, in which case an empty name replaces the token.
    const SongRecord* current = BandModel::GetInstance()->GetCurrentSong();
    PopupSteps::SetText(gBubbleText,
                        ReplaceTokens(TranslateHintText(unlockedLabel_ + "_prompt"), GetPlayerBandName(),
                                      current != nullptr ? current->name : std::string()),
                        false);
    PopupSteps::SetEnabled(gLabel, true);
    PopupSteps::SetInput(gLabelTap, true);
    PopupSteps::Play(gLabel, "slideInLabelPopup");
    PlaySound(kSoundLabelUnlocked);
    PopupSteps::SetText(gStingerLabel, unlockedLabel_, false);
    if (auto* icon = dynamic_cast<Gantry::ComponentTexture*>(RequireComponent(gStingerIcon))) {
        const auto frame = MusicianAppearance::Instance().GetLabelIconFrame(unlockedLabel_);
        // A label without an icon frame keeps whatever the stinger already shows.
        if (frame) icon->SetSpriteFrame(frame.Get());
    }
    // Dismisses the prompt after five seconds if nobody has. If it is already down by then,
    // DismissLabelPrompt returns without doing anything.
    ScheduleControllerCall(this, ControllerCall(this, &SongSalesComplete::DismissLabelPromptCall),
                           kPromptSeconds, 0);
}

void SongSalesComplete::DismissLabelPrompt() {
    // Needs both an unlock in progress and its prompt still up. The second flag is lowered at
    // once, so of a tap and the timer only the first one plays the animations.
    if (!labelUnlockPending_ || !labelPromptUp_) return;
    labelPromptUp_ = false;
    PopupSteps::SetInput(gLabelTap, false);
    PopupSteps::Play(gLabel, "slideOutLabelPopup");
    PopupSteps::Play(gBubble, "grow");
    PlaySound(kSoundWhooshIn);
}

void SongSalesComplete::QueueLabelBonus(const std::string& label) {
    if (auto* scene = dynamic_cast<ComponentScene*>(RequireComponent(gLabelScene)))
        scene->LoadScene(LabelSceneFile(label));
    // The translation key depends on secret2: "Jelly Roll Jazz" looks up "Jelly Roll Jazz_target2"
    // when it is set and "Jelly Roll Jazz_target1" otherwise.
    const bool second = song_ != nullptr && song_->secret2 != 0;
    const SongRecord* current = BandModel::GetInstance()->GetCurrentSong();
    PopupSteps::SetText(
        gBubbleText,
        ReplaceTokens(TranslateHintText(label + (second ? "_target2" : "_target1")), GetPlayerBandName(),
                      current != nullptr ? current->name : std::string()),
        false);
    // Shrunk to nothing so that the bubble stays out of sight until its pop-in step, a quarter of
    // a second after the popup has slid in.
    PopupSteps::SetScale(gBubble, Gantry::Vector3{0.0f, 0.0f, 0.0f});
    UISequenceQueue<SongSalesComplete> queue(*sequence_, *this);
    // Hides the results' OK button while the label popup is up; OnLabelOkPressed brings it back
    // through QueueOkButton.
    queue.Show(gOk, false);
    queue.Show(gLabel, true, 1.0f);
    queue.Call(&SongSalesComplete::SoundWhooshIn);
    queue.Animate(gLabel, "slideInLabelPopup3", 0.0f, UISequenceAction::kUntilEnded);
    UISequenceAction& pop = sequence_->GetAction(sequence_->AddAction(UISequenceActionType::Callback));
    pop.delay = 0.25f;
    pop.callback = Gantry::Delegate0<void>(this, &SongSalesComplete::PopInSpeechBubble);
    queue.Animate(gBubble, "grow");
}

// Serves both label popups. For an unlock, the button ends the whole opening. For a bonus, it adds
// the coins and then resumes the reveal that OnOpened left off: the critical hit if there is one,
// and the OK button.
void SongSalesComplete::OnLabelOkPressed() {
    if (!IsOpen()) return;
    // Clearing first drops popup steps that have not played yet, so an early press cannot let the
    // bubble grow again after it has shrunk.
    sequence_->Clear();
    UISequenceQueue<SongSalesComplete> queue(*sequence_, *this);
    queue.Animate(gBubble, "shrink");
    queue.Animate(gLabel, "slideOutLabelPopup2");
    queue.Show(gLabel, false, 0.4f);
    if (labelUnlockPending_) {
        queue.Call(&SongSalesComplete::OnLabelUnlockClosed, 0.1f);
    } else {
        PlaySound(kSoundCollectCoin);
        // The order decides how the total climbs: with 100 earned, a label bonus of 30 and a
        // critical bonus of 20, the target goes to 130 here and to 150 after the hit.
        queue.Call(&SongSalesComplete::AddLabelBonusCoins, 0.15f);
        if (song_ != nullptr && song_->isCritical) {
            SetCriticalText();
            QueueCriticalHit();
        }
        QueueOkButton();
    }
    sequence_->Start();
    PlaySound(kSoundWhooshOut);
}

void SongSalesComplete::AddLabelBonusCoins() {
    // The amount already has the royalty taken off, like the base earnings it is added to.
    if (song_ != nullptr) RaiseRoll(gCoins, song_->GetLabelBonusAfterRoyalty());
}

// Lowers the pending flag only after detaching, so the next opening goes back to showing sales.
void SongSalesComplete::OnLabelUnlockClosed() {
    Detach();
    labelUnlockPending_ = false;
    labelPromptUp_ = false;
    presenting_ = 0;
}

// ---- chart level-up popups ----

void SongSalesComplete::ShowChartLevelUp() {
    // Kept in a member because the OK handlers and PayGalacticFame need the same chart later on.
    levelUpChart_ = ChartType();
    const LevelUpRow* row = LevelUpFor(levelUpChart_);
    PopupSteps::SetEnabled(gPopup1, true);
    PopupSteps::SetEnabled(gPopup2, true);
    if (Gantry::Component* root = RequireComponent(gSongSalesCompleteRoot))
        root->SetAnimationTime("advanceSlide", 0.0f, true);
    Gantry::Component* popup1 = RequireComponent(gPopup1);
    // All three line-ups go off first, so only the one that fits the band's current size is
    // visible. Five members give "@BandArea5".
    for (const char* area : {".BandArea4", ".BandArea5", ".BandArea6"})
        if (Gantry::Component* c = popup1 != nullptr ? popup1->FindComponent(area) : nullptr)
            c->SetEnabled(false);
    // A band keeps four to six members: each size has its line-up.
    const std::vector<MusicianHandle*>& band = BandModel::GetInstance()->GetBand();
    const std::string areaName = "@BandArea" + std::to_string(band.size());
    Gantry::Component* area = popup1 != nullptr ? popup1->FindComponent(areaName.c_str()) : nullptr;
    if (area != nullptr) area->SetEnabled(true);

    // Without a row for the chart, the texts and icons stay as they are and the colours below fall
    // back to black.
    if (row != nullptr) {
        PopupSteps::SetText(gNumber1, row->stinger, true);
        if (Gantry::Component* stage1 = RequireComponent(gStage1)) {
            SongSalesCompleteSetFrame(stage1->FindComponent("Icon"), row->stageIcon);
            SongSalesCompleteSetText(stage1->FindComponent("Text"), row->stageText);
        }
        if (Gantry::Component* stage2 = RequireComponent(gStage2)) {
            SongSalesCompleteSetText(stage2->FindComponent("Text1"), row->text1);
            SongSalesCompleteSetText(stage2->FindComponent("Text2"), row->text2);
            if (Gantry::Component* icon = stage2->FindComponent("Award.Icon"))
                icon->SetEnabled(!row->secondIcon);
            if (Gantry::Component* icon = stage2->FindComponent("Award.Icon2"))
                icon->SetEnabled(row->secondIcon);
        }
    }
    const std::string current = row != nullptr ? row->current : "";
    const std::string next = row != nullptr ? row->next : "";
    const Gantry::Colour black{0, 0, 0, 255};
    Gantry::Component* popup2 = RequireComponent(gPopup2);
    if (popup1 != nullptr) {
        SongSalesCompleteSetFrame(popup1->FindComponent("Background"), "charts_popup_" + current + ".png");
        SongSalesCompleteSetFrame(popup1->FindComponent("OkButton"), "btn_charts_" + current + ".png");
    }
    if (popup2 != nullptr) {
        SongSalesCompleteSetFrame(popup2->FindComponent("Background"), "charts_popup_" + next + ".png");
        SongSalesCompleteSetFrame(popup2->FindComponent("OkButton"), "btn_charts_" + next + ".png");
    }
    PopupSteps::SetText(gPopup2OkText, "NEXT", false);
    const size_t shown = std::min(band.size(), kMaxMusos);
    // Stops at six portraits, and is skipped altogether if no line-up fits the band's size.
    for (size_t i = 0; i < shown && area != nullptr; ++i) {
        const std::string name = "MusoArea_" + std::to_string(i);
        Gantry::Component* muso = area->FindComponent(name.c_str());
        if (muso == nullptr) continue;
        // Puts each portrait back at the start of its reveal, in case an earlier promotion left it
        // fully shown.
        muso->StopAllAnimations(true);
        muso->SetAnimationTime("revealMuso", 0.0f, true);
        if (auto* portrait = dynamic_cast<Gantry::ComponentTexture*>(muso->FindComponent("Musician"))) {
            portrait->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(""));
            portrait->SetSpriteFrame(MusicianAppearance::Instance().GetMusicianTextureFrame(band[i]).Get());
            // Portraits share one square size, whatever the frame's own dimensions are.
            portrait->SetSize(kLevelUpMusoSize, kLevelUpMusoSize);
        }
        SongSalesCompleteSetColour(muso->FindComponent("SpotlightArea.Spotlight"),
                                   row != nullptr ? row->spotlight : black);
    }
    if (popup2 != nullptr)
        SongSalesCompleteSetColour(popup2->FindComponent("Glow"), row != nullptr ? row->glow : black);

    // Throws away what is left of the results' reveal; from here on the sequence belongs to the
    // popups.
    sequence_->Clear();
    UISequenceQueue<SongSalesComplete> queue(*sequence_, *this);
    queue.Animate(gSongSalesCompletePanel, "slideInChartLevelUpPopup");
    queue.Animate(gSongSalesCompletePanel, "revealMuso", 1.0f);
    sequence_->Start();
    PlaySound(kSoundWhooshIn);

    if (MainGameScreen* hub = Hub(); hub != nullptr && hub->GetSeams().effects != nullptr) {
        // Without a locator the effects start from the origin. The two bursts are offset by 100
        // and 250 along y, so they do not begin in the same spot.
        Gantry::Vector3 at{};
        if (Gantry::Component* locator = RequireComponent(gConfetti)) {
            const Gantry::Vector2 p = locator->LocalToWorld(Gantry::Vector2{});
            at = Gantry::Vector3{p.x, p.y, 0.0f};
        }
        hub->GetSeams().effects->StartEffect("confettiSlow", "confettiSlow", 2, {at.x, at.y - 100.0f, 0.0f},
                                             kEffectAgainstX);
        hub->GetSeams().effects->StartEffect("confettiFast", "confettiFast", 1, {at.x, at.y - 250.0f, 0.0f},
                                             kEffectAgainstX);
    }
    // Goes up even when there is no effects seam. Close reads it as the sign of an unfinished
    // level-up, so the bonus fame does not depend on the effects.
    confettiRunning_ = true;
    PlaySound(kSoundConfetti);
    PlaySound(kSoundNumberOne);
    // Stage 0 shows the band, 1 the trophy, 2 the second popup's first half and 3 its last half.
    // Each OK handler acts only in its own stages and ignores other presses.
    levelUpStage_ = 0;
    if (Gantry::Component* stinger = gNumber1.Resolve()) stinger->OnAnimationFinishedEvent.ClearListeners();
    if (Gantry::Component* critical = gCritical.Resolve(); critical != nullptr && critical->IsActive())
        PopupSteps::Play(gSongSalesCompletePanel, "retractForChartLevelUp");
}

// Handles the first popup's OK twice: the first press swaps the band for the trophy, the second
// brings in the second popup.
void SongSalesComplete::OnLevelUpOk1Pressed() {
    if (!IsOpen()) return;
    const LevelUpRow* row = LevelUpFor(levelUpChart_);
    if (levelUpStage_ == 0) {
        PopupSteps::SetEnabled(gTrophyImage, true);
        if (row != nullptr) SongSalesCompleteSetFrame(RequireComponent(gTrophyImage), row->trophy);
        sequence_->Clear();
        UISequenceQueue<SongSalesComplete> queue(*sequence_, *this);
        // Input is off while the band leaves and the trophy comes in, since stage 1 is set at once
        // and an early press would skip the trophy. The last step turns it on again.
        queue.Input(gSongSalesCompletePanel, false);
        queue.Animate(gSongSalesCompletePanel, "hideMuso", 0.0f, UISequenceAction::kUntilEnded);
        queue.Show(gTrophyArea, true);
        queue.Call(&SongSalesComplete::PlayTrophySound);
        queue.Animate(gTrophyArea, "showTrophy", 0.0f, 0.35f);
        queue.Input(gSongSalesCompletePanel, true);
        sequence_->Start();
        levelUpStage_ = 1;
    } else if (levelUpStage_ == 1) {
        if (MainGameScreen* hub = Hub(); hub != nullptr && hub->GetSeams().audio != nullptr)
            hub->GetSeams().audio->FadeOutSound(kSoundTrophy, kTrophySoundFadeSeconds);
        levelUpStage_ = 2;
        // The 'I' chart has no next chart to welcome the band to. The slide is set to its end, so
        // the second popup opens on its last half, and the stage jumps to 3 to match.
        if (levelUpChart_ == 'I') {
            if (Gantry::Component* panel = RequireComponent(gSongSalesCompletePanel))
                panel->SetAnimationToEnd("advanceSlide", true);
            levelUpStage_ = 3;
        }
        PopupSteps::Play(gSongSalesCompletePanel, "slideInChartLevelUpPopup2");
        PlaySound(kSoundWhooshIn);
        PlaySound(kSoundWhooshOut);
    }
}

void SongSalesComplete::OnLevelUpOk2Pressed() {
    if (!IsOpen()) return;
    // The first press here slides to the unlocked reward and relabels the button; the second, in
    // stage 3, ends the celebration.
    if (levelUpStage_ == 2) {
        PopupSteps::SetText(gPopup2OkText, "DONE", false);
        PopupSteps::Play(gSongSalesCompletePanel, "advanceSlide");
        PlaySound(kSoundMixerUnlock);
        levelUpStage_ = 3;
        PlaySound(kSoundWhooshIn);
        PlaySound(kSoundWhooshOut);
    } else if (levelUpStage_ == 3) {
        PopupSteps::Play(gSongSalesCompletePanel, "slideOutChartLevelUpPopup");
        // Going idle at once makes further presses during the slide-out do nothing.
        levelUpStage_ = kStageIdle;
        // Paid before the slide-out, so that a forced close during it finds the fame already paid.
        PayGalacticFame();
        StopConfetti();
        sequence_->Clear();
        UISequenceQueue<SongSalesComplete> queue(*sequence_, *this);
        queue.Animate(gSongSalesCompleteRoot, "slideOut2", 0.0f, UISequenceAction::kUntilEnded);
        queue.Call(&SongSalesComplete::OnSlideOutFinished);
        sequence_->Start();
        PopupSteps::SetEnabled(gResults, false);
        PlaySound(kSoundWhooshOut);
        // BeginClose returned early for a promoted song, so its hints are posted here, while the
        // hub can still be reached.
        PostSalesHints();
    }
}

void SongSalesComplete::StopConfetti() {
    if (!confettiRunning_) return;
    // Lowered even without a hub, so a later Close does not take the level-up for unfinished.
    confettiRunning_ = false;
    if (MainGameScreen* hub = Hub(); hub != nullptr && hub->GetSeams().effects != nullptr) {
        hub->GetSeams().effects->StopEffect("confettiSlow");
        hub->GetSeams().effects->StopEffect("confettiFast");
    }
}

// The galactic top 10's fame, paid once per promotion (the last OK or a
// forced close, whichever comes first).
void SongSalesComplete::PayGalacticFame() {
    // Callers come here only after ShowChartLevelUp has stored the chart, so the letter belongs to
    // this promotion. Only 'I' pays.
    if (levelUpChart_ != 'I' || galacticFamePaid_) return;
    galacticFamePaid_ = true;
    // The model's stat is raised whether or not a hub is there; the hub's counter is only the
    // display and follows when it can.
    BandModel::GetInstance()->IncrementStat("fame", kGalacticFame, false, false);
    if (MainGameScreen* hub = Hub()) hub->GetCounters().AddFame(kGalacticFame, 0.0f);
}

}  // namespace Tunemoor
