// The new band's name as a quick typist gives it: START follows the field
// however fast it is emptied and filled again.
#include "PlayThrough.h"

namespace Tunemoor::PlayThrough {

namespace {

// START shrinks away in a quarter of a second once the field is empty; the
// name comes back well inside that.
constexpr float kRetypeAfterSeconds = 0.1f;

}  // namespace

class PlayThroughNaming : public GamePlayThrough {};

// A first letter brings START up; the field emptied starts its hide; the
// name typed inside the hide, with the keyboard still up, keeps START up,
// and its first press forms the band (the road's own check past START).
TEST_F(PlayThroughNaming, ANameTypedWhileStartShrinksAwayKeepsStartForItsFirstPress) {
    typeTheBandName_ = [&](const std::string& name) {
        auto* keyboard = dynamic_cast<Gantry::Keyboard_Linux*>(&Gantry::Keyboard::GetInstance());
        ASSERT_NE(keyboard, nullptr);
        ASSERT_TRUE(keyboard->IsOpen()) << "no text field took the keyboard";
        keyboard->HandleTextInput(name.substr(0, 1).c_str());
        ASSERT_TRUE(FramesUntil(
            [&] {
                return IsReady(kLoginStart) &&
                       !Find(kLoginStart)->IsAnimationPlaying("showStartRecording", false);
            },
            kFramesPerSecond, "START after the first letter"));
        keyboard->HandleBackspace();
        Frames(kRetypeAfterSeconds);
        ASSERT_TRUE(keyboard->IsOpen());
        keyboard->HandleTextInput(name.c_str());
        // The player looks at the name a moment, the hide long over.
        Frames(0.5f);
        EXPECT_TRUE(keyboard->IsOpen()) << "the keyboard went away with the typing";
    };
    ToTheNewBand();
}

}  // namespace Tunemoor::PlayThrough
