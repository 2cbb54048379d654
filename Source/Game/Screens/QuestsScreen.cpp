/*
 * Runs the quests screen from opening to closing, showing the active quests by slot or, when one
 * is finished, that quest and its rewards first. OnOpened has the slots searched, and shownQuest_,
 * -1 for none, picks the view. Next collects the shown quest, searches again and shows the next
 * finished one or the list. OK only starts the slide out; the end of that animation closes the
 * screen and may move the tutorial on. What an info or hire button stands for travels in its
 * comment property, written when the panel is filled and read on the press.
 */
#include "Source/Game/Screens/QuestsScreen.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/QuestRewards.h"
#include "Source/Game/Rules/RulesServices.h"
#include "Source/Game/Screens/MainGameScreen.h"
#include "Source/Game/Screens/PopupSteps.h"
#include "Source/Game/Screens/RequiredComponent.h"
#include "Source/Game/Screens/ScreenIds.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentVEKProgressBar2.h"
#include "Source/Game/UI/CustomCommandRelay.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

namespace {

// Globals in one file are constructed from top to bottom, so a base such as gRoot or gWindow has
// to stay above the handles that extend it.
ComponentPath gRoot(".QuestsScreen");
ComponentPath gBlackout("mainscreen.Blackout");
ComponentPath gWindow = ComponentPath::ComponentPathWithSuffix(gRoot, "@ChallengesWindow");
ComponentPath gCompletedPanel = ComponentPath::ComponentPathWithSuffix(gRoot, "@QuestCompletedPanel");
ComponentPath gOkButton = ComponentPath::ComponentPathWithSuffix(gWindow, "@OKButton");
ComponentPath gNoMoreArea = ComponentPath::ComponentPathWithSuffix(gWindow, "@NoMoreChallengesArea");
ComponentPath gContainer = ComponentPath::ComponentPathWithSuffix(gCompletedPanel, "@ChallengeContainer");
ComponentPath gNextButton = ComponentPath::ComponentPathWithSuffix(gRoot, "@NextButton");
ComponentPath gInfoPopup = ComponentPath::ComponentPathWithSuffix(gRoot, "@InfoPopup");
ComponentPath gHintText = ComponentPath::ComponentPathWithSuffix(gInfoPopup, "@ChallengeHintText");
ComponentPath gFilter = ComponentPath::ComponentPathWithSuffix(gInfoPopup, "@Filter");
ComponentPath gShines = ComponentPath::ComponentPathWithSuffix(gRoot, "@Shines");
ComponentPath gHud(".PlayerAttributes");
ComponentPath gMainscreen(".mainscreen");

// Panel paths as text: the slot's panel is found by its decimal index.
const std::string kWindowPath = ".QuestsScreen@ChallengesWindow";
// Needs kWindowPath constructed first. Slot 1 becomes
// ".QuestsScreen@ChallengesWindow@QuestPanel1".
const std::string kPanelBase = kWindowPath + "@QuestPanel";
const std::string kContainerPath = ".QuestsScreen@QuestCompletedPanel@ChallengeContainer";

constexpr int32_t kTutorialChallengeOpen = 1;
constexpr int32_t kTutorialNextSong = 4;
constexpr int32_t kTutorialStoreChallenge = 8;
constexpr int32_t kTutorialRecharge = 9;
constexpr int32_t kTutorialAfterRecharge = 10;
constexpr int32_t kTutorialOpenStudio = 12;
constexpr int32_t kTutorialFree = 13;
constexpr int32_t kChallengePostBit = 0x200000;
constexpr int32_t kMaxRewardIcons = 3;
// Compared with a strict greater-than: an attribute of 190 does not open a hint, 191 does.
constexpr int32_t kHintAttributeFloor = 190;
const Gantry::Vector3 kTextPlace{140.0f, 58.0f, 0.0f};
const Gantry::Vector3 kTextPlaceOverBar{140.0f, 39.0f, 0.0f};
const Gantry::Vector3 kHireButtonPlace{775.0f, 60.0f, 0.0f};
constexpr float kTextWidthWithButton = 530.0f;
constexpr float kTextWidthAlone = 600.0f;
const Gantry::Colour kOpaqueWhite{255, 255, 255, 255};
constexpr const char* kGenrePrefix = "unlock_genre_";
constexpr const char* kLyricsPrefix = "unlock_lyrics_";

int32_t Stat(const char* name) {
    return BandModel::GetInstance()->GetStat(name);
}

void Post(const char* name, intptr_t argument = 0) {
    EventBus::GetInstance()->Post(name, argument);
}

Gantry::Component* Part(const std::string& panel, const char* part) {
    return Gantry::UIManager::GetInstance().FindComponent((panel + part).c_str());
}

template <typename T>
T* OptionalPart(const std::string& panel, const char* part) {
    // Optional parts: a missing or mistyped one is skipped without a report.
    Gantry::Component* c = Part(panel, part);
    // The static_cast checks nothing at run time, so the type is tested first. Callers must test
    // the result for null.
    return c != nullptr && c->IsA(T::StaticTypeInfo().typeId) ? static_cast<T*>(c) : nullptr;
}

void SetText(Gantry::Component* c, const std::string& text, bool localise) {
    if (c == nullptr) return;
    // The flag is written before the text, so it is already in place when the new text arrives.
    c->SetProperty<bool>("localiseText", localise);
    c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

// Reads back what FillQuestPanel stored on a button. A null component, or one without the
// property, gives an empty string.
std::string Comment(Gantry::Component* c) {
    auto* comment = c != nullptr ? c->FindProperty<Gantry::AsciiString>("comment") : nullptr;
    return comment != nullptr ? std::string(comment->GetValue().CStr()) : std::string();
}

// Turns an unlock key into a display name by cutting off the prefix and comparing the rest with
// NameToKey of each table name. 13 and 14 are the lengths of the two prefixes and must change with
// them. The size test keeps substr from throwing on a short string, and a key that matches no name
// comes back unchanged.
std::string UnlockName(const std::string& unlock) {
    const auto find = [&unlock](const char* prefix, size_t length, auto&& name, int count) {
        if (unlock.find(prefix) == std::string::npos || unlock.size() < length) return unlock;
        const std::string key = unlock.substr(length);
        for (int i = 0; i < count; ++i)
            if (NameToKey(name(i)) == key) return std::string(name(i));
        return unlock;
    };
    if (unlock.find(kGenrePrefix) != std::string::npos)
        return find(kGenrePrefix, 13, [](int i) { return GetGenreTable()[i].name; }, kGenreCount);
    return find(kLyricsPrefix, 14, [](int i) { return GetLyricalThemes()[i]; }, kLyricalThemeCount);
}

// Ties a hint key to the musician whose attributes decide whether the hint is offered. Any needs
// one of the five attributes above the floor, AllFive needs all of them, and Lyrics and Polish
// look at that one alone.
struct CharacterHint {
    const char* key;
    const char* musician;
    enum { Any, AllFive, Lyrics, Polish } rule;
};
// Keys are compared exactly, case and punctuation included. A key that is not listed here falls
// through to the translation check in IsChallengeHintAvailable.
constexpr CharacterHint kCharacterHints[] = {
    {"challenge_Melanie Cholia_3_hint", "Melanie Cholia", CharacterHint::Any},
    {"challenge_Cherry Banshee_3_hint", "Cherry Banshee", CharacterHint::Any},
    {"challenge_Nora Dust_1_hint", "Nora Dust", CharacterHint::Lyrics},
    {"challenge_One-eyed Wille_1_hint", "One-eyed Wille", CharacterHint::Polish},
    {"challenge_Screechy Diva_1_hint", "Screechy Diva", CharacterHint::Lyrics},
    {"challenge_Fax Feedback_3_hint", "Fax Feedback", CharacterHint::AllFive},
    {"challenge_Wendy Wah_3_hint", "Wendy Wah", CharacterHint::AllFive},
    {"challenge_Papa Brandnewbag_3_hint", "Papa Brandnewbag", CharacterHint::AllFive},
    {"challenge_Harriet Blaze_3_hint", "Harriet Blaze", CharacterHint::AllFive},
    {"challenge_Jean-Pierre St.Woof_3_hint", "Jean-Pierre St.Woof", CharacterHint::AllFive},
};

}  // namespace

// Chooses up to three icons, the unlock first and then amounts in the order of the table below.
// For "unlock_genre_pop" not yet held, with fame 50 and cash 100, the genre and Hip Hop take two
// places, fame takes the third and the coins get no icon. The list is for display; collecting goes
// through CompleteQuest.
std::vector<QuestRewardIcon> LayOutQuestRewards(const QuestRecord& quest) {
    std::vector<QuestRewardIcon> icons;
    LocalScriptServer* server = LocalScriptServer::GetInstance();
    const bool named = !quest.unlock.empty() && quest.unlock != "None";
    // An unlock whose stat is already non-zero earns no icon, which leaves its place to the
    // amounts.
    if (named && server->GetStat(quest.unlock) == 0) {
        if (quest.unlock.find(kGenrePrefix) != std::string::npos) {
            icons.push_back({QuestRewardKind::Genre, 0, UnlockName(quest.unlock)});
            if (strcasecmp(quest.unlock.c_str(), "unlock_genre_pop") == 0)
                icons.push_back({QuestRewardKind::SecondGenre, 0, "Hip Hop"});
        } else if (quest.unlock.find(kLyricsPrefix) != std::string::npos) {
            icons.push_back({QuestRewardKind::Lyrics, 0, UnlockName(quest.unlock)});
        }
    }
    const std::pair<QuestRewardKind, int32_t> amounts[] = {
        {QuestRewardKind::Fame, quest.fame},
        {QuestRewardKind::Coins, quest.cashReward},
        {QuestRewardKind::Inspirado, quest.inspirado},
        {QuestRewardKind::Drinks, quest.energyDrinks},
    };
    for (const auto& [kind, amount] : amounts) {
        // An amount of zero or less is skipped without using up a place, so a later kind can still
        // appear.
        if (amount < 1 || static_cast<int32_t>(icons.size()) >= kMaxRewardIcons) continue;
        icons.push_back({kind, amount, FormatNumberLocalized(amount).CStr()});
    }
    return icons;
}

// Picks the text key and button action for a slot without a quest. From tutorial 13 on the first
// match wins: a musician to retrieve, then quests left in pack 0, then in pack 1. With nothing to
// retrieve and counts of 0 and 4, the result is "questsPurchaseMore" with "quest_getcharpack".
EmptySlotLook ChooseEmptySlotLook(int32_t tutorial, bool retrievable, int32_t remainingPack0,
                                  int32_t remainingPack1, bool recording) {
    // The comment starts as an empty string, not null, because its first character is read below
    // and in FillQuestPanel, where empty means that no button is offered.
    EmptySlotLook look{"questsAllDone", ""};
    if (tutorial >= kTutorialFree) {
        if (retrievable)
            look = {"questsRetrieveMore", "quest_retrieve"};
        else if (remainingPack0 >= 1)
            look = {"questsHireMore", "quest_hire"};
        else if (remainingPack1 >= 1)
            look = {"questsPurchaseMore", "quest_getcharpack"};
    }
    // The text keeps its key; only what the button does changes.
    if (recording && look.comment[0] != '\0') look.comment = "no_hire_while_recording";
    return look;
}

// A key in the table is decided by the musician's attributes alone, and a musician the player
// lacks means no hint. Other keys need a translation, and without a hint controller the answer is
// no.
bool IsChallengeHintAvailable(const std::string& hintKey) {
    LocalScriptServer* server = LocalScriptServer::GetInstance();
    for (const CharacterHint& hint : kCharacterHints) {
        if (hintKey != hint.key) continue;
        const MusicianRecord* m = server->GetPlayer().FindMusician(hint.musician);
        if (m == nullptr) return false;
        const int32_t values[] = {m->creativity, m->rhythm, m->melody, m->lyrics, m->polish};
        const auto above = [](int32_t v) { return v > kHintAttributeFloor; };
        // With values 191, 20, 20, 20 and 20, Any succeeds and AllFive fails.
        switch (hint.rule) {
            case CharacterHint::Any: return std::any_of(std::begin(values), std::end(values), above);
            case CharacterHint::AllFive: return std::all_of(std::begin(values), std::end(values), above);
            case CharacterHint::Lyrics: return above(m->lyrics);
            case CharacterHint::Polish: return above(m->polish);
        }
        // Reached only if rule holds a value outside the four handled above.
        return false;
    }
    IHintController* hints = server->GetServices().hints;
    return hints != nullptr && hints->HasTranslation(hintKey);
}

// The relay is given this object's address here and the destructor takes it back. The two calls
// must stay paired, or a command could reach a destroyed screen.
QuestsScreen::QuestsScreen() : UIController(kScreenQuests) {
    CustomCommandRelay::GetEvent().AddListener(this, &QuestsScreen::OnRelay);
}

QuestsScreen::~QuestsScreen() {
    CustomCommandRelay::GetEvent().RemoveListener(this, &QuestsScreen::OnRelay);
}

std::unique_ptr<UIController> QuestsScreen::Create() {
    return std::make_unique<QuestsScreen>();
}

// Loading comes first because the handles below need the screen's components to exist. The root
// and the window both report to OnAnimationFinished. OK and the filter are bound here, while Next,
// info and hire get their listeners when their panels are shown or filled.
void QuestsScreen::Build() {
    PopupSteps::LoadDisabled(kScreen, gRoot);
    for (ComponentPath* path : {&gRoot, &gWindow})
        if (Gantry::Component* c = RequireComponent(*path))
            c->OnAnimationFinishedEvent.AddListener(this, &QuestsScreen::OnAnimationFinished);
    if (auto* ok = gOkButton.ResolveAs<ComponentButtonPush>())
        ok->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &QuestsScreen::OnOkPressed));
    if (auto* filter = gFilter.ResolveAs<ComponentButtonPush>())
        filter->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &QuestsScreen::OnFilterPressed));
}

// The slot is not range-checked: callers must stay within 0 to kSlots - 1 and rule out a
// shownQuest_ of -1 first. Null means an empty slot.
QuestRecord* QuestsScreen::SlotQuest(int32_t slot) const {
    return LocalScriptServer::GetInstance()->GetActiveQuests()[slot];
}

int QuestsScreen::OnOpened() {
    closing_ = false;
    PopupSteps::SetEnabled(gRoot, true);
    PopupSteps::StopAll(gRoot);
    PopupSteps::SetEnabled(gNoMoreArea, false);
    PopupSteps::SetEnabled(gInfoPopup, false);
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) hub->ShowBlackout();
    lateSlotsEmpty_ = SlotQuest(1) == nullptr && SlotQuest(2) == nullptr;
    FindCompletedQuest();
    if (shownQuest_ < 0) {
        ShowQuestList();
        PopupSteps::SetEnabled(gShines, true);
        PopupSteps::Play(gShines, "continueShine");
    } else {
        PopupSteps::SetEnabled(gShines, false);
        ShowCompletedQuest();
    }
    if (Stat("tutorial") == kTutorialChallengeOpen) Post("ChallengeOpen");
    LocalScriptServer::GetInstance()->IncrementStat("ac_open_challenge", 1);
    // Input to the HUD and the main screen stops here and is switched back on in Close, so the
    // screen must not be ended by a route that skips Close.
    PopupSteps::SetInput(gHud, false);
    PopupSteps::SetInput(gMainscreen, false);
    return 0;
}

void QuestsScreen::FindCompletedQuest() {
    shownQuest_ = -1;
    LocalScriptServer* server = LocalScriptServer::GetInstance();
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        QuestRecord* quest = SlotQuest(slot);
        if (quest == nullptr) continue;
        ScaleQuestRewards(*quest, *server);
        if (quest->GetProgress(server->GetPlayer()) >= 1.0f) {
            shownQuest_ = slot;
            return;
        }
    }
}

void QuestsScreen::PostTutorialPost() {
    if (Stat("tutorial") >= kTutorialFree && (Stat("tutorial2") & kChallengePostBit) == 0) {
        // The screen's own address travels as the integer argument, so a receiver has to cast it
        // back.
        Post("ChallengePost", reinterpret_cast<intptr_t>(this));
        BandModel::GetInstance()->SetStat("tutorial2", kChallengePostBit);
    }
}

void QuestsScreen::RefillPanels() {
    for (int32_t slot = 0; slot < kSlots; ++slot) FillQuestPanel(kPanelBase + std::to_string(slot), SlotQuest(slot));
}

// Reached on opening with nothing finished and again after the last finished quest is collected,
// so it hides the completed panel and restores OK's input and colour in both cases.
void QuestsScreen::ShowQuestList() {
    PostTutorialPost();
    PopupSteps::SetEnabled(gCompletedPanel, false);
    PopupSteps::SetInput(gOkButton, true);
    if (auto* ok = gOkButton.ResolveVisual()) ok->SetColour(kOpaqueWhite);
    // The panels are filled before the window is enabled, so it slides in with current content.
    RefillPanels();
    PopupSteps::SetEnabled(gWindow, true);
    PopupSteps::Play(gWindow, "slideIn");
}

// Needs a valid slot in shownQuest_. Next runs this again for a further finished quest, so
// rewards_ is replaced and each icon is switched on or off anew.
void QuestsScreen::ShowCompletedQuest() {
    PopupSteps::SetEnabled(gWindow, true);
    PopupSteps::SetEnabled(gCompletedPanel, true);
    PopupSteps::StopAll(gCompletedPanel);
    if (auto* next = gNextButton.ResolveAs<ComponentButtonPush>()) {
        // Without this, a second finished quest would leave two listeners and one press would run
        // OnNextPressed twice.
        next->pushEvent.ClearListeners();
        next->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &QuestsScreen::OnNextPressed));
    }
    QuestRecord* quest = SlotQuest(shownQuest_);
    FillQuestPanel(kContainerPath, quest);
    rewards_ = quest != nullptr ? LayOutQuestRewards(*quest) : std::vector<QuestRewardIcon>{};
    for (int32_t i = 0; i < kMaxRewardIcons; ++i) {
        // rewards_ counts from 0 but the components from 1, so entry 0 fills
        // ".RewardIcon1.RewardText1".
        const std::string n = std::to_string(i + 1);
        Gantry::Component* icon = Part(kContainerPath, (".RewardIcon" + n).c_str());
        const bool shown = i < static_cast<int32_t>(rewards_.size());
        if (icon != nullptr) icon->SetEnabled(shown);
        if (!shown) continue;
        // Relies on the enum placing the unlock kinds from Genre onward and the amounts before it.
        // Unlock names are marked for localising; amounts are already formatted numbers.
        const bool unlock = rewards_[i].kind >= QuestRewardKind::Genre;
        SetText(Part(kContainerPath, (".RewardIcon" + n + ".RewardText" + n).c_str()), rewards_[i].text, unlock);
    }
}

// Writes one slot's state into a panel: its quest or, when quest is null, the offer for an empty
// slot. It serves both the list panels and the completed container, so the bar and the buttons may
// be missing. Panels are reused, which is why both branches set the text's position, the bar and
// the info button.
void QuestsScreen::FillQuestPanel(const std::string& panelPath, const QuestRecord* quest) {
    Gantry::Component* panel = Gantry::UIManager::GetInstance().FindComponent(panelPath.c_str());
    if (panel == nullptr) {
        RequireComponent(panelPath);  // reported once
        return;
    }
    Gantry::Component* text = Part(panelPath, "@QuestText");
    auto* bar = OptionalPart<ComponentVEKProgressBar2>(panelPath, "@UnlockProgress");
    auto* info = OptionalPart<ComponentButtonPush>(panelPath, "@InfoButton");
    auto* hire = OptionalPart<ComponentButtonPush>(panelPath, "@HireButton");
    LocalScriptServer* server = LocalScriptServer::GetInstance();
    const int32_t tutorial = Stat("tutorial");
    if (quest != nullptr) {
        SetText(text, quest->key + "_desc", true);
        if (text != nullptr) text->SetProperty<Gantry::Vector3>("position", kTextPlace);
        if (bar != nullptr) {
            // A target of 1 leaves nothing to count, so the bar is off and the text sits at y 58.
            // A target of 5 turns the bar on and puts the text at y 39.
            const bool counted = quest->target >= 2;
            bar->SetEnabled(counted);
            bar->SetProperty<float>("completionProgress", quest->GetProgress(server->GetPlayer()));
            if (counted && text != nullptr) text->SetProperty<Gantry::Vector3>("position", kTextPlaceOverBar);
        }
        if (info != nullptr) {
            // Panels are refilled many times, and listeners left from an earlier fill would make
            // one press fire repeatedly. The button stays off unless a hint is available.
            info->pushEvent.ClearListeners();
            info->SetEnabled(false);
            const std::string hint = quest->key + "_hint";
            if (IsChallengeHintAvailable(hint)) {
                info->SetEnabled(true);
                // The handler receives only the button, so the hint key is stored on it for
                // ShowInfoPopup to read.
                info->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(hint.c_str()));
                info->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &QuestsScreen::OnInfoPressed));
            }
        }
        if (hire != nullptr) hire->SetEnabled(false);
        panel->SetEnabled(true);
        return;
    }
    // Any phase other than idle counts as recording.
    const bool recording = BandModel::GetInstance()->GetPhase() != kPhaseIdle;
    const EmptySlotLook look =
        ChooseEmptySlotLook(tutorial, server->HasBasementMusicianWithOpenQuests(),
                            server->CountRemainingCharacterQuests(false), server->CountRemainingCharacterQuests(true),
                            recording);
    const bool offered = look.comment[0] != '\0';
    // Before tutorial 13 the hire button is left untouched, since the end of this method disables
    // the whole panel then.
    if (hire != nullptr && tutorial >= kTutorialFree) {
        hire->SetEnabled(offered);
        if (text != nullptr) text->SetProperty<float>("width", offered ? kTextWidthWithButton : kTextWidthAlone);
        hire->pushEvent.ClearListeners();
        if (offered) {
            hire->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(look.comment));
            hire->SetProperty<Gantry::Vector3>("position", kHireButtonPlace);
            hire->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &QuestsScreen::OnHirePressed));
        }
    }
    SetText(text, look.key, true);
    if (text != nullptr) text->SetProperty<Gantry::Vector3>("position", kTextPlace);
    if (bar != nullptr) bar->SetEnabled(false);
    if (info != nullptr) info->SetEnabled(false);
    panel->SetEnabled(tutorial >= kTutorialFree);
}

void QuestsScreen::OnInfoPressed(ComponentButtonPush* button) {
    ShowInfoPopup(button);
}

// Uses the button's comment as the localisation key of the popup's text. That is a hint key for an
// info button and can be "no_hire_while_recording" for a hire button.
void QuestsScreen::ShowInfoPopup(ComponentButtonPush* button) {
    PopupSteps::SetEnabled(gInfoPopup, true);
    PopupSteps::StopAll(gInfoPopup);
    PopupSteps::Play(gRoot, "slideInInfo");
    PopupSteps::SetText(gHintText, Comment(button), true);
}

void QuestsScreen::OnFilterPressed(ComponentButtonPush*) {
    PopupSteps::Play(gRoot, "slideOutInfo");
}

void QuestsScreen::OnHirePressed(ComponentButtonPush* button) {
    // The phase is read at the moment of the press, as it may have changed since the panel was
    // filled.
    if (BandModel::GetInstance()->GetPhase() != kPhaseIdle) {
        ShowInfoPopup(button);
        return;
    }
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    // The shop is opened first, then this screen slides out by the same route as OK. OnOkPressed
    // does not use its argument, so null will do.
    if (Comment(button) == "quest_getcharpack") {
        if (hub != nullptr) hub->OpenShopCharacters(nullptr);
        OnOkPressed(nullptr);
        return;
    }
    // The band manager's hire view: left for a later piece of the screen.
    OnOkPressed(nullptr);
}

void QuestsScreen::OnNextPressed(ComponentButtonPush*) {
    if (shownQuest_ < 0 || !IsOpen()) return;
    PopupSteps::Play(gNextButton, "disableInput");
    LocalScriptServer* server = LocalScriptServer::GetInstance();
    // The name is read before CompleteQuest, after which the slot may no longer hold this quest.
    // It is queued only if the completion succeeds and the name is not empty.
    const std::string musician = server->GetActiveQuestMusicianName(shownQuest_);
    if (server->CompleteQuest(shownQuest_) && !musician.empty()) pendingMusicians_.push_back(musician);
    BandModel::GetInstance()->ApplyPendingRewards();
    // Nothing else saves a collection: without this a restart loses it.
    server->SaveNow();
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) {
        // The icons were laid out before the quest was collected, so they still describe it
        // whatever the slot holds now. Coins and unlocks fall to the default case and start no
        // flight.
        for (const QuestRewardIcon& icon : rewards_) {
            switch (icon.kind) {
                case QuestRewardKind::Inspirado:
                    hub->GetPickups().FlyPickupToCounter(PickupKind::Inspirado, icon.amount, nullptr);
                    break;
                case QuestRewardKind::Drinks:
                    hub->GetPickups().FlyPickupToCounter(PickupKind::Drinks, icon.amount, nullptr);
                    break;
                case QuestRewardKind::Fame:
                    hub->GetPickups().FlyPickupToCounter(PickupKind::Fame, icon.amount, nullptr);
                    break;
                default: break;
            }
        }
    }
    rewards_.clear();
    // Refreshes the collected quest's panel and must come before FindCompletedQuest overwrites
    // shownQuest_.
    FillQuestPanel(kPanelBase + std::to_string(shownQuest_), SlotQuest(shownQuest_));
    FindCompletedQuest();
    if (shownQuest_ >= 0)
        ShowCompletedQuest();
    else
        ShowQuestList();
}

// The closing_ flag makes a second press do nothing while the slide out plays. The screen counts
// as open until that animation reports its end and Close runs.
void QuestsScreen::OnOkPressed(ComponentButtonPush*) {
    if (!IsOpen() || closing_) return;
    closing_ = true;
    PopupSteps::SetInput(gRoot, false);
    PopupSteps::SetEnabled(gCompletedPanel, false);
    PopupSteps::Play(gRoot, "slideOut");
}

// Hears both the root and the window and does not look at the sender, so a "slideOut" from either
// would close the screen. Case is ignored in the names.
void QuestsScreen::OnAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    if (!IsOpen()) return;
    const char* finished = name.CStr();
    if (strcasecmp(finished, "slideOut") == 0) ContinueClosing();
    if (strcasecmp(finished, "slideIn") == 0) PopupSteps::PopIn(gOkButton);
}

void QuestsScreen::ContinueClosing() {
    Close();
}

bool QuestsScreen::Close() {
    if (!IsOpen()) return false;
    // The parent is fetched before Unload and the base class's Close, because the hub calls
    // further down still need it.
    UIController* parent = GetParent();
    Unload();
    UIController::Close();
    closing_ = false;
    const int32_t tutorial = Stat("tutorial");
    auto* hub = dynamic_cast<MainGameScreen*>(parent);
    // The stat was read once, so setting 10 or 13 in a case does not start a further step during
    // this call. At 12 the tutorial advances only if slot 1 holds a quest; otherwise it stays at
    // 12 and a later close tries again.
    switch (tutorial) {
        case kTutorialNextSong: Post("NextSong"); break;
        case kTutorialStoreChallenge: Post("StoreChallenge"); break;
        case kTutorialRecharge:
            Post("RechargeChallenge");
            BandModel::GetInstance()->SetStat("tutorial", kTutorialAfterRecharge);
            break;
        case kTutorialOpenStudio:
            if (SlotQuest(1) != nullptr) {
                Post("OpenStudio");
                BandModel::GetInstance()->SetStat("tutorial", kTutorialFree);
                if (hub != nullptr) hub->ShowHud();
                LocalScriptServer::GetInstance()->SaveNow();
            }
            break;
        default: break;
    }
    PopupSteps::SetInput(gHud, true);
    PopupSteps::SetInput(gMainscreen, true);
    if (hub != nullptr) {
        hub->ShowEnergyDrinkCounter();
        hub->ShowHud();
    }
    return true;
}

void QuestsScreen::Unload() {
    // The usual way here is from an animation event of this very screen, so its removal is queued
    // rather than carried out in the middle of that event.
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    SetBuilt(false);
}

void QuestsScreen::OnRelay(Gantry::Component*, const char* first, const char* second) {
    // The relay fires for every screen file; only an open quests screen acts.
    if (!IsOpen()) return;
    // A std::string must not be built from a null pointer, so missing parts become empty strings.
    OnCustomCommand(first != nullptr ? first : "", second != nullptr ? second : "");
}

// Names must match exactly, case included, and unknown ones are ignored. "showAllChallenges"
// brings the list up to date without the slide in that ShowQuestList plays, and ignores its
// argument.
void QuestsScreen::OnCustomCommand(const std::string& name, const std::string& argument) {
    if (name == "PlayAnimation") {
        PopupSteps::Play(gRoot, argument.c_str());
    } else if (name == "showAllChallenges") {
        PopupSteps::SetEnabled(gCompletedPanel, false);
        PopupSteps::SetInput(gOkButton, true);
        RefillPanels();
    }
}

}  // namespace Tunemoor
