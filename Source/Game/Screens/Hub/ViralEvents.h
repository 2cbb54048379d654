// The popup a selling song's random events open over the hub: a good or bad
// event with a musician's picture or a thumb, whose small copy flies into the
// song's sales ticker after OK, or a viral hit that offers a promotion (free
// the first time, then paid in energy drinks).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Source/Game/UI/UIController.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class BandModel;
class ComponentButtonPush;
class MusicianHandle;
class SalesTickers;
struct ChartEvent;
struct SongRecord;

class ViralEvents : public UIController {
public:
    static constexpr const char* kScreen = "ViralEvents";
    // The replica lands in the ticker this long after OK.
    static constexpr float kLandingSeconds = 0.46f;

    ViralEvents();
    ~ViralEvents() override;
    static std::unique_ptr<UIController> Create();

    void Unload() override;
    int OnOpened() override;
    void Update(float dt) override;
    bool Close() override;
    void Build() override;
    std::string GetScreenFileName() const override { return kScreen; }

    // The event to show next; the hub pushes the popup after this.
    void Setup(const std::string& textKey, SongRecord* song, MusicianHandle* musician, ChartEvent* event);

    const std::string& GetText() const { return text_; }
    bool IsLandingPending() const { return landingPending_; }

private:
    bool IsViralHit() const;
    bool NamesMusician() const;
    bool IsGood() const;
    SalesTickers* Tickers() const;
    void Sound(int32_t id) const;
    void ShowEventPanel();
    void ShowViralHitPanel();
    void RefreshSlamItButton(uint32_t mask, BandModel* model, intptr_t silent);
    void RefreshSlamIt();
    bool CanPromote() const;
    void SendToTicker(bool portrait);
    void OnIconLanded(intptr_t);
    void FinishClosing();

    void OnEventOkPressed(ComponentButtonPush* button);
    void OnSlamItPressed(ComponentButtonPush* button);
    void OnViralHitOkPressed(ComponentButtonPush* button);
    void OnPanelAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name,
                                  bool& handled);

    SongRecord* song_ = nullptr;
    ChartEvent* event_ = nullptr;
    MusicianHandle* musician_ = nullptr;
    std::string text_;
    bool closing_ = false;
    bool landingPending_ = false;
};

}  // namespace Tunemoor
