// The quests screen: the band's three active quests (the game calls them
// challenges) over the hub. A completed quest is presented with its rewards
// and collected with Next: the back end completes it, the model applies the
// rewards and the game is saved. Closing posts the tutorial's next step.
// The hub owns one for the life of the process.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/Screens/ScreenUses.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;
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

// The empty-slot text key and the button's comment ("" for no button).
struct EmptySlotLook {
    const char* key;
    const char* comment;
};
EmptySlotLook ChooseEmptySlotLook(int32_t tutorial, bool retrievable, int32_t remainingPack0,
                                  int32_t remainingPack1, bool recording);

// Whether a quest's hint may be offered: a character's hint when the
// musician is owned and strong enough, any other when it has a text.
bool IsChallengeHintAvailable(const std::string& hintKey);

class QuestsScreen : public UIController {
public:
    static constexpr const char* kScreen = "QuestsScreen";
    static constexpr int32_t kSlots = 3;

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

    void OnOkPressed(ComponentButtonPush* button);
    void OnNextPressed(ComponentButtonPush* button);
    void OnCustomCommand(const std::string& name, const std::string& argument);

    // Fills one panel (a quest panel or the completed one) from a quest, or
    // as an empty slot for null.
    void FillQuestPanel(const std::string& panelPath, const QuestRecord* quest);

private:
    void FindCompletedQuest();
    void ShowCompletedQuest();
    void ShowQuestList();
    void RefillPanels();
    void ContinueClosing();
    void OnAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name, bool& handled);
    void OnRelay(Gantry::Component* issuer, const char* first, const char* second);
    void OnInfoPressed(ComponentButtonPush* button);
    void OnHirePressed(ComponentButtonPush* button);
    void OnFilterPressed(ComponentButtonPush* button);
    void ShowInfoPopup(ComponentButtonPush* button);
    void PostTutorialPost();
    QuestRecord* SlotQuest(int32_t slot) const;

    int32_t shownQuest_ = -1;
    std::vector<QuestRewardIcon> rewards_;
    std::vector<std::string> pendingMusicians_;
    bool lateSlotsEmpty_ = false;
    bool closing_ = false;
};

// The screen's components and animations.
std::vector<ScreenUse> GetQuestsScreenUses();

}  // namespace Tunemoor
