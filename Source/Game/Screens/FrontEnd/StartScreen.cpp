/*
 * Runs the title screen from its first wiring to the hand-over to the game. Build attaches the
 * listeners while the title is still disabled, and OnOpened puts every visible part and flag back
 * to a known start, so the screen can be opened again. With the online save the play button stays
 * dead until Update finds an online id on the primary user, which then counts as a finished login.
 * Presses lead to the save slots, the cloud band or the hub's account screens. The settings panel
 * moves through four states driven by its animation events, and a requested close waits for a
 * slide to end.
 */
#include "Source/Game/Screens/FrontEnd/StartScreen.h"

#include "Source/Game/LoginProvider.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Screens/Common/FrontEndSteps.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/FrontEnd/StartScreenPaths.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/State/BoolSettingsStore.h"
#include "Source/Game/State/CloudServices.h"
#include "Source/Game/State/PlayerCloudSync.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveBackends.h"
#include "Source/Game/State/SaveHost.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentPostToFaceBookButton.h"
#include "engine/core/Debug.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/platform/app/GantryGame.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

namespace {

using namespace StartScreenPaths;

enum StartSound : int32_t {
    kSoundStartGameSlot = 91,
    kSoundPlayPressed = 108,  // "start_game_slot" under its second id
};

constexpr const char* kBuildPattern = "Build {0} ({1})";
constexpr const char* kConfetti = "confettiSplashSlow";
constexpr int32_t kConfettiLayer = 2;
// Where the running confetti are kept, above where they start.
constexpr float kConfettiFollowY = -200.0f;
// The value whose mere presence on the primary user ends the online wait in Update.
constexpr const char* kOnlineIdKey = "owid";
constexpr const char* kAttrsDocument = "attrs";
constexpr const char* kDefaultBand = "default_band";
// The cloud save's key form of statistic names.
constexpr int kCloudKeyVersion = 4;
constexpr const char* kFacebookLogo = "hs_btn_facebook.png";
constexpr const char* kGooglePlusLogo = "hs_btn_googleplus.png";

// The cast gives null when nothing is found or the component is of another type, so callers test
// the result and leave that listener out.
ComponentButtonPush* Push(ComponentPath& path) {
    return dynamic_cast<ComponentButtonPush*>(FrontEnd::Find(path));
}

// No user counts as "not a guest", so a null user needs no separate check by the callers.
bool IsGuest(GameServices::CloudUser* user) {
    return user != nullptr && user->IsGuest();
}

// Both callers give the logout button the opposite state, so signing in and logging out are not
// offered together.
void ShowSignInButtons(bool show) {
    FrontEnd::Enable(StartScreenPaths::SocialButtons, show);
    FrontEnd::Enable(StartScreenPaths::FacebookLogin, show);
    FrontEnd::Enable(StartScreenPaths::GooglePlusLogin, show);
}

void ShowSignInPrompt(bool show) {
    FrontEnd::Enable(StartScreenPaths::LoginText, show);
    FrontEnd::Enable(StartScreenPaths::LoginArrow, show);
}

// Tests only that the value exists, not what it holds. Update asks this on each frame while it
// waits.
bool HasOnlineId() {
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    return user != nullptr && user->GetValue(kOnlineIdKey) != nullptr;
}

// The fixed text stands in when there is no game instance to ask.
const char* GameVersion() {
    Gantry::GantryGame* game = Gantry::GantryGame::GetInstance();
    return game != nullptr ? game->GetVersionText() : "1.0.0";
}

// Without effects nothing starts. Without a locator the offset itself is used as the world
// position. With one, the offset is taken in the locator's own space: a locator that only shifts
// by (400, 300) puts the start at (400, 200).
void StartConfetti(const ScreenSeams& seams) {
    if (seams.effects == nullptr) return;
    Gantry::Vector3 at{0.0f, -100.0f, 0.0f};
    if (Gantry::Component* locator = ConfettiLocator.Resolve()) {
        const Gantry::Vector2 world = locator->LocalToWorld(Gantry::Vector2{0.0f, -100.0f});
        at = Gantry::Vector3{world.x, world.y, 0.0f};
    }
    // MoveEffect and StopEffect name the effect by this same constant, so a different name here
    // would leave the confetti neither following the title nor stopping with it.
    seams.effects->StartEffect(kConfetti, kConfetti, kConfettiLayer, at, kEffectAgainstX);
    seams.effects->SetEffectOption(kConfetti, 1);
}

}  // namespace

// Both panels receive the screen while it is still being constructed, so their constructors may
// keep the reference but must not rely on a finished StartScreen. They are declared after the
// flags, which therefore have their values by then.
StartScreen::StartScreen() : UIController(kScreenStart), profiles_(*this), credits_(*this) {}

StartScreen::~StartScreen() {
    // The store is not owned by the screen, so a listener left in it would call into a destroyed
    // object. The flag is clear when Build never ran, and then there is nothing to remove.
    if (settingsBound_)
        BoolSettingsStore::GetInstance()->GetChangeEvent().RemoveListener(this,
                                                                          &StartScreen::OnSettingChanged);
}

std::unique_ptr<UIController> StartScreen::Create() {
    return std::make_unique<StartScreen>();
}

std::string StartScreen::FormatWithTwoTexts(const std::string& pattern, const std::string& first,
                                            const std::string& second) {
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '{') {
            size_t j = i + 1;
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') ++j;
            // Needs at least one digit and a closing brace. For "{}", "{x}" or an unfinished "{12"
            // the test fails and the brace is copied like any other character.
            if (j > i + 1 && j < pattern.size() && pattern[j] == '}') {
                // The index is compared as text, so a long run of digits cannot overflow, and
                // "{00}" is not taken for "{0}".
                const std::string index = pattern.substr(i + 1, j - i - 1);
                if (index == "0")
                    out += first;
                else if (index == "1")
                    out += second;
                else
                    out += pattern.substr(i, j - i + 1);
                // Goes on behind the closing brace. In "Build {0} ({1})" the first brace is at 6
                // and its end at 8, so reading resumes at 9.
                i = j + 1;
                continue;
            }
        }
        out += pattern[i++];
    }
    return out;
}

// ---- life cycle ----

void StartScreen::Build() {
    // The screen file has to be displayed before the lookups below, as a component that is not
    // found gets no listener. The root then stays disabled until OnOpened.
    Gantry::UIManager::GetInstance().DisplayScreen(kScreenFile);
    FrontEnd::Enable(Root, false);

    // The logout button takes this listener as well as OnLogoutButton further down, so a press on
    // it also turns play off and hides the login hint.
    for (ComponentPath* login : {&FacebookLogin, &GooglePlusLogin, &LogoutButton})
        if (ComponentButtonPush* b = Push(*login))
            b->pushEvent.AddListener(this, &StartScreen::OnSocialButtonPressed);
    for (ComponentPath* login : {&FacebookLogin, &GooglePlusLogin}) {
        if (auto* b = dynamic_cast<ComponentPostToFaceBookButton*>(FrontEnd::Find(*login)))
            b->loginFinishedEvent.AddListener(this, &StartScreen::OnLoginResult);
        // The choice between sign-in and logout buttons is made again when the message window has
        // finished hiding.
        if (Gantry::Component* window = FrontEnd::Below(*login, ".MessageWindow"))
            window->OnAnimationFinishedEvent.AddListener(this,
                                                         &StartScreen::OnMessageWindowAnimationFinished);
    }
    if (ComponentButtonPush* b = Push(SettingsButton))
        b->pushEvent.AddListener(this, &StartScreen::OnSettingsMenuButton);
    credits_.Bind();
    if (ComponentButtonPush* b = Push(SupportButton))
        b->pushEvent.AddListener(this, &StartScreen::OnSupportButton);
    if (ComponentButtonPush* b = Push(ResetButton))
        b->pushEvent.AddListener(this, &StartScreen::OnResetButton);
    if (Gantry::Component* panel = FrontEnd::Find(SettingsPanel))
        panel->OnAnimationFinishedEvent.AddListener(this, &StartScreen::OnSettingsPanelAnimationFinished);
    if (ComponentButtonPush* b = Push(SoundMute))
        b->pushEvent.AddListener(this, &StartScreen::OnSoundMuteButton);
    if (ComponentButtonPush* b = Push(MusicMute))
        b->pushEvent.AddListener(this, &StartScreen::OnMusicMuteButton);
    if (ComponentButtonPush* b = Push(LogoutButton))
        b->pushEvent.AddListener(this, &StartScreen::OnLogoutButton);
    profiles_.BindPanelTouch();
    profiles_.Bind();
    profiles_.BindDialog();
    // The press sound is a listener of its own, so calling OnPlayButton directly, as
    // ContinueSavedBand does, does not play it.
    if (ComponentButtonPush* play = Push(PlayButton)) {
        play->pushEvent.AddListener(this, &StartScreen::OnPlayButton);
        play->pushEvent.AddListener(this, &StartScreen::OnPlaySound);
    }
    if (ComponentButtonPush* b = Push(PrivacyPolicyButton))
        b->pushEvent.AddListener(this, &StartScreen::OnPrivacyPolicyButton);

    settingsPanelState_ = kPanelClosed;
    secondPanelState_ = kPanelClosed;

    ILoginUser* user = GetOwuiProvider() != nullptr ? GetOwuiProvider()->GetOrbwireUser() : nullptr;
    const bool linked =
        user != nullptr && (user->HasLinkedAccount("facebook") || user->HasLinkedAccount("google"));
    // Without a user both stay off. With one, a linked Facebook or Google account brings the
    // logout button and no linked account brings the sign-in buttons.
    FrontEnd::Enable(LogoutButton, user != nullptr && linked);
    FrontEnd::Enable(SocialButtons, user != nullptr && !linked);

    // Keeps a second Build from adding the listener twice, and tells the destructor that there is
    // one to remove.
    if (!settingsBound_) {
        BoolSettingsStore::GetInstance()->GetChangeEvent().AddListener(this, &StartScreen::OnSettingChanged);
        settingsBound_ = true;
    }
}

int StartScreen::OnOpened() {
    FrontEnd::SetText(BuildLabel, FormatWithTwoTexts(kBuildPattern, GameVersion(), kBuildNumber));
    for (ComponentPath* p : {&Root, &TopLeftAnchor, &PlayButton}) FrontEnd::Enable(*p, true);
    // White and taking presses: a sign-in that never answered switched the
    // input off in an earlier opening, and a local save has no online gate
    // below to give it back.
    FrontEnd::SetLive(PlayButton, true);
    // Running animations are stopped first, or they would go on moving the root away from the pose
    // set next, which shows the title already in place.
    FrontEnd::StopAll(Root);
    FrontEnd::PoseAtEnd(Root, "slideIn");

    onlineReady_ = true;
    // A first setting by the guest flag. RefreshSocialState below sets both again from the linked
    // accounts, and so has the last word.
    if (GameServices::CloudUser* user = GameServices::GetPrimaryUser()) {
        FrontEnd::Enable(SocialButtons, user->IsGuest());
        FrontEnd::Enable(LogoutButton, !user->IsGuest());
    }
    // The online save waits for the online user; local saves play at once.
    if (SaveBackends::IsOnline()) {
        // Update gives both back once the online id is there. Until then ContinueSavedBand refuses
        // as well.
        onlineReady_ = false;
        FrontEnd::SetLive(PlayButton, false);
    }

    // Undoes an earlier showing of the profiles: play returns to where that animation begins, and
    // the slot buttons are off until they are asked for.
    FrontEnd::PoseAtStart(PlayButton, "showProfiles", false);
    for (int n = 1; n <= SaveSlotProfiles::kSlotCount; ++n)
        FrontEnd::Enable(StartScreenPaths::SlotButton(n), false);
    FrontEnd::Enable(BuildNumber, false);
    FrontEnd::Enable(OnlineId, false);

    RefreshSocialState();
    // A close can leave the panel state at something other than closed, and closePending_ may
    // still be set from it. With that flag left on, the next slide-in would turn straight into a
    // slide-out and close the title.
    settingsPanelState_ = kPanelClosed;
    secondPanelState_ = kPanelClosed;
    closePending_ = false;
    buttonsGuard_ = false;
    credits_.Reset();
    profiles_.Reset();
    profiles_.RefreshSlots();

    if (IScreenAudio* audio = FrontEnd::SeamsOf(this).audio) audio->PlayFrontendMusic();
    StartConfetti(FrontEnd::SeamsOf(this));

    FrontEnd::PoseAtEnd(FacebookLogin, "hide");
    FrontEnd::PoseAtEnd(GooglePlusLogin, "hide");
    // OnPlayButton takes the input from the whole root when it goes straight to the cloud band, so
    // an opening has to give it back.
    FrontEnd::SetInput(Root, true);
    return 0;
}

void StartScreen::Update(float dt) {
    UIController::Update(dt);
    // The confetti follow their locator as the title slides.
    const ScreenSeams& seams = FrontEnd::SeamsOf(this);
    if (Gantry::Component* locator = ConfettiLocator.Resolve();
        locator != nullptr && seams.effects != nullptr) {
        const Gantry::Vector2 world = locator->LocalToWorld(Gantry::Vector2{0.0f, kConfettiFollowY});
        seams.effects->MoveEffect(kConfetti, Gantry::Vector3{world.x, world.y, 0.0f});
    }
    // The rest is the wait for the online user. Local saves set the flag in OnOpened and never get
    // past this line unless ResetOnlineReady clears it.
    if (onlineReady_) return;
    if (HasOnlineId()) {
        Gantry::DebugPrint("Connecto!\n");
        // The id's arrival is handled like a successful social login, which refreshes the account
        // buttons. The flag set next ends the polling, so the event below is sent once for each
        // wait.
        OnSocialLoginFinished(true);
        onlineReady_ = true;
        FrontEnd::SetLive(PlayButton, true);
        Gantry::NamedEvent("syncpoint").Send();
    }
}

bool StartScreen::Close() {
    UIController::Close();
    FrontEnd::Play(Root, "slideOut");
    // The panel has a slide of its own, needed here whenever it is open or still moving.
    if (settingsPanelState_ != kPanelClosed) FrontEnd::Play(SettingsPanel, "slideOutPanel");
    const ScreenSeams& seams = FrontEnd::SeamsOf(this);
    if (seams.audio != nullptr) {
        BandModel* model = BandModel::GetInstance();
        // The phase picks the music that follows the title. The range tests rely on the phase
        // numbers rising in working order: from writers up to just before recording it is writing
        // music, from recording to the end of polishing genre music, and anything else outside
        // band forming is studio music.
        const uint32_t phase = model->GetPhase();
        const SongRecord* song = model->GetCurrentSong();
        if (phase == kPhaseFormingBand) {
            seams.audio->PlayMenuMusic();
        } else if (phase >= kPhaseAssignWriters && phase <= kPhasePolishingDone) {
            if (phase >= kPhaseAssignRecording)
                seams.audio->PlayGenreMusic(song != nullptr ? song->genre : std::string(), false);
            else
                seams.audio->PlayWritingMusic(false);
        } else {
            seams.audio->PlayStudioMusic(true);
        }
    }
    if (seams.effects != nullptr) seams.effects->StopEffect(kConfetti);
    // The close is completed in this same call and does not wait for "slideOut" to end.
    FinishClose();
    return true;
}

// ---- play ----

void StartScreen::OnPlayButton(ComponentButtonPush*) {
    // Any backend other than the online one shows the slots, and the choice of a slot then carries
    // on from there.
    if (SaveBackends::LoadBackend() != SaveBackends::kOnline) {
        profiles_.Show();
        return;
    }
    // A returning guest has a band in the cloud: no sign-in offer, straight to it.
    const bool hasGame = BandModel::GetInstance()->Account().GetCloudSync().GetDefaultBandState() != 0;
    if (hasGame) {
        // Taken from the whole title, so that no second press gets through while it slides away.
        FrontEnd::SetInput(Root, false);
        if (SaveHost* host = GameServices::GetSaveHost()) host->SetPendingSaveName(kOnlineSaveName);
        FrontEnd::PlaySound(this, kSoundStartGameSlot);
        Close();
        return;
    }
    // No band in the cloud yet: the title steps back for the hub's account screen. Play stays dead
    // until RefreshPlayButton or a finished social login makes it live again.
    FrontEnd::Enable(SocialButtons, false);
    FrontEnd::Enable(TopLeftAnchor, false);
    FrontEnd::SetLive(PlayButton, false);
    if (MainGameScreen* hub = FrontEnd::HubOf(this)) hub->ShowAccountsLogin();
}

// Does what a press on play would do, for a caller that wants no questions asked. On false the
// reason is in "why", which must not be null; on true it is left untouched.
bool StartScreen::ContinueSavedBand(std::string* why) {
    if (!IsOpen() || !onlineReady_) {
        *why = "the start screen is not ready for play";
        return false;
    }
    if (SaveBackends::LoadBackend() == SaveBackends::kOnline) {
        // Checked before the press is imitated, since OnPlayButton without a cloud band would open
        // the account screen instead of starting play.
        if (BandModel::GetInstance()->Account().GetCloudSync().GetDefaultBandState() == 0) {
            *why = "the online account has no band yet";
            return false;
        }
        OnPlayButton(nullptr);
        return true;
    }
    // Slots count from 1, which leaves 0 free to mean that no slot shows a band.
    const int slot = profiles_.FirstSlotWithBand();
    if (slot == 0) {
        // A slot whose file shows no band may hold a damaged save: it is
        // named and kept aside, as playing that slot would.
        *why = profiles_.RefuseDamagedSlots();
        if (why->empty()) *why = "no local save slot holds a band";
        return false;
    }
    // The same two steps a player takes: the first call shows the profiles, and the slot is chosen
    // after that.
    OnPlayButton(nullptr);
    profiles_.Choose(slot);
    return true;
}

void StartScreen::OnPlaySound(ComponentButtonPush*) {
    FrontEnd::PlaySound(this, kSoundPlayPressed);
}

void StartScreen::RefreshPlayButton() {
    // Each part first checks that its path resolves, so a call while the title's components are
    // not loaded changes nothing. The hint is only ever switched on here, not off.
    if (PlayButton.Resolve() != nullptr) FrontEnd::SetLive(PlayButton, true);
    if (LoginText.Resolve() != nullptr && IsGuest(GameServices::GetPrimaryUser())) ShowSignInPrompt(true);
}

// ---- social ----

void StartScreen::RefreshSocialState() {
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    GameServices::CloudService* cloud = GameServices::GetCloudService();
    // Needs both a user and the cloud service. Otherwise it is null and the reset button below
    // goes dead.
    GameServices::CloudDocument* attrs = user && cloud ? cloud->GetDocument(user, kAttrsDocument) : nullptr;
    // Long statistic names are stored under their short cloud key.
    const std::string defaultBand = ShortStatKeyOfVersion(kDefaultBand, kCloudKeyVersion);
    // Reset is live only when the cloud document names a band: a missing document, a value that is
    // not a number, or 0 all leave it dead.
    FrontEnd::SetLive(ResetButton, attrs != nullptr && attrs->IsNumber(defaultBand.c_str()) &&
                                       attrs->GetInt(defaultBand.c_str(), 0) >= 1);

    ILoginUser* online = GetOwuiProvider() != nullptr ? GetOwuiProvider()->GetOrbwireUser() : nullptr;
    const char* logo = "";
    // Facebook is tested first, so an account linked to both shows the Facebook logo.
    if (online != nullptr && online->HasLinkedAccount("facebook"))
        logo = kFacebookLogo;
    else if (online != nullptr && online->HasLinkedAccount("google"))
        logo = kGooglePlusLogo;
    const bool linked = logo[0] != '\0';
    if (Gantry::Component* c = SocialNetworkLogo.Resolve())
        c->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(logo));
    FrontEnd::Enable(LogoutButton, linked);
    ShowSignInButtons(!linked);

    // A side effect of every refresh: as long as the player has no band name, a cloud sync is
    // requested.
    if (GetPlayerBandName().empty()) BandModel::GetInstance()->Account().StartCloudSync(false);
}

void StartScreen::OnSocialButtonPressed(ComponentButtonPush*) {
    // Play is held back while a sign-in runs. OnSocialLoginFinished gives it back whatever the
    // result.
    FrontEnd::SetLive(PlayButton, false);
    FrontEnd::Enable(LoginText, false);
    FrontEnd::Enable(LoginArrow, false);
}

void StartScreen::OnLoginResult(int32_t result) {
    OnSocialLoginFinished(result == kLoginSucceeded);
}

void StartScreen::OnSocialLoginFinished(bool success) {
    if (success) RefreshSocialState();
    // Outside the success test on purpose of flow: after a failed sign-in the player can still
    // press play.
    FrontEnd::SetLive(PlayButton, true);
}

void StartScreen::OnMessageWindowAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name,
                                                   bool&) {
    // Other animations of the window end here too and must not touch the buttons.
    if (name != Gantry::AsciiString("hide") && name != Gantry::AsciiString("hideRight")) return;
    const bool guest = IsGuest(GameServices::GetPrimaryUser());
    FrontEnd::Enable(LogoutButton, !guest);
    FrontEnd::Enable(SocialButtons, guest);
}

void StartScreen::OnLogoutButton(ComponentButtonPush*) {
    Logout();
}

void StartScreen::Logout() {
    ILoginProvider* provider = GetOwuiProvider();
    if (provider == nullptr) return;
    // The account buttons change only in OnLogoutFinished, after the provider has answered through
    // OnLogoutResult.
    provider->Logout(LoginResultDelegate(this, &StartScreen::OnLogoutResult));
}

void StartScreen::OnLogoutResult(int32_t code, const Gantry::AsciiString&, const std::string&) {
    const bool success = code == kLoginSucceeded;
    // The online save was the signed-in user's: the next load chooses afresh.
    if (success) BandModel::GetInstance()->Account().ForgetSaveFileName();
    OnLogoutFinished(success);
}

void StartScreen::OnLogoutFinished(bool success) {
    ShowSignInButtons(success);
    FrontEnd::Enable(LogoutButton, !success);
    MainGameScreen* hub = FrontEnd::HubOf(this);
    // After a failure the buttons are set again from the accounts that are still linked, and the
    // early return leaves the login hint and the pose of the sign-in buttons alone.
    if (!success) {
        RefreshSocialState();
        if (hub != nullptr) hub->RefreshStartPlayButton();
        return;
    }
    ShowSignInPrompt(true);
    RefreshSocialState();
    if (hub != nullptr) hub->RefreshStartPlayButton();
    FrontEnd::PoseAtEnd(FacebookLogin, "hideRight");
    FrontEnd::PoseAtEnd(GooglePlusLogin, "hideRight");
}

// ---- settings panel ----

void StartScreen::OnSettingsMenuButton(ComponentButtonPush*) {
    if (buttonsGuard_) return;
    // A press during a slide matches neither branch and is dropped. The state runs closed (2),
    // sliding in (1), open (3), sliding out (0), and the two resting states are entered only when
    // an animation reports its end.
    if (settingsPanelState_ == kPanelOpen) {
        FrontEnd::PlaySound(this, kSoundWhooshOut);
        FrontEnd::Play(SettingsPanel, "slideOutPanel");
        settingsPanelState_ = kPanelSlidingOut;
    } else if (settingsPanelState_ == kPanelClosed) {
        FrontEnd::PlaySound(this, kSoundWhooshIn);
        FrontEnd::Play(SettingsPanel, "slideInPanel");
        settingsPanelState_ = kPanelSlidingIn;
    }
}

void StartScreen::OnSettingsPanelAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name,
                                                   bool&) {
    if (name == Gantry::AsciiString("slideInPanel")) {
        settingsPanelState_ = kPanelOpen;
        // Serves a close requested while the panel was sliding in: it reaches its place, slides
        // out again, and the end of that slide closes the title.
        if (closePending_) FrontEnd::Play(SettingsPanel, "slideOutPanel");
    } else if (name == Gantry::AsciiString("slideOutPanel")) {
        settingsPanelState_ = kPanelClosed;
        // An ordinary slide-out has no close pending and leaves the title open.
        if (closePending_ && secondPanelState_ == kPanelClosed) Close();
    }
}

// Closes the whole title, not just the panel. An open panel slides out first and a closed one lets
// the title close at once; during a slide only the flag is set, and
// OnSettingsPanelAnimationFinished does the rest.
void StartScreen::CloseSettingsPanel() {
    closePending_ = true;
    if (settingsPanelState_ == kPanelOpen) {
        FrontEnd::PlaySound(this, kSoundWhooshOut);
        FrontEnd::Play(SettingsPanel, "slideOutPanel");
        settingsPanelState_ = kPanelSlidingOut;
    } else if (settingsPanelState_ == kPanelClosed && secondPanelState_ != kPanelOpen) {
        Close();
    }
    // Mid-slide the panel finishes its move first: closing the title from
    // under the credits left a first start in the hub with no band.
}

void StartScreen::OnSoundMuteButton(ComponentButtonPush*) {
    // Only the stored value changes here. The button gets its new look in OnSettingChanged when
    // the store reports the change.
    BoolSettingsStore::GetInstance()->Toggle("sound_mute");
}

void StartScreen::OnMusicMuteButton(ComponentButtonPush*) {
    BoolSettingsStore::GetInstance()->Toggle("music_mute");
}

void StartScreen::OnSettingChanged(const char* name) {
    // A std::string must not be built from a null pointer, so a null name becomes an empty one,
    // matches no button and ends the call.
    const std::string setting = name != nullptr ? name : "";
    ComponentPath* button = setting == "sound_mute"   ? &SoundMute
                            : setting == "music_mute" ? &MusicMute
                                                      : nullptr;
    if (button == nullptr) return;
    // The look is the first frame of "Muted" or "Unmuted", chosen by the value the store holds
    // now.
    if (Gantry::Component* c = button->Resolve())
        c->SetAnimationTime(BoolSettingsStore::GetInstance()->Get(setting) ? "Muted" : "Unmuted", 0.0f, true);
}

void StartScreen::OnSupportButton(ComponentButtonPush*) {
    // The support mail goes through the online-service UI provider.
    if (ILoginProvider* provider = GetOwuiProvider()) provider->ContactSupport();
}

void StartScreen::OnResetButton(ComponentButtonPush*) {
    if (buttonsGuard_) return;
    // Only asks the hub for the confirmation; nothing is reset by this press itself.
    if (MainGameScreen* hub = FrontEnd::HubOf(this)) hub->ShowAccountsResetConfirm();
}

void StartScreen::OnPrivacyPolicyButton(ComponentButtonPush*) {
    Gantry::ShowPrivacyPolicy();
}

}  // namespace Tunemoor
