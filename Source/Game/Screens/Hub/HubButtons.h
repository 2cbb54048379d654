// The hub's bottom buttons and counter buttons, and the per-frame nudges
// that draw the eye to them: the band flame for audition results and new
// characters, the VIP-lounge prompt, the solo button's jiggle while a song
// records, the deep link's "Item special" hint and the flames that follow
// (or hide with) their buttons.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math/Vector.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;
class MainGameScreen;

class HubButtons {
public:
    static constexpr float kSpecialItemDelay = 2.0f;
    static constexpr int32_t kSoloNudgeInspirado = 31;

    explicit HubButtons(MainGameScreen& hub) : hub_(hub) {}

    void Build();

    // ---- per frame ----
    void RunBandAlerts(float dt);
    void RunSpecialItemHint(float dt);
    void RunSoloNudge(float dt);
    void UpdateFlames();
    // A completed quest lights the quests flame (with its sound once until
    // the quests screen opens) and lets a quest with a prompt speak once.
    void CheckChallengeAlert();

    // A deep link's screen and item to point at, after a short wait.
    void QueueSpecialItemHint(const std::string& screen, const std::string& hint);
    float GetSpecialItemTimer() const { return specialItemTimer_; }
    const std::string& GetSpecialItemScreen() const { return specialItemScreen_; }

    void OnRecordButton(ComponentButtonPush*);
    void OnStoreButton(ComponentButtonPush*);
    void OnBandButton(ComponentButtonPush*);
    void OnQuestsButton(ComponentButtonPush*);
    void OnSoloButton(ComponentButtonPush*);
    void OnTrainingButton(ComponentButtonPush*);
    void OnDrinksButton(ComponentButtonPush*);
    void OnDrinksPlus(ComponentButtonPush*);
    void OnCashButton(ComponentButtonPush*);
    void OnInspiradoButton(ComponentButtonPush*);

private:
    static constexpr float kFanHintSeconds = 5.0f;

    void OnFameTap(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    void OnFanHintClose(ComponentButtonPush* filter);

    MainGameScreen& hub_;
    float specialItemTimer_ = 0.0f;
    std::string specialItemScreen_;
    std::string specialItemHint_;
};

}  // namespace Tunemoor
