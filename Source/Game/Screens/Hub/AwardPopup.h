// The award popup: announces an industry award (nomination, runner-up, win)
// or a fame booster with the fame and inspirado that came with it; OK flies
// them into the hub's counters and the popup closes half-way through the
// longer flight. The hub fills it through IAwardScreen and queues it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/Screens/Common/HubPartSeams.h"
#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;

enum class AwardKind : int32_t {
    Song = 0,
    Band = 1,
    Booster = 2,
};

// One row of the booster or award table; null when the key is in neither.
struct AwardRow {
    const char* key;
    const char* text;  // booster header or award announcement
    const char* icon;
    const char* name;  // what a share message calls it
    AwardKind kind;
};
const AwardRow* FindAwardRow(const std::string& key);

class AwardPopup : public UIController, public IAwardScreen {
public:
    static constexpr const char* kScreen = "Award";

    AwardPopup();
    static std::unique_ptr<UIController> Create();

    void Build() override;
    int OnOpened() override;
    bool Close() override;
    std::string GetScreenFileName() const override { return kScreen; }

    // IAwardScreen: the notice's key, fame and inspirado.
    void SetAward(const std::string& key, int32_t fame, int32_t inspirado) override {
        Show(key, fame, inspirado);
    }
    void Show(const std::string& key, int32_t fame, int32_t inspirado);

    AwardKind GetKind() const { return kind_; }
    const std::string& GetAwardName() const { return awardName_; }
    int32_t GetFameAmount() const { return fameAmount_; }
    int32_t GetInspiradoAmount() const { return inspiradoAmount_; }
    // What the publish button would fill into a share message (not posted).
    std::vector<std::pair<std::string, std::string>> ShareReplacements() const;

    void OnOkPressed(ComponentButtonPush* button);

private:
    void OnPublishPressed(ComponentButtonPush* button);
    void OnAwardAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name,
                                  bool& handled);
    void OnCloseDue(intptr_t);

    AwardKind kind_ = AwardKind::Song;
    std::string awardName_;
    int32_t inspiradoAmount_ = 0;
    int32_t fameAmount_ = 0;
    // Set by the first OK until the popup opens again: one OK flies once.
    bool okTaken_ = false;
};

// The award popup's panels, labels, pickup locators and animations.
std::vector<ScreenUse> GetAwardPopupUses();

}  // namespace Tunemoor
