// The road's last step: the player's second device signs into the account the
// first one made, the game asks which band to keep, and the answer holds.
// Both devices are the game as the binary assembles it, one after the other
// in this process, each with its own folders, against one stand-in.
#include "PlayThrough.h"

#include "Source/Game/LoginProvider.h"
#include "Source/Game/State/CloudServices.h"
#include "providers/Provider_Owui/GoogleSignIn.h"

namespace Tunemoor::PlayThrough {

namespace {

constexpr const char* kAccountsGoogle = ".Accounts.Popup.LoginPanel@GooglePlusButton";
constexpr const char* kStartGoogle = ".StartScreen.StartScreenPanel@GPlusLogin";
constexpr const char* kConflictPanel = ".Accounts.Popup.ConflictPanel";
constexpr const char* kFirstBand = ".Accounts.Popup.ConflictPanel.Band1Button";
constexpr const char* kFirstBandText = ".Accounts.Popup.ConflictPanel.Band1Button.Text1";
constexpr const char* kSecondBand = ".Accounts.Popup.ConflictPanel.Band2Button";
constexpr const char* kSecondBandText = ".Accounts.Popup.ConflictPanel.Band2Button.Text2";
constexpr const char* kConfirmOk = ".Accounts.Popup.ConfirmPanel.OKButton";
// The one Google identity both devices sign in with.
constexpr const char* kGoogleToken = "moor-player-google-token";
constexpr int64_t kGoogleTokenSeconds = 3600;
constexpr const char* kGoogleClientId = "moor-client.apps.example";
constexpr const char* kOnlineBand = "The Moorings";
constexpr const char* kDeviceBand = "Second Wind";

// The online account of the player who plays now.
std::string PlayersAccount() {
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    const char* id = user != nullptr ? user->GetValue("owid") : nullptr;
    return id != nullptr ? id : "";
}

std::string TextAt(Gantry::Component* component) {
    auto* text = dynamic_cast<Gantry::ComponentText*>(component);
    return text != nullptr ? text->GetDisplayText().CStr() : std::string();
}

class SecondDevice : public GamePlayThrough {
protected:
    void SetUp() override {
        GamePlayThrough::SetUp();
        // The desktop build ships no Google client id; this deployment has one.
        setenv("TUNEMOOR_OWUI_GOOGLE_CLIENT_ID", kGoogleClientId, 1);
        Google::SignInManager::SetResponder([] {
            Google::ScriptedOutcome outcome;
            outcome.kind = Google::ScriptedOutcome::kToken;
            outcome.authentication.accessToken = kGoogleToken;
            outcome.authentication.refreshToken = std::string(kGoogleToken) + "-refresh";
            outcome.authentication.expiresIn = kGoogleTokenSeconds;
            return outcome;
        });
    }
    void TearDown() override {
        GamePlayThrough::TearDown();
        Google::SignInManager::ResetForTests();
        unsetenv("TUNEMOOR_OWUI_GOOGLE_CLIENT_ID");
    }

    // A device's first start: Play offers the sign-in, where the player taps
    // the button (named by what) once it takes taps; then the band is formed.
    void FormBandThroughTheSignIn(const char* device, const char* button, const char* what,
                                  const char* band) {
        UseDevice(device);
        FirstStart();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(TapComponent(kPlayButton));
        UIController* accounts = Hub().GetChild(HubChild::Accounts);
        ASSERT_TRUE(FramesUntil([&] { return accounts->IsOpen(); }, kFramesPerSecond, "the sign-in"));
        ASSERT_TRUE(FramesUntil([&] { return IsLive(button); }, 2 * kFramesPerSecond, what));
        ASSERT_TRUE(TapComponent(button));
        FormBand(band);
    }

    // The first device: Google+ signs in (the identity is new, so the guest
    // account takes it), then the band.
    void FirstDeviceSignsInAndFormsItsBand() {
        FormBandThroughTheSignIn("first-device", kAccountsGoogle, "Google+", kOnlineBand);
        if (HasFatalFailure()) return;
        Frames(2.0f);
        CloseGame();
    }

    // The second device: a guest skips the sign-in and forms a band of its
    // own, then closes the game.
    void SecondDeviceFormsABandAsAGuest() {
        FormBandThroughTheSignIn("second-device", kAccountsSkip, "the skip", kDeviceBand);
        if (HasFatalFailure()) return;
        GameServices::CloudUser* guest = GameServices::GetPrimaryUser();
        ASSERT_TRUE(guest != nullptr && guest->IsGuest() && guest->GetValue("owid") != nullptr);
        guestId_ = guest->GetValue("owid");
        Frames(2.0f);
        CloseGame();
    }

    // Started again, the second device signs in from the start screen with
    // the first device's identity; the service asks for a merge.
    void SecondDeviceSignsIn() {
        FirstStart();
        if (HasFatalFailure()) return;
        ASSERT_NE(standin_.Control(R"({"doMerge": true})"), "");
        ASSERT_TRUE(FramesUntil([&] { return IsReady(kStartGoogle); }, 2 * kFramesPerSecond, "Google+"));
        ASSERT_TRUE(TapComponent(kStartGoogle));
        UIController* accounts = Hub().GetChild(HubChild::Accounts);
        ASSERT_TRUE(FramesUntil([&] { return accounts->IsOpen() && IsReady(kConflictPanel); },
                                kNetworkWaitFrames, "the account conflict", true));
        Frames(1.0f);  // the panel slides in
    }

    std::string guestId_;  // the second device's own account
};

TEST_F(SecondDevice, TheConflictShowsBothBandsAndTheKeptOneIsPlayed) {
    FirstDeviceSignsInAndFormsItsBand();
    if (HasFatalFailure()) return;
    SecondDeviceFormsABandAsAGuest();
    if (HasFatalFailure()) return;
    SecondDeviceSignsIn();
    if (HasFatalFailure()) return;
    EXPECT_EQ(TextAt(Find(kFirstBandText)), kDeviceBand);
    EXPECT_EQ(TextAt(Find(kSecondBandText)), kOnlineBand);
    ASSERT_TRUE(TapComponent(kFirstBand));
    ASSERT_TRUE(FramesUntil([&] { return IsReady(kConfirmOk); }, 2 * kFramesPerSecond, "the confirmation"));
    ASSERT_TRUE(TapComponent(kConfirmOk));
    UIController* accounts = Hub().GetChild(HubChild::Accounts);
    ASSERT_TRUE(FramesUntil([&] { return !accounts->IsOpen(); }, kFramesPerSecond, "the popup's close"));
    ASSERT_TRUE(
        FramesUntil([&] { return IsLive(kPlayButton); }, kNetworkWaitFrames, "play after the merge", true));
    // The service took the device's account into the signed-in one.
    const std::string getGuest = std::string(R"({"getAccount": ")") + guestId_ + "\"}";
    EXPECT_TRUE(
        FramesUntil([&] { return standin_.Control(getGuest).find("mergedInto") != std::string::npos; },
                    kNetworkWaitFrames, "the merge at the service", true));
    // The answered offer stays with the player state until the next one.
    EXPECT_NE(LocalScriptServer::GetInstance()->GetCloudSync().GetPendingAccountMerge(), nullptr);
    // The merge's end reached the game's own handling, which takes the merged
    // account's balances.
    int32_t cash = -1;
    ASSERT_NE(GameServices::GetBankService(), nullptr);
    ASSERT_TRUE(GameServices::GetBankService()->Adjust(GameServices::GetPrimaryUser(), "cash", 0, cash));
    std::printf("[ second device ] cash %d, the account's balance %d\n",
                LocalScriptServer::GetInstance()->GetStat("cash"), cash);
    EXPECT_EQ(LocalScriptServer::GetInstance()->GetStat("cash"), cash);
    // Play goes on with the band the player kept.
    ASSERT_TRUE(TapComponent(kPlayButton));
    ASSERT_TRUE(FramesUntil([&] { return !Game().IsStartScreenOpen() && !GetPlayerBandName().empty(); },
                            kNetworkWaitFrames, "the kept band's game", true));
    Frames(2.0f);
    EXPECT_EQ(GetPlayerBandName(), kDeviceBand);
    (void)kSecondBand;
}

// An account linked on one device that has no band yet: another device signs
// in to it on the title and is a guest there until the account's first
// synchronisation, which the lost service never answers. Play then offers
// the sign-in, where a network's press starts no login (the player is
// linked already); the box stays usable and SKIP goes on to the new band.
TEST_F(SecondDevice, ALinkedPlayerPressingANetworkInTheSignInCanStillSkip) {
    UseDevice("first-device");
    FirstStart();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TapComponent(kPlayButton));
    UIController* accounts = Hub().GetChild(HubChild::Accounts);
    ASSERT_TRUE(FramesUntil([&] { return accounts->IsOpen() && IsLive(kAccountsGoogle); },
                            2 * kFramesPerSecond, "the sign-in's Google+"));
    ASSERT_TRUE(TapComponent(kAccountsGoogle));
    UIController* login = Hub().GetChild(HubChild::Login);
    ASSERT_TRUE(
        FramesUntil([&] { return login->IsOpen(); }, kNetworkWaitFrames, "the new band screen", true));
    const std::string account = PlayersAccount();
    ASSERT_FALSE(account.empty());
    CloseGame();

    UseDevice("second-device");
    FirstStart();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(FramesUntil([&] { return IsReady(kStartGoogle); }, 2 * kFramesPerSecond, "Google+"));
    ASSERT_TRUE(TapComponent(kStartGoogle));
    ASSERT_TRUE(FramesUntil([&] { return PlayersAccount() == account && IsLive(kPlayButton); },
                            kNetworkWaitFrames, "the title's sign-in", true));
    standin_.Stop();
    ILoginProvider* provider = GetOwuiProvider();
    ASSERT_TRUE(provider != nullptr && provider->GetOrbwireUser() != nullptr);
    ASSERT_TRUE(provider->GetOrbwireUser()->HasLinkedAccount("google"));
    ASSERT_TRUE(GameServices::GetPrimaryUser()->IsGuest());

    ASSERT_TRUE(TapComponent(kPlayButton));
    accounts = Hub().GetChild(HubChild::Accounts);
    ASSERT_TRUE(FramesUntil([&] { return accounts->IsOpen() && IsLive(kAccountsGoogle); },
                            2 * kFramesPerSecond, "the sign-in's Google+"));
    ASSERT_TRUE(TapComponent(kAccountsGoogle));
    EXPECT_TRUE(FramesUntil([&] { return IsLive(kAccountsSkip); }, 2 * kFramesPerSecond, "a live skip"));
    ASSERT_TRUE(TapComponent(kAccountsSkip));
    login = Hub().GetChild(HubChild::Login);
    EXPECT_TRUE(FramesUntil([&] { return login->IsOpen(); }, 2 * kFramesPerSecond, "the new band screen"));
}

}  // namespace

}  // namespace Tunemoor::PlayThrough
