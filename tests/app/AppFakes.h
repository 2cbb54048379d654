// Recording stand-ins for the parts the game object drives and for its UI.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/GameParts.h"
#include "app/GameUI.h"
#include "engine/platform/input/InputManager.h"
#include "engine/services/ServiceInterfaces.h"

namespace Tunemoor {

namespace AppTest {

// Records the calls the game makes; every other operation does nothing.
class RecordingParts : public GameParts {
public:
    void InitGameUI() override { log.push_back("InitGameUI"); }
    void AddSpriteFramesWithFile(const char* name) override { log.push_back(std::string("sheet ") + name); }
    void CreateStudioLayout(const char* a, const char* b) override {
        log.push_back(std::string("layout ") + a + " " + b);
    }
    void CreateStudioScene() override { log.push_back("scene"); }
    // Stays false even after CreateStudioScene, so the game goes on as if no scene existed.
    bool HasStudioScene() const override { return false; }
    void UpdateStudioScene(float) override {}
    void RenderStudioScene() override {}
    void CreateMainGameScreen() override {
        log.push_back("hub");
        // From here on HasMainGameScreen answers true; no call in this class clears the flag
        // again, not even CloseFrontEnd.
        hub = true;
    }
    bool HasMainGameScreen() const override { return hub; }
    void PrebuildScreen(int32_t index) override { log.push_back("prebuild " + std::to_string(index)); }
    void BuildMainGameScreen() override { log.push_back("build hub"); }
    void StartMainGameScreen() override { log.push_back("start hub"); }
    void CloseFrontEnd() override { log.push_back("close front end"); }
    bool IsStartScreenOpen() const override { return startScreenOpen; }
    // Reads the same flag as IsStartScreenOpen, so an open start screen counts as settled at once
    // and a test has no wait to simulate.
    bool IsStartScreenSettled() const override { return startScreenOpen; }
    void RefreshStartScreen() override { log.push_back("refresh start screen"); }
    // Fails every time and writes the reason through the pointer without a check, so the caller
    // must pass a string.
    bool ContinueSavedBand(std::string* why) override {
        log.push_back("continue saved band");
        *why = "no saved band in the fake";
        return false;
    }
    void ClearQueuedHints() override {}
    void PauseMainGameScreen(bool) override { log.push_back("pause hub"); }
    void ResumeMainGameScreen() override { log.push_back("resume hub"); }
    void UpdateMainGameScreen(float) override {}
    void RefreshCashCounter() override {}
    // A null highlight is logged as "(none)", but the screen name is appended as it is and must
    // not be null.
    void SetDeepLinkTarget(const char* screen, const char* highlight) override {
        log.push_back(std::string("deep link ") + screen + " " + (highlight ? highlight : "(none)"));
    }
    void CloseAccountsPopup() override { log.push_back("close accounts"); }
    void ShowAccountConflict(const std::string& first, const std::string& second) override {
        log.push_back("conflict " + first + "|" + second);
    }
    void CloseWaitingIndicator() override { log.push_back("close waiting"); }
    void CreateAudioManager() override { log.push_back("audio manager"); }
    void DestroyAudioManager() override {}
    void UpdateAudioManager(float) override {}
    void MuteMusic() override { log.push_back("mute music"); }
    void UnmuteMusic() override { log.push_back("unmute music"); }
    // Callers get a null pointer here and have to manage without audio.
    IGameAudio* GetGameAudio() override { return nullptr; }
    void UpdateActions(float) override {}
    void UpdateUISequences(float) override {}
    void UpdateParticles(float) override {}
    void DrawParticles(int32_t) override {}
    void ReleaseSceneNodes() override {}
    void SyncWithCloud() override { log.push_back("sync"); }
    void ForgetSalesTickers() override {
        // The entry is written before the callback runs, so whatever the callback logs or inspects
        // comes after it. An empty callback is skipped.
        log.push_back("forget tickers");
        if (onForgetTickers) onForgetTickers();
    }

    // Holds the calls in the order they were made. RecordingUI has a log of its own, so the order
    // between a call on the parts and one on the UI cannot be read from the two.
    std::vector<std::string> log;
    std::function<void()> onForgetTickers;
    bool hub = false;
    // Set by the test; no method here changes it.
    bool startScreenOpen = false;
};

// Counts the input events the UI is offered; consumes none.
class InputLog : public Gantry::InputUIHook {
public:
    bool HandleInputEvent(const Gantry::InputEvent& event) override {
        // The type is tested as a bit mask. A press counts in both totals, so presses can never
        // exceed events.
        if (event.type & Gantry::kInputPressed) ++presses;
        ++events;
        return false;
    }
    int events = 0;
    int presses = 0;
};

class RecordingUI : public GameUI {
public:
    void DisplayScreen(const char* name) override { log.push_back(std::string("display ") + name); }
    void ReleaseScreen(const char* name) override { log.push_back(std::string("release ") + name); }
    // Reports success for any width and keeps them all in order, so a test can follow the bar's
    // whole course.
    bool SetLoadingBarWidth(float width) override {
        barWidths.push_back(width);
        return true;
    }
    bool SetConnectionScreenEnabled(bool enabled) override {
        log.push_back(enabled ? "connection on" : "connection off");
        return true;
    }
    // Only counted and not logged, so repeated calls leave the order in the log undisturbed.
    void ShowConnectionScreen() override { ++connectionShown; }
    void Update(float) override {}
    void Draw(int32_t) override {}
    void StartTranslations() override { log.push_back("translations"); }
    // An unknown key returns false and leaves the caller's text untouched. The key is turned into
    // a std::string for the lookup, so it must not be null.
    bool FindTranslation(const char* key, std::string* text) override {
        auto it = translations.find(key);
        if (it == translations.end()) return false;
        *text = it->second;
        return true;
    }
    // The hook is a member of this object, so whoever keeps the pointer must let go of it before
    // the fake is destroyed.
    Gantry::InputUIHook* GetInputHook() override { return &hook; }

    std::vector<std::string> log;
    std::vector<float> barWidths;
    int connectionShown = 0;
    std::map<std::string, std::string> translations;
    InputLog hook;
};

// A social service filed under the provider's name that keeps its posts and
// answers each one done.
class RecordingSocial : public Gantry::ISocialService {
public:
    explicit RecordingSocial(const char* provider) : provider_(provider) {}
    // The reference points into this object and is valid only while the service lives.
    const Gantry::AsciiString& GetProviderName() const override { return provider_; }
    void Post(const Gantry::SocialPost& post, const Gantry::SocialCallback& done) override {
        // The post is stored before the answer goes out, so the callback already finds it in the
        // list. The answer comes inside Post itself, before it returns, and an empty callback is
        // allowed.
        posts.push_back(post);
        if (done) done(Gantry::kSocialDone);
    }
    std::vector<Gantry::SocialPost> posts;

private:
    Gantry::AsciiString provider_;
};

}  // namespace AppTest

}  // namespace Tunemoor
