/*
 * Runs the account popup in one of three modes: choosing between two bands in conflict, confirming
 * a fresh game, or logging in to a network. SetAccounts, PrepareResetConfirm or PrepareLogin picks
 * the mode and has to be called before OnOpened, which loads the screen, drops old handlers and
 * binds those the mode needs. The button handlers pass the player's choice to the cloud sync, the
 * band model or the hub. A successful login also waits for a later callback from the cloud user,
 * tracked by waitingForSync_. Closing takes the handlers off and queues the screen for removal.
 */
#include "Source/Game/Screens/FrontEnd/Accounts.h"

#include <cctype>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Screens/Common/FrontEndSteps.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/FrontEnd/StartScreen.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/State/CloudServices.h"
#include "Source/Game/State/PlayerCloudSync.h"
#include "Source/Game/State/SaveHost.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentPath.h"
#include "Source/Game/UI/ComponentPostToFaceBookButton.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace AccountsPaths {

ComponentPath Root("Accounts");
ComponentPath ConflictPanel("Accounts.Popup.ConflictPanel");
ComponentPath Band1Button("Accounts.Popup.ConflictPanel.Band1Button");
ComponentPath Band1Text("Accounts.Popup.ConflictPanel.Band1Button.Text1");
ComponentPath Band2Button("Accounts.Popup.ConflictPanel.Band2Button");
ComponentPath Band2Text("Accounts.Popup.ConflictPanel.Band2Button.Text2");
ComponentPath CloseButton("Accounts.Popup.ConflictPanel.CloseButton");
ComponentPath ConfirmPanel("Accounts.Popup.ConfirmPanel");
ComponentPath ConfirmBody("Accounts.Popup.ConfirmPanel.TextNewBand");
ComponentPath ConfirmHeader("Accounts.Popup.ConfirmPanel.TextOldBand");
ComponentPath OkButton("Accounts.Popup.ConfirmPanel.OKButton");
ComponentPath BackButton("Accounts.Popup.ConfirmPanel.BackButton");
ComponentPath LoginPanel("Accounts.Popup.LoginPanel");
ComponentPath FacebookButton("Accounts.Popup.LoginPanel@FacebookButton");
ComponentPath GooglePlusButton("Accounts.Popup.LoginPanel@GooglePlusButton");
ComponentPath FacebookButton2("Accounts.Popup.LoginPanel@FacebookButton2");
ComponentPath GooglePlusButton2("Accounts.Popup.LoginPanel@GooglePlusButton2");
ComponentPath SkipButton("Accounts.Popup.LoginPanel@SkipButton");
ComponentPath FacebookText("Accounts.Popup.LoginPanel@FacebookText");
ComponentPath GooglePlusText("Accounts.Popup.LoginPanel@GooglePlusText");
// Belongs to the start screen, not to this popup. It is only greyed out here after a reset, so it
// is not in the button tables below.
ComponentPath ResetButton(".StartScreen@ButtonReset");

}  // namespace AccountsPaths

namespace {

using namespace AccountsPaths;

constexpr const char* kHeaderKey = "CONFLICT_CONFIRM_HEADER";
constexpr const char* kBodyKey = "CONFLICT_CONFIRM";
constexpr const char* kBandNameToken = "[BANDNAME]";
// A login button group at or below this alpha has been hidden.
constexpr uint8_t kHiddenAlpha = 4;
constexpr Gantry::Colour kResetDoneGrey{128, 128, 128, 255};

ComponentPath* const kLoginButtons[] = {&FacebookButton, &GooglePlusButton, &FacebookButton2,
                                        &GooglePlusButton2, &SkipButton};
// Unbind walks this table, so a button that gets a handler in OnOpened has to be listed here too.
ComponentPath* const kAllButtons[] = {
    &Band1Button,    &Band2Button,      &CloseButton,     &OkButton,          &BackButton,
    &FacebookButton, &GooglePlusButton, &FacebookButton2, &GooglePlusButton2, &SkipButton};

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 have where char is signed.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Translate(const char* key) {
    SaveHost* host = GameServices::GetSaveHost();
    return host != nullptr ? host->Translate(key) : key;
}

std::string WithBandName(std::string text, const std::string& bandName) {
    const std::string name = Upper(bandName);
    const std::string token = kBandNameToken;
    // The search resumes behind the inserted name, so a band called "[bandname]", which becomes
    // the token itself in upper case, cannot loop for ever. In "Keep [BANDNAME]?" the token starts
    // at 5, and with FOXES in its place the next search starts at 10. An empty name just removes
    // the token.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + name.size()))
        text.replace(at, token.size(), name);
    return text;
}

// Band names are the player's own words and the other texts are translated already, so localising
// is switched off before the text is set.
void SetLocalText(ComponentPath& path, const std::string& text) {
    if (Gantry::Component* c = path.Resolve()) {
        c->SetProperty<bool>("localiseText", false);
        c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
    }
}

// The listener made here has to equal the one Unbind builds from the same screen and method, or it
// could not be taken off again.
void Bind(ComponentPath& path, AccountsScreen* screen, void (AccountsScreen::*method)(ComponentButtonPush*)) {
    if (auto* button = path.ResolveAs<ComponentButtonPush>())
        button->pushEvent.AddListener(ComponentButtonPush::PushListener(screen, method));
}

// The login animations move the whole group around a network button, so they play on its parent.
Gantry::Component* ParentOf(ComponentPath& path) {
    Gantry::Component* c = path.Resolve();
    return c != nullptr ? c->GetParent() : nullptr;
}

void PlayOn(Gantry::Component* c, const char* animation) {
    if (c != nullptr) c->PlayAnimation(animation, true);
}

ComponentPostToFaceBookButton* Social(ComponentPath& path) {
    return path.ResolveAs<ComponentPostToFaceBookButton>();
}

// Reads the name from the primary user's cloud document. Without a service, a user or a document
// the result is an empty string.
std::string OnlineBandName() {
    GameServices::CloudService* cloud = GameServices::GetCloudService();
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    GameServices::CloudDocument* doc =
        cloud != nullptr && user != nullptr ? cloud->GetDocument(user, "save2") : nullptr;
    return doc != nullptr ? doc->GetString("bandname") : std::string();
}

PlayerCloudSync* CloudSync() {
    return &BandModel::GetInstance()->Account().GetCloudSync();
}

}  // namespace

AccountsScreen::AccountsScreen() : UIController(kScreenAccounts) {}

AccountsScreen::~AccountsScreen() {
    // While a login waits for its sync, the cloud user holds a listener that points at this
    // screen. Left there, it would call into a destroyed object.
    if (waitingForSync_)
        if (GameServices::CloudUser* user = GameServices::GetPrimaryUser())
            user->RemoveChangeListener(
                GameServices::UserChangeListener(this, &AccountsScreen::OnLoginSynced));
}

std::unique_ptr<UIController> AccountsScreen::Create() {
    return std::make_unique<AccountsScreen>();
}

// Sets up the conflict mode, which OnOpened falls to when both mode flags are off. Clearing
// keepFirst_ stops a choice from an earlier opening carrying over.
void AccountsScreen::SetAccounts(const std::string& first, const std::string& second) {
    confirmMode_ = false;
    loginMode_ = false;
    keepFirst_ = false;
    firstBandName_ = first;
    secondBandName_ = second;
}

// The reset shares ShowConfirm with the conflict. With keepFirst_ false the body text takes
// firstBandName_, which is why the online band's name is stored there.
void AccountsScreen::PrepareResetConfirm() {
    confirmMode_ = true;
    loginMode_ = false;
    keepFirst_ = false;
    firstBandName_ = OnlineBandName();
}

void AccountsScreen::PrepareLogin() {
    loginMode_ = true;
    confirmMode_ = false;
}

// Drops every handler of this screen from its buttons: a screen that was not
// dropped since the last opening (pushed outside the hub) binds only once.
void AccountsScreen::Unbind() {
    using Method = void (AccountsScreen::*)(ComponentButtonPush*);
    // Each of these is tried on each button, so the mode of the last opening need not be known. A
    // new handler has to join this list, or reopening a screen that was not unloaded would bind it
    // twice.
    const Method methods[] = {
        &AccountsScreen::OnKeepFirst,   &AccountsScreen::OnKeepSecond,    &AccountsScreen::OnConfirmOk,
        &AccountsScreen::OnConfirmBack, &AccountsScreen::OnCloseConflict, &AccountsScreen::OnResetOk,
        &AccountsScreen::OnResetBack,   &AccountsScreen::OnLoginButton,   &AccountsScreen::OnSkip};
    for (ComponentPath* path : kAllButtons) {
        auto* button = path->ResolveAs<ComponentButtonPush>();
        if (button == nullptr) continue;
        for (Method method : methods)
            button->pushEvent.RemoveListener(ComponentButtonPush::PushListener(this, method));
    }
    for (ComponentPath* path : {&FacebookButton, &GooglePlusButton})
        if (ComponentPostToFaceBookButton* social = Social(*path)) {
            social->loginFinishedEvent.RemoveListener(
                ComponentPostToFaceBookButton::LoginFinishedListener(this, &AccountsScreen::OnLoginResult));
            social->pushEvent.RemoveListener(
                ComponentButtonPush::PushListener(this, &AccountsScreen::OnLoginPress));
            social->alreadyLinkedEvent.RemoveListener(
                ComponentPostToFaceBookButton::AlreadyLinkedListener(this, &AccountsScreen::OnAlreadyLinked));
        }
}

int AccountsScreen::OnOpened() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    // Loading comes before Unbind, since the paths find their buttons only on a loaded screen.
    if (ui.FindLoadedScreen(kScreen) == nullptr) ui.DisplayScreen(kScreen);
    // OK and Back carry different handlers in the reset and conflict modes. Were an old OnResetOk
    // still bound, pressing OK in a conflict would also start a fresh game.
    Unbind();
    inLoginPress_ = false;
    answeredInPress_ = false;
    if (loginMode_) {
        for (ComponentPath* path : {&FacebookButton, &GooglePlusButton})
            if (ComponentPostToFaceBookButton* social = Social(*path)) {
                social->loginFinishedEvent.AddListener(ComponentPostToFaceBookButton::LoginFinishedListener(
                    this, &AccountsScreen::OnLoginResult));
                social->alreadyLinkedEvent.AddListener(ComponentPostToFaceBookButton::AlreadyLinkedListener(
                    this, &AccountsScreen::OnAlreadyLinked));
                // The press is marked before the button's own handler starts its login.
                const ComponentButtonPush::PushListener own(social, &ComponentPostToFaceBookButton::OnPush);
                social->pushEvent.RemoveListener(own);
                social->pushEvent.AddListener(
                    ComponentButtonPush::PushListener(this, &AccountsScreen::OnLoginPress));
                social->pushEvent.AddListener(own);
            }
        Bind(SkipButton, this, &AccountsScreen::OnSkip);
        // Bound after the network's own handler, so one press runs OnLoginPress, then OnPush, then
        // OnLoginButton. The second pair of buttons gets OnLoginButton alone, which forwards the
        // press.
        Bind(FacebookButton, this, &AccountsScreen::OnLoginButton);
        Bind(GooglePlusButton, this, &AccountsScreen::OnLoginButton);
        Bind(FacebookButton2, this, &AccountsScreen::OnLoginButton);
        Bind(GooglePlusButton2, this, &AccountsScreen::OnLoginButton);
        FrontEnd::Enable(LoginPanel, true);
        FrontEnd::Play(LoginPanel, "slideIn");
        FrontEnd::Enable(ConfirmPanel, false);
        FrontEnd::Enable(ConflictPanel, false);
    } else if (confirmMode_) {
        Bind(OkButton, this, &AccountsScreen::OnResetOk);
        Bind(BackButton, this, &AccountsScreen::OnResetBack);
        FrontEnd::Enable(Root, true);
        FrontEnd::SetInput(Root, true);
        FrontEnd::Enable(ConflictPanel, false);
        FrontEnd::Enable(LoginPanel, false);
        ShowConfirm();
    } else {
        Bind(Band1Button, this, &AccountsScreen::OnKeepFirst);
        Bind(Band2Button, this, &AccountsScreen::OnKeepSecond);
        Bind(OkButton, this, &AccountsScreen::OnConfirmOk);
        Bind(BackButton, this, &AccountsScreen::OnConfirmBack);
        Bind(CloseButton, this, &AccountsScreen::OnCloseConflict);
        SetLocalText(Band1Text, firstBandName_);
        SetLocalText(Band2Text, secondBandName_);
        FrontEnd::Enable(Root, true);
        FrontEnd::SetInput(Root, true);
        FrontEnd::Enable(ConflictPanel, true);
        // ShowConfirm switches this input off, and pressing OK there closes the popup without
        // switching it on again, so each conflict opening does it.
        FrontEnd::SetInput(ConflictPanel, true);
        FrontEnd::Enable(LoginPanel, false);
        FrontEnd::StopAll(ConflictPanel);
        FrontEnd::Play(ConflictPanel, "slideIn");
    }
    ui.SetModalLayer(kModalLayer);
    return 0;
}

void AccountsScreen::ShowConfirm() {
    FrontEnd::Enable(ConfirmPanel, true);
    FrontEnd::Play(ConfirmPanel, "slideIn");
    // Keeps the band buttons behind the confirmation from being pressed. OnConfirmBack gives the
    // input back.
    FrontEnd::SetInput(ConflictPanel, false);
    Gantry::Component* body = ConfirmBody.Resolve();
    // Both branches set the position and the header, because a screen that stayed loaded keeps
    // what the other mode left. The body sits at y 0 without the header and at y 40 with it.
    if (confirmMode_) {
        if (body != nullptr)
            body->SetProperty<Gantry::Vector3>("position", Gantry::Vector3{0.0f, 0.0f, 0.0f});
        FrontEnd::Enable(ConfirmHeader, false);
    } else {
        if (body != nullptr)
            body->SetProperty<Gantry::Vector3>("position", Gantry::Vector3{0.0f, 40.0f, 0.0f});
        FrontEnd::Enable(ConfirmHeader, true);
        // The header names the chosen band and the body names the other. With Alpha first, Beta
        // second and keepFirst_ true, the header gets ALPHA and the body BETA.
        SetLocalText(ConfirmHeader,
                     WithBandName(Translate(kHeaderKey), keepFirst_ ? firstBandName_ : secondBandName_));
    }
    SetLocalText(ConfirmBody,
                 WithBandName(Translate(kBodyKey), keepFirst_ ? secondBandName_ : firstBandName_));
}

// ---- conflict ----

void AccountsScreen::OnKeepFirst(ComponentButtonPush*) {
    // Nothing reaches the cloud sync yet. The choice is only remembered until OnConfirmOk acts on
    // it.
    keepFirst_ = true;
    ShowConfirm();
}

// Unlike the first band, this choice asks for no confirmation: the conflict is resolved and the
// popup closes at once.
void AccountsScreen::OnKeepSecond(ComponentButtonPush*) {
    if (PlayerCloudSync* sync = CloudSync()) sync->ResolveAccountConflict();
    Close();
}

void AccountsScreen::OnConfirmOk(ComponentButtonPush*) {
    if (PlayerCloudSync* sync = CloudSync()) {
        if (keepFirst_)
            sync->AcceptAccountMerge();
        else
            sync->ResolveAccountConflict();
    }
    Close();
}

void AccountsScreen::OnConfirmBack(ComponentButtonPush*) {
    FrontEnd::Play(ConfirmPanel, "slideOut");
    FrontEnd::SetInput(ConflictPanel, true);
}

// Closing without a choice makes the same sync call as keeping the second band, but also logs out
// through the start screen if the hub has one.
void AccountsScreen::OnCloseConflict(ComponentButtonPush*) {
    if (PlayerCloudSync* sync = CloudSync()) sync->ResolveAccountConflict();
    if (MainGameScreen* hub = FrontEnd::HubOf(this))
        if (auto* start = dynamic_cast<StartScreen*>(hub->GetChild(HubChild::Start))) start->Logout();
    Close();
}

// ---- reset ----

void AccountsScreen::OnResetOk(ComponentButtonPush*) {
    BandModel::GetInstance()->Account().StartFreshGame();
    // The start screen may not be loaded, so the button is looked up first. Without input it
    // cannot be pressed for a second reset.
    if (ResetButton.Resolve() != nullptr) {
        FrontEnd::SetInput(ResetButton, false);
        FrontEnd::SetColour(ResetButton, kResetDoneGrey);
    }
    Close();
}

void AccountsScreen::OnResetBack(ComponentButtonPush*) {
    Close();
}

// ---- login ----

void AccountsScreen::SetLoginButtonsInput(bool enabled) {
    for (ComponentPath* path : kLoginButtons) FrontEnd::SetInput(*path, enabled);
}

// A network's own button has started its login before this runs (its
// handler comes first); a stand-in's press is passed on here. The choice
// locks and shows only once the login is under way.
void AccountsScreen::OnLoginButton(ComponentButtonPush* button) {
    Gantry::Component* pressed = button;
    // The button is told by identity. Whatever is not one of the two Facebook buttons counts as
    // Google Plus.
    const bool facebook = pressed == FacebookButton.Resolve() || pressed == FacebookButton2.Resolve();
    const bool standIn = pressed == FacebookButton2.Resolve() || pressed == GooglePlusButton2.Resolve();
    if (standIn) {
        // The press is marked first, as on a real network button, and then that button's handler
        // is called directly, so an answer that comes at once is caught in the same way.
        OnLoginPress(button);
        if (ComponentPostToFaceBookButton* social = Social(facebook ? FacebookButton : GooglePlusButton))
            social->OnPush(social);
    }
    // The press ends here. A login that failed within it (a provider that
    // is not active answers at once) has already given the choice back:
    // locking and moving the networks after it would leave the box locked,
    // with the network chosen read as the other one. A player linked
    // already starts no login, so no result would ever unlock the box.
    const bool answered = answeredInPress_;
    // Cleared before the early return, or a result that arrives later would be taken for one that
    // came within the press.
    inLoginPress_ = false;
    answeredInPress_ = false;
    if (answered) return;
    FrontEnd::Enable(facebook ? FacebookText : GooglePlusText, false);
    SetLoginButtonsInput(false);
    // Pressing Facebook centres its group and hides the other one. OnLoginResult later reads which
    // group is hidden to tell which network was tried.
    PlayOn(ParentOf(FacebookButton), facebook ? "center" : "hide");
    PlayOn(ParentOf(GooglePlusButton), facebook ? "hide" : "center");
}

void AccountsScreen::OnLoginPress(ComponentButtonPush*) {
    inLoginPress_ = true;
    answeredInPress_ = false;
}

void AccountsScreen::OnAlreadyLinked() {
    if (inLoginPress_) answeredInPress_ = true;
}

void AccountsScreen::OnLoginResult(int32_t result) {
    // A success within the press does not count as answered, so OnLoginButton still locks the
    // choice while the sync is awaited.
    if (inLoginPress_ && result != kLoginSucceeded) answeredInPress_ = true;
    SetLoginButtonsInput(true);
    if (result == kLoginSucceeded) {
        if (PlayerCloudSync* sync = CloudSync()) sync->StartCloudSync(false);
        if (GameServices::CloudUser* user = GameServices::GetPrimaryUser()) {
            const GameServices::UserChangeListener synced(this, &AccountsScreen::OnLoginSynced);
            // Removing first keeps the listener single if another login succeeds before the sync
            // is reported.
            user->RemoveChangeListener(synced);
            user->AddChangeListener(synced);
            // The popup stays open until OnLoginSynced runs. The flag lets the destructor drop the
            // listener if the screen goes first.
            waitingForSync_ = true;
        }
        return;
    }
    FrontEnd::Enable(FacebookText, true);
    FrontEnd::Enable(GooglePlusText, true);
    Gantry::Component* facebookGroup = ParentOf(FacebookButton);
    Gantry::Component* googleGroup = ParentOf(GooglePlusButton);
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(facebookGroup);
    // Facebook's group at alpha 4 or less was hidden, so Google Plus was the network tried and its
    // group moves back from the centre. At alpha 255, or when the group is no visual, the Facebook
    // branch runs instead.
    if (visual != nullptr && visual->GetColour().a <= kHiddenAlpha) {
        PlayOn(facebookGroup, "unhide");
        PlayOn(googleGroup, "uncenter");
        FrontEnd::Play(GooglePlusText, "restoreText");
    } else {
        PlayOn(facebookGroup, "uncenter");
        PlayOn(googleGroup, "unhide");
        FrontEnd::Play(FacebookText, "restoreText");
    }
}

void AccountsScreen::OnLoginSynced() {
    // One report is enough, so the listener goes before the front end is closed.
    if (GameServices::CloudUser* user = GameServices::GetPrimaryUser())
        user->RemoveChangeListener(GameServices::UserChangeListener(this, &AccountsScreen::OnLoginSynced));
    waitingForSync_ = false;
    if (SaveHost* host = GameServices::GetSaveHost()) host->SetPendingSaveName(kOnlineSaveName);
    if (MainGameScreen* hub = FrontEnd::HubOf(this)) hub->CloseFrontEnd();
}

void AccountsScreen::OnSkip(ComponentButtonPush*) {
    // The save name is handed over before the hub closes the front end, the same order as after a
    // login.
    if (SaveHost* host = GameServices::GetSaveHost()) host->SetPendingSaveName(kOnlineSaveName);
    MainGameScreen* hub = FrontEnd::HubOf(this);
    if (hub != nullptr) hub->CloseFrontEnd();
    Close();
}

// ---- closing ----

bool AccountsScreen::Close() {
    // A second call finds the popup closed and returns false, leaving the modal layer and the
    // screen alone.
    if (!IsOpen()) return false;
    UIController::Close();
    // Every way out ends the popup's hold on the touches.
    Gantry::UIManager::GetInstance().SetModalLayer(-1);
    Unload();
    return true;
}

void AccountsScreen::Unload() {
    // The handlers come off while the buttons can still be found, before the screen is queued for
    // removal.
    Unbind();
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    SetBuilt(false);
}

}  // namespace Tunemoor
