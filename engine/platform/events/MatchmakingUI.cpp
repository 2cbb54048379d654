/*
 * Holds the overlay's texts by id and counts the touches it takes while visible. Once the hook is
 * installed, platform touches arrive from the ApplicationEvents hub in pixels, are scaled by the
 * view size and go to the two touch handlers. SetViewSize has to run before the fractions mean
 * anything.
 */
#include "engine/platform/events/MatchmakingUI.h"

namespace Gantry {

MatchmakingUI& MatchmakingUI::GetInstance() {
    static MatchmakingUI overlay;
    return overlay;
}

MatchmakingUI::MatchmakingUI() {
    SetDefaultTexts();
}

void MatchmakingUI::SetDefaultTexts() {
    // Replaces the whole table, so texts changed or added through SetText are lost.
    texts_ = {{kTextOk, "OK"},
              {kTextNetworkError, "Network error"},
              {kTextServersUnreachable, "Unable to communicate with matchmaking servers."},
              {kTextPleaseChoose, "Please choose"},
              {kTextGameCenter, "Game Center"},
              {kTextOpenFeint, "OpenFeint"},
              {kTextWhichProvider, "Which game network provider would you prefer to use?"},
              {kTextStillConnecting, "Still Connecting..."},
              {kTextNotConnected, "A Game Center connection has not yet been established"},
              {kTextConnectionFailed, "Connection Failed"},
              {kTextNeedsConnection, "You must have a wifi or cellular connection to use Game Center"},
              {kTextParentalControls, "Parental controls are blocking this content."}};
}

const std::string& MatchmakingUI::GetText(int32_t id) const {
    static const std::string none;
    // A lookup with find, because indexing the map would insert an empty text for an unknown id
    // and raise GetTextCount.
    auto found = texts_.find(id);
    return found != texts_.end() ? found->second : none;
}

int32_t MatchmakingUI::HandleTouchDown(uint32_t /*touch*/, float /*x*/, float /*y*/) {
    if (!shown_) return 0;
    ++touchesTaken_;
    return 1;
}

int32_t MatchmakingUI::HandleTouchUp(uint32_t /*touch*/, float /*x*/, float /*y*/) {
    if (!shown_) return 0;
    ++touchesTaken_;
    return 1;
}

bool MatchmakingUI::Update(float /*dt*/) {
    // Without a panel an active overlay has nothing to run: it closes at once.
    active_ = false;
    shown_ = false;
    return true;
}

void MatchmakingUI::InstallTouchHook() {
    // A repeated call must not add a second listener, or each touch would be counted twice.
    if (hooked_) return;
    ApplicationEvents::GetInstance().OnTouches.AddListener(this, &MatchmakingUI::OnTouches);
    hooked_ = true;
}

void MatchmakingUI::RemoveTouchHook() {
    if (!hooked_) return;
    ApplicationEvents::GetInstance().OnTouches.RemoveListener(this, &MatchmakingUI::OnTouches);
    hooked_ = false;
}

void MatchmakingUI::SetViewSize(float width, float height) {
    // The size is a divisor in OnTouches, so zero and negative values become 1, which passes
    // pixels through unscaled.
    viewWidth_ = width > 0.0f ? width : 1.0f;
    viewHeight_ = height > 0.0f ? height : 1.0f;
}

void MatchmakingUI::OnTouches(const PlatformTouch* touches, int32_t count, int32_t phase) {
    // Asked once per event; the game's device gets the touches either way.
    if (!IsVisible() || touches == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        // A lift is taken by the touch alone, wherever it happened.
        if (phase == kTouchEnded) {
            HandleTouchUp(touches[i].key, 0.0f, 0.0f);
        } else {
            // Moves come here as well as first contacts, so a press, two moves and a lift add 4 to
            // touchesTaken_. In a view 960 wide, x = 480 becomes 0.5.
            HandleTouchDown(touches[i].key, touches[i].x / viewWidth_, touches[i].y / viewHeight_);
        }
    }
}

void MatchmakingUI::ResetForTests() {
    RemoveTouchHook();
    SetDefaultTexts();
    shown_ = false;
    active_ = false;
    touchesTaken_ = 0;
    viewWidth_ = viewHeight_ = 1.0f;
}

}  // namespace Gantry
