// The engine's matchmaking overlay: the texts of the game-network chooser and
// of the connection error dialogs, and the touch contract with the view. The
// view asks IsVisible for every touch event and, while the overlay shows,
// hands it the touch as well; the game's touch device gets every touch in
// any case. Nothing in this game activates the overlay, so it stays hidden
// and the panel it would show is not built. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/platform/events/ApplicationEvents.h"

namespace Gantry {

class MatchmakingUI {
public:
    // Message ids of the texts.
    enum TextId : int32_t {
        kTextOk = 0,
        kTextNetworkError,
        kTextServersUnreachable,
        kTextPleaseChoose,
        kTextGameCenter,
        kTextOpenFeint,
        kTextWhichProvider,
        kTextStillConnecting,
        kTextNotConnected,
        kTextConnectionFailed,
        kTextNeedsConnection,
        kTextParentalControls,
        kTextCount
    };

    static MatchmakingUI& GetInstance();

    bool IsVisible() const { return shown_; }
    bool IsActive() const { return active_; }
    // x and y are fractions of the view (0..1, y down). 0: not taken.
    int32_t HandleTouchDown(uint32_t touch, float x, float y);
    int32_t HandleTouchUp(uint32_t touch, float x, float y);
    bool Update(float dt);
    void ResetPanel() {}

    void SetText(int32_t id, const std::string& text) { texts_[id] = text; }
    // Empty for an id without a text.
    const std::string& GetText(int32_t id) const;
    size_t GetTextCount() const { return texts_.size(); }

    // The view's side: listens to the platform touches and passes them on
    // while the overlay shows. The view's size turns pixels into fractions.
    void InstallTouchHook();
    void RemoveTouchHook();
    void SetViewSize(float width, float height);
    int32_t GetTouchesTaken() const { return touchesTaken_; }
    bool IsTouchHookInstalled() const { return hooked_; }

    // Tests: the texts and flags of a new overlay.
    void ResetForTests();

private:
    MatchmakingUI();
    void SetDefaultTexts();
    void OnTouches(const PlatformTouch* touches, int32_t count, int32_t phase);

    std::map<int32_t, std::string> texts_;
    bool shown_ = false;
    bool active_ = false;
    bool hooked_ = false;
    float viewWidth_ = 1.0f;
    float viewHeight_ = 1.0f;
    int32_t touchesTaken_ = 0;
};

}  // namespace Gantry
