// The information screen: a panel over the hub showing one of four pages
// about the band (achievements, band info, songs, challenge rank). The hub's
// slider menu picks the page through IInfoScreen and opens the screen; the
// back button leaves. The screen file is dropped one second after a close,
// unless the screen opens again within that second.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/Screens/Common/HubPartSeams.h"
#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
class SpriteFrame;
}  // namespace Gantry

namespace Tunemoor {

struct AchievementRecord;
class AchievementsListSource;
class ComponentButtonPush;
class ComponentVEKList;
class ComponentVEKListItem;

enum class InfoPage : int32_t {
    None = 0,
    Achievements = 1,
    BandInfo = 2,
    Songs = 3,
    ChallengeRank = 4,
};

class InfoScreen : public UIController, public IInfoScreen {
public:
    static constexpr const char* kScreen = "InfoScreen";
    static constexpr float kSlideInDelay = 0.3f;
    static constexpr float kUnloadDelay = 1.0f;

    InfoScreen();
    ~InfoScreen() override;
    static std::unique_ptr<UIController> Create();

    void Build() override;
    int OnOpened() override;
    bool Close() override;
    void Update(float dt) override;
    std::string GetScreenFileName() const override { return kScreen; }

    // IInfoScreen: the page the next opening shows (1 to 4; any other shows none).
    void SetPage(int32_t page) override { page_ = page; }
    int32_t GetPage() const { return page_; }
    bool IsUnloadPending() const { return unloadPending_; }

    void OnBackPressed();

    // Page builders, run at each opening on their page.
    void FillBandInfo();
    void FillSongs();
    void FillChallengeRank();
    void FillAchievements();
    // The achievement rows the last filling read, and their count.
    const AchievementRecord* GetAchievementRows() const { return achievements_; }
    int GetAchievementCount() const { return achievementCount_; }
    AchievementsListSource* GetAchievementsSource() const { return achievementsSource_.get(); }
    static Gantry::Component* AchievementItemPrototype();
    // The game's texts; a missing key shows as "*" and the key.
    static std::string TranslateText(const std::string& key);
    // One band row appended to the list; `icon` may be null.
    static Gantry::Component* AddStatRow(Gantry::Component* prototype, ComponentVEKList* list,
                                         const std::string& title, const std::string& value,
                                         Gantry::SpriteFrame* icon, bool valueIsRaw);

private:
    void OnBackButton(ComponentButtonPush*) { OnBackPressed(); }
    void OnPanelAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name,
                                  bool& handled);
    void OnSlideIn(intptr_t);
    void OnUnload(intptr_t);
    void ShowPage();
    // Achievement items' expand and collapse events (their taps come from
    // the list). Bound to the screen, which outlives every source the items
    // were made for.
    void OnAchievementToggled(ComponentVEKListItem* item, bool& handled);
    friend class AchievementsListSource;

    int32_t page_ = static_cast<int32_t>(InfoPage::None);
    bool unloadPending_ = false;
    AchievementRecord* achievements_ = nullptr;
    int achievementCount_ = 0;
    std::unique_ptr<AchievementsListSource> achievementsSource_;
};

// The paths and animations the screen uses of "InfoScreen", for the lint.
std::vector<ScreenUse> GetInfoScreenUses();

}  // namespace Tunemoor
