// The quests screen: the band's three active quests (the game calls them
// challenges) over the hub. A completed quest is presented with its rewards
// and collected with Next: the back end completes it, the model applies the
// rewards and the game is saved; the rewards fly to the hub's counters and a
// progress star lights, every sixth point a new band rank. Closing thanks
// each musician who finished three challenges and posts the tutorial's next
// step. The hub owns one for the life of the process.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;
class IHintController;
class UISequence;
struct QuestRecord;

enum class QuestRewardKind : int32_t {
    None = 0,
    Inspirado = 1,
    Coins = 2,
    Drinks = 3,
    Fame = 4,
    Genre = 5,
    Lyrics = 6,
    SecondGenre = 7,
};

struct QuestRewardIcon {
    QuestRewardKind kind = QuestRewardKind::None;
    int32_t amount = 0;
    std::string text;  // the unlock's name, or the amount as shown
};

// The (at most three) reward icons of a quest: an unlock not yet unlocked
// first, then fame, cash, inspirado and drinks while icons are left.
std::vector<QuestRewardIcon> LayOutQuestRewards(const QuestRecord& quest);

// The empty-slot text key, the button's comment ("" leaves it as it was) and
// whether the button is offered.
struct EmptySlotLook {
    const char* key;
    const char* comment;
    bool offered;
};
EmptySlotLook ChooseEmptySlotLook(int32_t tutorial, bool retrievable, int32_t remainingPack0,
                                  int32_t remainingPack1, bool recording);

// The last record of the compiled quest chain ("challenge1_53").
const QuestRecord* GetFinalChainQuest();

// The star slot a collection lights for the progress score after it: the
// sixth slot on a multiple of six, else the score's place in its band.
int32_t StarSlotForScore(int32_t score);

// Whether a quest's hint may be offered: a character's hint when the
// musician is owned and strong enough, any other when it has a text. texts:
// the hub's hint controller, which knows the hint texts; without one no
// other hint is offered.
bool IsChallengeHintAvailable(const std::string& hintKey, IHintController* texts = nullptr);

class QuestsScreen : public UIController {
public:
    static constexpr const char* kScreen = "QuestsScreen";
    static constexpr int32_t kSlots = 3;
    static constexpr int32_t kStarSlots = 6;
    // An empty slot's text ends short of its button, or runs the row's width.
    static constexpr float kTextWidthWithButton = 530.0f;
    static constexpr float kTextWidthAlone = 600.0f;

    QuestsScreen();
    ~QuestsScreen() override;
    static std::unique_ptr<UIController> Create();

    void Build() override;
    int OnOpened() override;
    bool Close() override;
    void Unload() override;
    std::string GetScreenFileName() const override { return kScreen; }

    // Slot of the completed quest on show, -1 for none.
    int32_t GetShownQuest() const { return shownQuest_; }
    const std::vector<QuestRewardIcon>& GetShownRewards() const { return rewards_; }
    const std::vector<std::string>& GetPendingMusicians() const { return pendingMusicians_; }
    int32_t GetLevelNumber() const { return levelNumber_; }
    bool IsPopupShowing() const { return popupShowing_; }
    bool IsChainFinished() const { return chainFinished_; }
    // The rows that slide in once the list is back.
    UISequence& GetListSequence() { return *listSequence_; }

    void OnOkPressed(ComponentButtonPush* button);
    void OnNextPressed(ComponentButtonPush* button);
    void OnHirePressed(ComponentButtonPush* button);
    void OnMusoOkPressed(ComponentButtonPush* button);
    void OnCustomCommand(const std::string& name, const std::string& argument);

    // The three-challenge popup: the most recent name first, one at a time.
    void ShowNextMusoPopup();
    void FillMusoPopup(const std::string& musicianName);

    // Fills one panel (a quest panel or the completed one) from a quest, or
    // as an empty slot for null.
    void FillQuestPanel(const std::string& panelPath, const QuestRecord* quest);
    void SetQuestIcon(const std::string& panelPath, const QuestRecord* quest);

private:
    // ---- list, opening and closing ----
    void ShowQuestList();
    void RefillPanels();
    // The list's rows take touches only while no reward page covers them.
    void SetListTouchable(bool touchable);
    void ContinueClosing();
    void OnAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name, bool& handled);
    void OnRelay(Gantry::Component* issuer, const char* first, const char* second);
    void OnInfoPressed(ComponentButtonPush* button);
    void OnFilterPressed(ComponentButtonPush* button);
    void OnShinesFinished(Gantry::Component* component, const Gantry::AsciiString& name, bool& handled);
    void ShowInfoPopup(ComponentButtonPush* button);
    void PostTutorialPost();
    void PostChainFinished();
    // Back to the list after the last presentation: the window's
    // transition, then the remembered slide.
    void ReturnToList(const char* transition, bool afterRankUp);
    QuestRecord* SlotQuest(int32_t slot) const;
    // The hub's hint controller, or null outside a hub.
    IHintController* HintTexts() const;
    void Sound(int32_t soundId);

    // ---- presentation and collection ----
    void FindCompletedQuest();
    void ShowCompletedQuest();
    void PrepareRewardReveal();
    void OnRewardRevealed1() { OnRewardRevealed(1); }
    void OnRewardRevealed2() { OnRewardRevealed(2); }
    void OnRewardRevealed3() { OnRewardRevealed(3); }
    void OnRewardRevealed(int32_t icon);
    void RevealRewardIcon(int32_t index, Gantry::Component* icon);
    void OnRewardsShown();
    void RefreshAfterCompletion();
    void ContinueAfterCompletion();

    // ---- rank and stars ----
    void UpdateRankDisplay();
    void ShowStar(int32_t slot);
    void LightCollectedStar(int32_t slot);
    void PlayRankUp();
    void OnLevelUp();
    void OnHighlightStarEnded();
    void BurstStars();
    void ContinueAfterRankUp();
    void OnRankSlidOut();
    void PlayStarEarnedSound();

    // ---- three-challenge popup ----
    void OnMusoPopupShown();
    void OnMusoStarFinished(Gantry::Component* component, const Gantry::AsciiString& name, bool& handled);
    // The argument is the opening generation the slide-out was scheduled in.
    void SlideOutMusoPopup(intptr_t generation);

    UISequence* listSequence_ = nullptr;
    UISequence* rewardSequence_ = nullptr;
    UISequence* rankSequence_ = nullptr;
    int32_t shownQuest_ = -1;
    std::vector<QuestRewardIcon> rewards_;
    std::vector<std::string> pendingMusicians_;
    std::string slideAnimation_;
    int32_t levelNumber_ = 0;
    bool lateSlotsEmpty_ = false;
    bool closing_ = false;
    bool collecting_ = false;
    bool popupShowing_ = false;
    bool musoGranted_ = false;
    bool leftForBandManager_ = false;
    bool chainFinished_ = false;
};

// The screen's components and animations.
std::vector<ScreenUse> GetQuestsScreenUses();

}  // namespace Tunemoor
