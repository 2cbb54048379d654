/*
 * Drives the quests screen from opening to closing: it shows either the list of active quests or a
 * completed quest to collect, and fills the panels with quests or with offers for empty slots.
 * OnOpened chooses the view, and button handlers mostly just start animations. OnAnimationFinished
 * then carries the flow on by animation name, so a step that never finishes its animation holds up
 * what follows. Leaving goes from OnOkPressed over the slide-out to ContinueClosing, which shows
 * waiting musician popups before Close unloads the screen file and posts the tutorial events. The
 * flags closing_ and popupShowing_ keep these steps from overlapping.
 */
#include "Source/Game/Screens/Progress/QuestsScreen.h"

#include <strings.h>
#include <algorithm>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Rules/QuestRewards.h"
#include "Source/Game/Rules/RulesServices.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Screens/Band/BandManager.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/Screens/Progress/QuestsScreenInternal.h"
#include "Source/Game/Screens/Progress/QuestsScreenPaths.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentVEKProgressBar2.h"
#include "Source/Game/UI/CustomCommandRelay.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

using namespace QuestsPaths;
using namespace QuestsDetail;

namespace QuestsDetail {

int32_t Stat(const char* name) {
    return BandModel::GetInstance()->GetStat(name);
}

void Post(const char* name, intptr_t argument) {
    EventBus::GetInstance()->Post(name, argument);
}

// The two strings are joined as they stand, so the part must bring its own separator: panel X with
// part @QuestText looks up X@QuestText.
Gantry::Component* Part(const std::string& panel, const char* part) {
    return Gantry::UIManager::GetInstance().FindComponent((panel + part).c_str());
}

// With localise set the text is a key to translate; without it the text is shown as given.
void SetText(Gantry::Component* c, const std::string& text, bool localise) {
    if (c == nullptr) return;
    c->SetProperty<bool>("localiseText", localise);
    c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

// Used after Play to start an animation partway through, or by itself to set a still pose. A path
// that doesn't resolve is passed over.
void PoseAt(ComponentPath& path, const char* animation, float seconds) {
    if (Gantry::Component* c = RequireComponent(path)) c->SetAnimationTime(animation, seconds, true);
}

void PoseAtEnd(ComponentPath& path, const char* animation) {
    if (Gantry::Component* c = RequireComponent(path)) c->SetAnimationToEnd(animation, true);
}

void SetLayer(ComponentPath& path, int32_t layer) {
    if (Gantry::Component* c = RequireComponent(path)) c->SetLayer(layer);
}

// Turns an unlock key into the name to display. For unlock_genre_pop the first 13 characters are
// cut off, and pop is compared with the key form of each genre name; the first match gives its
// name. A key that fits no entry comes back unchanged.
std::string QuestUnlockName(const std::string& unlock) {
    // The length check keeps substr from throwing on a start beyond the end. The explicit
    // std::string in the loop gives all returns one type, which the deduced return type of a
    // lambda requires.
    const auto find = [&unlock](const char* prefix, size_t length, auto&& name, int count) {
        if (unlock.find(prefix) == std::string::npos || unlock.size() < length) return unlock;
        const std::string key = unlock.substr(length);
        for (int i = 0; i < count; ++i)
            if (NameToKey(name(i)) == key) return std::string(name(i));
        return unlock;
    };
    if (unlock.find("unlock_genre_") != std::string::npos)
        return find(
            "unlock_genre_", 13, [](int i) { return GetGenreTable()[i].name; }, kGenreCount);
    // Whatever is not a genre ends up here, and an unlock without the lyrics prefix is returned as
    // it came.
    return find(
        "unlock_lyrics_", 14, [](int i) { return GetLyricalThemes()[i]; }, kLyricalThemeCount);
}

}  // namespace QuestsDetail

namespace {

// Values of the tutorial statistic this screen reacts to. 1 is tested on opening, while 4, 8, 9
// and 12 are tested in Close; 10 is what Close writes after 9.
constexpr int32_t kTutorialChallengeOpen = 1;
constexpr int32_t kTutorialNextSong = 4;
constexpr int32_t kTutorialStoreChallenge = 8;
constexpr int32_t kTutorialRecharge = 9;
constexpr int32_t kTutorialAfterRecharge = 10;
constexpr int32_t kTutorialOpenStudio = 12;
constexpr int32_t kMaxRewardIcons = 3;
// The comparison is strict: an attribute of 190 is still too low and 191 is enough.
constexpr int32_t kHintAttributeFloor = 190;
// The band manager's screen code gains this bit while the quests screen
// opens it: the hub then queues it until this screen has closed.
constexpr uint32_t kQueuedForLater = kScreenIsPopup;
// The text shifts by 19 units in y when a panel also shows its progress bar.
const Gantry::Vector3 kTextPlace{140.0f, 58.0f, 0.0f};
const Gantry::Vector3 kTextPlaceOverBar{140.0f, 39.0f, 0.0f};
const Gantry::Vector3 kHireButtonPlace{775.0f, 60.0f, 0.0f};
constexpr const char* kQuestIconSongs = "info_my_songs_NEW.png";
constexpr const char* kQuestIconGeneral = "ass_head.png";
constexpr const char* kGenrePrefix = "unlock_genre_";
constexpr const char* kLyricsPrefix = "unlock_lyrics_";

template <typename T>
T* OptionalPart(const std::string& panel, const char* part) {
    // Optional parts: a missing or mistyped one is skipped without a report.
    Gantry::Component* c = Part(panel, part);
    // The static_cast is valid only because IsA has confirmed the type first.
    return c != nullptr && c->IsA(T::StaticTypeInfo().typeId) ? static_cast<T*>(c) : nullptr;
}

// Buttons carry a text key in their comment property: FillQuestPanel writes it, and the press
// handlers read it back to choose a text or an action. A null component or a missing property
// gives an empty string.
std::string Comment(Gantry::Component* c) {
    auto* comment = c != nullptr ? c->FindProperty<Gantry::AsciiString>("comment") : nullptr;
    return comment != nullptr ? std::string(comment->GetValue().CStr()) : std::string();
}

// Ties a hint key to the musician whose attributes unlock it. Any wants one of the five attributes
// above the floor, AllFive wants each of them, and Lyrics and Polish look at that single
// attribute.
struct CharacterHint {
    const char* key;
    const char* musician;
    enum { Any, AllFive, Lyrics, Polish } rule;
};
constexpr CharacterHint kCharacterHints[] = {
    {"challenge_Melanie Cholia_3_hint", "Melanie Cholia", CharacterHint::Any},
    {"challenge_Cherry Banshee_3_hint", "Cherry Banshee", CharacterHint::Any},
    {"challenge_Nora Dust_1_hint", "Nora Dust", CharacterHint::Lyrics},
    // The musician is "One-eyed Willie" (his challenges' keys are built from
    // that name); a rule keyed "Wille" never matched and showed the hint always.
    {"challenge_One-eyed Willie_1_hint", "One-eyed Willie", CharacterHint::Polish},
    {"challenge_Screechy Diva_1_hint", "Screechy Diva", CharacterHint::Lyrics},
    {"challenge_Fax Feedback_3_hint", "Fax Feedback", CharacterHint::AllFive},
    {"challenge_Wendy Wah_3_hint", "Wendy Wah", CharacterHint::AllFive},
    {"challenge_Papa Brandnewbag_3_hint", "Papa Brandnewbag", CharacterHint::AllFive},
    {"challenge_Harriet Blaze_3_hint", "Harriet Blaze", CharacterHint::AllFive},
    {"challenge_Jean-Pierre St.Woof_3_hint", "Jean-Pierre St.Woof", CharacterHint::AllFive},
};

}  // namespace

// The unlock comes first and the amounts follow in the order fame, coins, inspirado, drinks, up to
// three icons in all. An unlock whose statistic is no longer 0 is already owned and gets no icon.
std::vector<QuestRewardIcon> LayOutQuestRewards(const QuestRecord& quest) {
    std::vector<QuestRewardIcon> icons;
    const bool named = !quest.unlock.empty() && quest.unlock != "None";
    if (named && BandModel::GetInstance()->Progress().GetStat(quest.unlock) == 0) {
        if (quest.unlock.find(kGenrePrefix) != std::string::npos) {
            icons.push_back({QuestRewardKind::Genre, 0, QuestUnlockName(quest.unlock)});
            // Pop brings two genre icons, which leaves room for one amount: with 50 fame and 100
            // coins only the fame is shown.
            if (strcasecmp(quest.unlock.c_str(), "unlock_genre_pop") == 0)
                icons.push_back({QuestRewardKind::SecondGenre, 0, "Hip Hop"});
        } else if (quest.unlock.find(kLyricsPrefix) != std::string::npos) {
            icons.push_back({QuestRewardKind::Lyrics, 0, QuestUnlockName(quest.unlock)});
        }
    }
    const std::pair<QuestRewardKind, int32_t> amounts[] = {
        {QuestRewardKind::Fame, quest.fame},
        {QuestRewardKind::Coins, quest.cashReward},
        {QuestRewardKind::Inspirado, quest.inspirado},
        {QuestRewardKind::Drinks, quest.energyDrinks},
    };
    for (const auto& [kind, amount] : amounts) {
        // Amounts of zero or less take no place, so a quest without fame moves its coins forward.
        if (amount < 1 || static_cast<int32_t>(icons.size()) >= kMaxRewardIcons) continue;
        icons.push_back({kind, amount, FormatNumberLocalized(amount).CStr()});
    }
    return icons;
}

// The offers are tried in order: a musician to retrieve, then quests left in pack 0, then those in
// pack 1. With nothing to retrieve, 0 in pack 0 and 2 in pack 1, the slot offers the purchase.
// Before the tutorial is free, or with nothing left, the all-done text stands without a button.
EmptySlotLook ChooseEmptySlotLook(int32_t tutorial, bool retrievable, int32_t remainingPack0,
                                  int32_t remainingPack1, bool recording) {
    EmptySlotLook look{"questsAllDone", "", false};
    if (tutorial >= kTutorialFree) {
        if (retrievable)
            look = {"questsRetrieveMore", "quest_retrieve", true};
        else if (remainingPack0 >= 1)
            look = {"questsHireMore", "quest_hire", true};
        else if (remainingPack1 >= 1)
            look = {"questsPurchaseMore", "quest_getcharpack", true};
    }
    // The text keeps its key; while a song is on the button only explains.
    if (recording) look.comment = "no_hire_while_recording";
    return look;
}

// For a key in the table the musician's attributes alone decide, and a musician who can't be found
// means no hint. Any other key has a hint when a translation exists for it, which needs a non-null
// texts.
bool IsChallengeHintAvailable(const std::string& hintKey, IHintController* texts) {
    for (const CharacterHint& hint : kCharacterHints) {
        if (hintKey != hint.key) continue;
        const MusicianRecord* m = BandModel::GetInstance()->Progress().FindMusician(hint.musician);
        if (m == nullptr) return false;
        const int32_t values[] = {m->creativity, m->rhythm, m->melody, m->lyrics, m->polish};
        const auto above = [](int32_t v) { return v > kHintAttributeFloor; };
        switch (hint.rule) {
            case CharacterHint::Any:
                return std::any_of(std::begin(values), std::end(values), above);
            case CharacterHint::AllFive:
                return std::all_of(std::begin(values), std::end(values), above);
            case CharacterHint::Lyrics:
                return above(m->lyrics);
            case CharacterHint::Polish:
                return above(m->polish);
        }
        return false;
    }
    return texts != nullptr && texts->HasTranslation(hintKey);
}

// The pointer refers to the table's own last record, so callers must not free it.
const QuestRecord* GetFinalChainQuest() {
    return &GetChallengeQuestTable()[kChallengeQuestCount - 1];
}

// Gives the slot of the star earned last. With 5 slots, for instance, score 7 leaves 2 and gives
// slot 1, while score 10 leaves 0 and gives the last slot, 4. A score of 0 also gives the last
// slot.
int32_t StarSlotForScore(int32_t score) {
    const int32_t s = score % QuestsScreen::kStarSlots;
    return s == 0 ? QuestsScreen::kStarSlots - 1 : s - 1;
}

// The relay subscription lasts as long as the object and not just while the screen is open, which
// is why OnRelay checks IsOpen.
QuestsScreen::QuestsScreen() : UIController(kScreenQuests) {
    UISequenceRegistry& sequences = UISequenceRegistry::GetInstance();
    listSequence_ = sequences.CreateSequence(kScreen);
    rewardSequence_ = sequences.CreateSequence(kScreen);
    rankSequence_ = sequences.CreateSequence(kScreen);
    CustomCommandRelay::GetEvent().AddListener(this, &QuestsScreen::OnRelay);
}

// Without this the relay would go on calling a destroyed screen.
QuestsScreen::~QuestsScreen() {
    CustomCommandRelay::GetEvent().RemoveListener(this, &QuestsScreen::OnRelay);
}

std::unique_ptr<UIController> QuestsScreen::Create() {
    return std::make_unique<QuestsScreen>();
}

void QuestsScreen::Build() {
    // The file has to be loaded first, since everything below looks up its components.
    PopupSteps::LoadDisabled(kScreen, Root);
    // One handler serves all three components; it tells the steps apart by animation name and
    // ignores the sender.
    for (ComponentPath* path : {&Root, &Window, &MusoPopup})
        if (Gantry::Component* c = RequireComponent(*path))
            c->OnAnimationFinishedEvent.AddListener(this, &QuestsScreen::OnAnimationFinished);
    if (auto* ok = OkButton.ResolveAs<ComponentButtonPush>())
        ok->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &QuestsScreen::OnOkPressed));
    if (auto* filter = Filter.ResolveAs<ComponentButtonPush>())
        filter->pushEvent.AddListener(
            ComponentButtonPush::PushListener(this, &QuestsScreen::OnFilterPressed));
    if (MainGameScreen* hub = PopupSteps::HubOf(*this))
        hub->GetPickups().SpawnCoinPickups(nullptr, &CoinArea);
    // The stars burst out of the window: their layers draw unclipped.
    for (int32_t slot = 0; slot < kStarSlots; ++slot) {
        for (int32_t layer = 0; layer < 3; ++layer) {
            auto* visual = dynamic_cast<Gantry::ComponentVisual*>(
                Part(StarSlotPath(slot), ("@Star.Star_" + std::to_string(layer)).c_str()));
            if (visual != nullptr) visual->SetIgnoreParentClip(true);
        }
    }
    if (auto* levelUp = dynamic_cast<Gantry::ComponentVisual*>(RankTextLevelUp.Resolve()))
        levelUp->SetIgnoreParentClip(true);
    if (Gantry::Component* shines = RequireComponent(Shines))
        shines->OnAnimationFinishedEvent.AddListener(this, &QuestsScreen::OnShinesFinished);
    if (auto* ok = MusoOkButton.ResolveAs<ComponentButtonPush>())
        ok->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &QuestsScreen::OnMusoOkPressed));
    for (int32_t i = 0; i < 3; ++i)
        if (Gantry::Component* star = RequireComponent(MusoStarPath(i)))
            star->OnAnimationFinishedEvent.AddListener(this, &QuestsScreen::OnMusoStarFinished);
}

// A null result stands for an empty slot, and callers pass it on as such.
QuestRecord* QuestsScreen::SlotQuest(int32_t slot) const {
    return BandModel::GetInstance()->Progress().GetActiveQuest(slot);
}

IHintController* QuestsScreen::HintTexts() const {
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    return hub != nullptr ? hub->GetHintController() : nullptr;
}

void QuestsScreen::Sound(int32_t soundId) {
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    if (hub != nullptr && hub->GetSeams().audio != nullptr) hub->GetSeams().audio->PlaySound(soundId, -1);
}

// Flags and sequences are reset first, because the same controller can be opened again after a
// close. The view is then chosen by whether a completed quest is waiting.
int QuestsScreen::OnOpened() {
    closing_ = false;
    collecting_ = false;
    popupShowing_ = false;
    PopupSteps::SetEnabled(CoinArea, false);
    PopupSteps::SetEnabled(Root, true);
    PopupSteps::StopAll(Root);
    PopupSteps::SetEnabled(NoMoreArea, false);
    PopupSteps::SetEnabled(InfoPopup, false);
    PoseAtEnd(Root, "slideInCompleted");
    PopupSteps::SetEnabled(Blackout, true);
    PopupSteps::StopAll(Blackout);
    PopupSteps::Play(Blackout, "fadeInBlackout");
    // Steps left over from an earlier opening must not run in this one.
    for (UISequence* sequence : {listSequence_, rewardSequence_, rankSequence_}) sequence->Clear();
    // Records the slots as they are at opening, before a completed quest is looked up or
    // collected.
    lateSlotsEmpty_ = SlotQuest(1) == nullptr && SlotQuest(2) == nullptr;
    UpdateRankDisplay();
    FindCompletedQuest();
    // A negative index means no completed quest is waiting, so the list is shown at once.
    if (shownQuest_ < 0) {
        PopupSteps::Play(RankWindow, "slideInRegular");
        ShowQuestList();
        PopupSteps::SetEnabled(Shines, true);
        PopupSteps::Play(Shines, "continueShine");
    } else {
        Sound(kQuestSoundWhooshIn);
        PopupSteps::SetEnabled(Shines, false);
        ShowCompletedQuest();
    }
    if (Stat("tutorial") == kTutorialChallengeOpen) Post("ChallengeOpen");
    BandModel::GetInstance()->Progress().AddAchievementStat("ac_open_challenge", 1);
    // Hidden by scale until the list's slideIn or a transition back to the list ends, when
    // OnAnimationFinished pops it in.
    PopupSteps::SetScale(OkButton, Gantry::Vector3{0.0f, 0.0f, 0.0f});
    BandModel* model = BandModel::GetInstance();
    // Before the model's first evaluation the rank follows from the score.
    const int32_t rank = model->GetBandLevel() >= 0
                             ? model->GetBandLevel()
                             : BandModel::LevelForScore(model->Progress().GetProgressScore());
    // Ranks count from 0 and the label from 1, so rank 0 reads LVL 1.
    levelNumber_ = rank + 1;
    PopupSteps::SetText(LvlLbl, "LVL " + std::to_string(levelNumber_), false);
    PopupSteps::SetEnabled(MusoComplete, false);
    // The screens behind take no touches from here until Close turns their input on again.
    PopupSteps::SetInput(Hud, false);
    PopupSteps::SetInput(Mainscreen, false);
    leftForBandManager_ = false;
    return 0;
}

void QuestsScreen::PostTutorialPost() {
    if (Stat("tutorial") >= kTutorialFree && (Stat("tutorial2") & kChallengePostBit) == 0) {
        Post("ChallengePost", reinterpret_cast<intptr_t>(this));
        BandModel::GetInstance()->SetStat("tutorial2", kChallengePostBit);
    }
}

void QuestsScreen::PostChainFinished() {
    if (!chainFinished_) return;
    // Cleared before posting, so a handler that leads back here can't post the event twice.
    chainFinished_ = false;
    Post("questBillyDone", reinterpret_cast<intptr_t>(this));
}

// Panels are always refilled as a whole from the current slots; an empty slot passes null and gets
// its offer text.
void QuestsScreen::RefillPanels() {
    for (int32_t slot = 0; slot < kSlots; ++slot)
        FillQuestPanel(kPanelBase + std::to_string(slot), SlotQuest(slot));
}

void QuestsScreen::SetListTouchable(bool touchable) {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        ComponentPath panel((kPanelBase + std::to_string(slot)).c_str());
        PopupSteps::SetInput(panel, touchable);
    }
}

// The way into the list when the screen opens without a completed quest; ReturnToList is the way
// back after one was collected.
void QuestsScreen::ShowQuestList() {
    PostTutorialPost();
    PostChainFinished();
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) {
        hub->GetWidgets().ShowMenuSlider(false);
        hub->ShowBlackout();
        hub->HideMenuButtons();
    }
    PopupSteps::SetEnabled(CompletedPanel, false);
    SetListTouchable(true);
    PopupSteps::SetInput(OkButton, true);
    if (auto* ok = OkButton.ResolveVisual()) ok->SetColour(kOpaqueWhite);
    RefillPanels();
    PopupSteps::SetEnabled(Window, true);
    PopupSteps::Play(Window, "slideIn");
    PopupSteps::Play(Window, "shine");
    // Play starts the shine at its beginning, so the jump to the pose has to come after it.
    PoseAt(Window, "shine", kShinePose);
}

void QuestsScreen::ReturnToList(const char* transition, bool afterRankUp) {
    // Back from collecting a quest, with or without a rank-up on the way;
    // the rank-up was celebration enough, so only the plain way has the hint.
    if (!afterRankUp) PostTutorialPost();
    PostChainFinished();
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) {
        hub->GetWidgets().ShowMenuSlider(true);
        hub->ShowBlackout();
        hub->HideMenuButtons();
    }
    PopupSteps::StopAll(Blackout);
    // The background is already dark at this point, so the fade is set to its end and not played a
    // second time. Stopping first keeps a running fade from overriding the pose.
    PoseAtEnd(Blackout, "fadeInBlackout");
    // The list has no reward to collect: its NEXT goes with the reward page,
    // and the page's cover, faded out, must not keep the list's touches.
    PopupSteps::SetEnabled(NextButton, false);
    PopupSteps::SetEnabled(CompletedPanel, false);
    SetListTouchable(true);
    PopupSteps::Play(Window, transition);
    PopupSteps::Play(Window, slideAnimation_.c_str());
    SetLayer(Window, 0);
    RefillPanels();
    PopupSteps::Play(Window, "shine");
    PoseAt(Window, "shine", kShinePose);
}

// Tries the owner's portrait first and falls back to a fixed icon when the quest has no owner, the
// owner is not in the band, or no portrait frame is available. A null quest is allowed and takes
// the fixed icon.
void QuestsScreen::SetQuestIcon(const std::string& panelPath, const QuestRecord* quest) {
    auto* icon = dynamic_cast<Gantry::ComponentTexture*>(Part(panelPath, "@QuestIcon"));
    if (icon == nullptr) return;
    icon->SetProperty<Gantry::Vector3>("scale", Gantry::Vector3{1.0f, 1.0f, 1.0f});
    // A character's challenge shows the character while they are in the band.
    MusicianHandle* member = quest != nullptr && quest->owner != nullptr
                                 ? BandModel::GetInstance()->FindBandMember(quest->owner->name)
                                 : nullptr;
    if (member != nullptr) {
        // The smart pointer keeps the frame referenced until the texture has been given it.
        Gantry::SmartPtr<Gantry::SpriteFrame> frame =
            MusicianAppearance::Instance().GetMusicianPortraitFrame(member);
        if (frame.Get() != nullptr) {
            icon->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(""));
            icon->SetSpriteFrame(frame.Get());
            return;
        }
    }
    // The quest of slot 1 (an empty slot matching an empty slot 1) is the songs' own.
    const char* frame = quest == SlotQuest(1) ? kQuestIconSongs : kQuestIconGeneral;
    icon->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(frame));
    icon->ApplySpriteFrameName();
}

// A panel is reused for whatever its slot holds, so each branch also switches off the parts that
// only the other one shows. The progress bar, info button and hire button may be absent.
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
    IPlayerProgress& progress = BandModel::GetInstance()->Progress();
    const int32_t tutorial = Stat("tutorial");
    SetQuestIcon(panelPath, quest);
    if (quest != nullptr) {
        SetText(text, quest->key + "_desc", true);
        if (text != nullptr) text->SetProperty<Gantry::Vector3>("position", kTextPlace);
        if (bar != nullptr) {
            // A quest with a target of 1 has no steps to count and gets no bar; from 2 upwards the
            // bar shows and the text moves to make room.
            const bool counted = quest->target >= 2;
            bar->SetEnabled(counted);
            bar->SetProperty<float>("completionProgress", progress.GetQuestProgress(*quest));
            if (counted && text != nullptr) text->SetProperty<Gantry::Vector3>("position", kTextPlaceOverBar);
        }
        if (info != nullptr) {
            // Panels are refilled many times, and without clearing, each filling would add a
            // listener and one tap would run the handler repeatedly.
            info->pushEvent.ClearListeners();
            info->SetEnabled(false);
            const std::string hint = quest->key + "_hint";
            if (IsChallengeHintAvailable(hint, HintTexts())) {
                info->SetEnabled(true);
                info->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(hint.c_str()));
                info->pushEvent.AddListener(
                    ComponentButtonPush::PushListener(this, &QuestsScreen::OnInfoPressed));
            }
        }
        if (hire != nullptr) hire->SetEnabled(false);
        panel->SetEnabled(true);
        return;
    }
    const bool recording = BandModel::GetInstance()->GetPhase() != kPhaseIdle;
    const EmptySlotLook look = ChooseEmptySlotLook(tutorial, progress.HasBasementMusicianWithOpenQuests(),
                                                   progress.CountRemainingCharacterQuests(false),
                                                   progress.CountRemainingCharacterQuests(true), recording);
    // A look without a comment is never offered, so the old comment can stay on the hidden button.
    if (hire != nullptr && look.comment[0] != '\0')
        hire->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(look.comment));
    if (hire != nullptr && tutorial >= kTutorialFree) {
        hire->SetEnabled(look.offered);
        if (text != nullptr)
            text->SetProperty<float>(
                "width", look.offered ? QuestsScreen::kTextWidthWithButton : QuestsScreen::kTextWidthAlone);
        // Cleared even when nothing is offered, so a button from an earlier filling keeps no
        // handler.
        hire->pushEvent.ClearListeners();
        if (look.offered) {
            hire->SetProperty<Gantry::Vector3>("position", kHireButtonPlace);
            hire->pushEvent.AddListener(
                ComponentButtonPush::PushListener(this, &QuestsScreen::OnHirePressed));
        }
    }
    SetText(text, look.key, true);
    if (text != nullptr) text->SetProperty<Gantry::Vector3>("position", kTextPlace);
    if (bar != nullptr) bar->SetEnabled(false);
    if (info != nullptr) info->SetEnabled(false);
    // An empty slot stays out of sight until the tutorial is free, whatever was filled in above; a
    // slot with a quest shows its panel at any time.
    panel->SetEnabled(tutorial >= kTutorialFree);
}

void QuestsScreen::OnInfoPressed(ComponentButtonPush* button) {
    ShowInfoPopup(button);
}

// The text shown is the key in the button's comment. A null button leaves the locator where it is
// and the text empty.
void QuestsScreen::ShowInfoPopup(ComponentButtonPush* button) {
    // The locator moves to the pressed button; the popup pops in there.
    Gantry::Component* locator = Locator.Resolve();
    auto* place = dynamic_cast<Gantry::ComponentVisual*>(locator);
    if (place != nullptr && button != nullptr) {
        const Gantry::Vector2 from = locator->LocalToWorld(Gantry::Vector2{});
        const Gantry::Vector2 to = button->LocalToWorld(Gantry::Vector2{});
        // Adds the distance between the two world origins to the local position. With the locator
        // at (100, 200) in the world, the button at (340, 260) and a local position of (50, 80),
        // the result is (290, 140); z is kept.
        const Gantry::Vector3 p = place->GetPosition();
        place->SetPosition(Gantry::Vector3{p.x + to.x - from.x, p.y + to.y - from.y, p.z});
    }
    PopupSteps::SetEnabled(InfoPopup, true);
    PopupSteps::StopAll(InfoPopup);
    PopupSteps::Play(Root, "slideInInfo");
    PopupSteps::SetText(HintText, Comment(button), true);
    if (locator != nullptr) PopupSteps::PopIn(Locator);
}

void QuestsScreen::OnFilterPressed(ComponentButtonPush*) {
    PopupSteps::Play(Root, "slideOutInfo");
}

// Restarting at each end makes the shine loop, and the open check ends the loop once the screen
// has closed.
void QuestsScreen::OnShinesFinished(Gantry::Component*, const Gantry::AsciiString&, bool&) {
    if (IsOpen()) PopupSteps::Play(Shines, "continueShine");
}

// Has three outcomes: while a song is on, the button only explains itself and the screen stays.
// Otherwise it opens the character shop or queues the band manager, and both then close this
// screen the same way as the OK button.
void QuestsScreen::OnHirePressed(ComponentButtonPush* button) {
    if (!IsOpen() || closing_) return;
    // Has to come before the comment is compared, since the comment is only an explanation during
    // recording.
    if (BandModel::GetInstance()->GetPhase() != kPhaseIdle) {
        ShowInfoPopup(button);
        return;
    }
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    if (Comment(button) == "quest_getcharpack") {
        if (hub != nullptr) hub->OpenShopCharacters(nullptr);
        OnOkPressed(nullptr);
        return;
    }
    // With the bit set the hub queues the band manager as a popup: it opens
    // once this screen has closed, straight into its hire view.
    auto* band = hub != nullptr ? dynamic_cast<BandManager*>(hub->GetChild(HubChild::BandManager)) : nullptr;
    if (band != nullptr) {
        const uint32_t code = band->GetScreenIdCode();
        band->SetScreenIdCode(code | kQueuedForLater);
        band->RequestPanelOnOpen();
        if (!band->IsOpen()) hub->PushChild(band);
        // The extra bit is needed only for the push; restoring the code at once keeps later
        // openings from being queued as well.
        band->SetScreenIdCode(code);
    }
    OnOkPressed(nullptr);
    // Close reads this flag to stop the blackout's animations, then clears it.
    leftForBandManager_ = true;
}

// Only starts the slide-out; the screen really closes once that animation ends. Setting closing_
// and cutting the input makes a second tap harmless. The button is not used, so OnHirePressed can
// pass null.
void QuestsScreen::OnOkPressed(ComponentButtonPush*) {
    if (!IsOpen() || closing_) return;
    closing_ = true;
    PopupSteps::SetInput(Root, false);
    PopupSteps::SetEnabled(CompletedPanel, false);
    PopupSteps::Play(Root, "slideOut");
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) hub->GetWidgets().HideMenuSlider();
    PopupSteps::StopAll(Blackout);
}

// Names are compared without regard to case, and each one starts the next step of the flow. Events
// arriving after the close are dropped.
void QuestsScreen::OnAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    if (!IsOpen()) return;
    const char* finished = name.CStr();
    const auto is = [finished](const char* n) { return strcasecmp(finished, n) == 0; };
    if (is("3challengesFinished")) OnMusoPopupShown();
    if (is("3challengesFinishedSlideOut")) {
        // Has to be cleared first, or ContinueClosing would take the popup for still showing and
        // never reach Close.
        popupShowing_ = false;
        ContinueClosing();
    }
    if (is("trans_Challenge_Full") || is("trans_Banner_Full")) {
        PopupSteps::SetInput(OkButton, true);
        if (auto* ok = OkButton.ResolveVisual()) ok->SetColour(kOpaqueWhite);
        PopupSteps::PopIn(OkButton);
        listSequence_->Start();
    }
    if (is("slideOut")) ContinueClosing();
    if (is("slideOutCompleted")) {
        const int32_t score = BandModel::GetInstance()->Progress().GetProgressScore();
        // A score that is a multiple of the slot count has filled the row of stars, so the rank-up
        // plays first; with 5 slots, 10 does so and 7 goes straight on.
        if (score % kStarSlots != 0)
            ContinueAfterCompletion();
        else
            PlayRankUp();
    }
    if (is("slideOutRank")) OnRankSlidOut();
    if (is("highlightStar")) OnHighlightStarEnded();
    if (is("slideIn")) PopupSteps::PopIn(OkButton);
}

// Runs after the slide-out and again after each musician popup. The screen closes only when no
// musician is waiting and no popup is up.
void QuestsScreen::ContinueClosing() {
    if (!IsOpen()) return;
    if (!pendingMusicians_.empty() || popupShowing_) {
        ShowNextMusoPopup();
        return;
    }
    PopupSteps::SetEnabled(MusoComplete, false);
    Close();
}

bool QuestsScreen::Close() {
    if (!IsOpen()) return false;
    // Fetched before the base class closes the controller, because the hub is still needed
    // afterwards.
    UIController* parent = GetParent();
    Unload();
    UIController::Close();
    closing_ = false;
    if (leftForBandManager_) {
        PopupSteps::StopAll(Blackout);
        leftForBandManager_ = false;
    }
    // The tutorial events are posted only after the close, so their handlers find this screen no
    // longer open.
    const int32_t tutorial = Stat("tutorial");
    auto* hub = dynamic_cast<MainGameScreen*>(parent);
    switch (tutorial) {
        case kTutorialNextSong:
            Post("NextSong");
            break;
        case kTutorialStoreChallenge:
            Post("StoreChallenge");
            break;
        case kTutorialRecharge:
            Post("RechargeChallenge");
            // Moves the tutorial on, so the next close does not post the recharge event again.
            BandModel::GetInstance()->SetStat("tutorial", kTutorialAfterRecharge);
            break;
        case kTutorialOpenStudio:
            // The last step waits for a quest in slot 1; without one the statistic stays at 12 and
            // the next close tries again. The save follows the change, so the finished tutorial is
            // part of it.
            if (SlotQuest(1) != nullptr) {
                Post("OpenStudio");
                BandModel::GetInstance()->SetStat("tutorial", kTutorialFree);
                if (hub != nullptr) hub->ShowHud();
                BandModel::GetInstance()->Account().SaveNow();
            }
            break;
        default:
            break;
    }
    PopupSteps::SetInput(Hud, true);
    PopupSteps::SetInput(Mainscreen, true);
    if (hub != nullptr) {
        hub->ShowEnergyDrinkCounter();
        hub->ShowHud();
    }
    return true;
}

void QuestsScreen::Unload() {
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    // The components go away with the file, so the built mark has to be cleared for the next
    // opening to load and subscribe afresh.
    SetBuilt(false);
}

void QuestsScreen::OnRelay(Gantry::Component*, const char* first, const char* second) {
    // The relay fires for every screen file; only an open quests screen acts.
    if (!IsOpen()) return;
    // Null is replaced here because a std::string can't be built from a null pointer.
    OnCustomCommand(first != nullptr ? first : "", second != nullptr ? second : "");
}

// Commands arrive by name from the screen file's animations or components. PlayAnimation takes its
// argument as an animation of the root, PlaySound is answered only for CollectStar, and unknown
// names are ignored.
void QuestsScreen::OnCustomCommand(const std::string& name, const std::string& argument) {
    if (name == "PlayAnimation") {
        PopupSteps::Play(Root, argument.c_str());
    } else if (name == "showAllChallenges") {
        // Brings the list back in place: the completed panel goes, touches and the OK button
        // return, and the panels are refilled before the list sequence starts.
        PopupSteps::Play(RankWindow, "completedToRegular");
        PopupSteps::SetEnabled(CompletedPanel, false);
        SetListTouchable(true);
        PopupSteps::SetInput(OkButton, true);
        if (auto* ok = OkButton.ResolveVisual()) ok->SetColour(kOpaqueWhite);
        RefillPanels();
        PopupSteps::Play(Window, "shine");
        PoseAt(Window, "shine", kShinePose);
        listSequence_->Start();
    } else if (name == "RevealComplete") {
        RefreshAfterCompletion();
    } else if (name == "PlaySound" && argument == "CollectStar") {
        PlayStarEarnedSound();
    }
}

}  // namespace Tunemoor
