/*
 * Takes a social login from the push of a button to its outcome. A push first asks the login
 * provider whether the user already has a linked account; if so, an event is raised and nothing
 * else happens. Otherwise the button shows its connecting state and starts a Facebook or Google
 * login, handing the provider a relay instead of itself. The relay passes the result on if the
 * button still exists, and the button then shows the outcome, tells its listeners and starts the
 * sequence that hides it.
 */
#include "Source/Game/UI/ComponentPostToFaceBookButton.h"

#include <algorithm>
#include <vector>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/ComponentRef.h"
#include "Source/Game/State/PlayerCloudSync.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/ui/components/ComponentText.h"

namespace Tunemoor {

using Gantry::AsciiString;
using Gantry::Component;
using Gantry::ComponentTypeInfo;
using Gantry::Vector3;

namespace {

const char* const kFacebook = "Facebook";
const char* const kRight = "Right";
const char* const kFacebookKind = "facebook";
const char* const kGoogleKind = "google";
const char* const kConnecting = "Connecting";
const char* const kThanks = "Thanks for logging in!";
const char* const kError = "Error logging in!";
const Vector3 kMessageRight{75.0f, 0.0f, 0.0f};
const Vector3 kMessageLeft{-345.0f, 0.0f, 0.0f};

// Does nothing when the child is missing, so a screen file may leave out the blackout, the spinner
// or the window.
void EnableChild(Component* button, const char* path, bool enabled) {
    if (Component* c = button->FindComponent(path)) c->SetEnabled(enabled);
}

void PlayOnChild(Component* button, const char* path, const char* animation) {
    if (Component* c = button->FindComponent(path)) c->PlayAnimation(animation, true);
}

// Null when the child is missing or is not a text component, so callers test the result before
// setting text properties.
Component* Message(Component* button) {
    Component* c = button->FindComponent("@Message");
    return c && c->IsA(Gantry::kComponentTextTypeId) ? c : nullptr;
}

// Asks the provider afresh on each call and keeps no answer, so FinishLogin sees the user as they
// stand after the login.
bool UserHasLinked(const char* kind) {
    ILoginProvider* provider = GetOwuiProvider();
    ILoginUser* user = provider ? provider->GetOrbwireUser() : nullptr;
    return user && user->HasLinkedAccount(kind);
}

}  // namespace

// Carries a login result to its button if the button still exists: the
// provider may answer after the button's screen is gone. Relays live until
// their one result arrives.
class ComponentPostToFaceBookButton::ResultRelay {
public:
    enum class Network { Facebook, Google };

    // The list owns the relay, and the delegate gets only a bare pointer to it. Growing the vector
    // moves the unique_ptrs but not the relays, so pointers handed out earlier stay good.
    static LoginResultDelegate Make(ComponentPostToFaceBookButton* button, Network network) {
        Relays().push_back(std::unique_ptr<ResultRelay>(new ResultRelay(button, network)));
        return LoginResultDelegate(Relays().back().get(), &ResultRelay::Deliver);
    }

private:
    ResultRelay(Component* button, Network network) : button_(button), network_(network) {}

    static std::vector<std::unique_ptr<ResultRelay>>& Relays() {
        static std::vector<std::unique_ptr<ResultRelay>> relays;
        return relays;
    }

    // Must run once per relay: it takes the relay out of the list, and the object is deleted when
    // the function returns.
    void Deliver(int32_t code, const AsciiString& status, const std::string& merge) {
        auto* button = static_cast<ComponentPostToFaceBookButton*>(button_.Get());
        Network network = network_;
        // Freed first: the button's handlers may start another login.
        auto& relays = Relays();
        auto self = std::find_if(relays.begin(), relays.end(), [this](auto& r) { return r.get() == this; });
        // Takes over ownership before the erase, which would otherwise delete this relay while its
        // own function is running. The entry is gone before a handler can push a new relay and
        // move the vector's storage.
        std::unique_ptr<ResultRelay> keep;
        if (self != relays.end()) {
            keep = std::move(*self);
            relays.erase(self);
        }
        if (!button) return;
        if (network == Network::Facebook)
            button->OnFacebookLoginResult(code, status, merge);
        else
            button->OnGoogleLoginResult(code);
    }

    ComponentRef button_;
    Network network_;
};

const ComponentTypeInfo& ComponentPostToFaceBookButton::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentPostToFaceBookButton", kComponentPostToFaceBookButtonTypeId,
                                        &ComponentButtonPush::StaticTypeInfo()};
    return info;
}

ComponentPostToFaceBookButton::ComponentPostToFaceBookButton() : ComponentButtonPush(StaticTypeInfo()) {
    // The registry holds the sequence; the button keeps a plain pointer and has it destroyed in
    // the destructor.
    loginSequence_ = UISequenceRegistry::GetInstance().CreateSequence("facebook");
    revealDirection_ = stringProperties_.GetOrCreate("revealDirection", AsciiString(kRight));
    socialNetworkType_ = stringProperties_.GetOrCreate("socialNetworkType", AsciiString(kFacebook));
    hideAfterLogin_ = boolProperties_.GetOrCreate("hideAfterLogin", false);
    OnPropertyChangedEvent.AddListener(this, &ComponentPostToFaceBookButton::OnSocialNetworkTypeChanged);
    pushEvent.AddListener(PushListener(this, &ComponentPostToFaceBookButton::OnPush));
}

// The sequence goes with the button: one per button would pile up otherwise.
ComponentPostToFaceBookButton::~ComponentPostToFaceBookButton() {
    UISequenceRegistry::GetInstance().DestroySequence(loginSequence_);
}

bool ComponentPostToFaceBookButton::IsLinked() const {
    return UserHasLinked(kFacebookKind) || UserHasLinked(kGoogleKind);
}

// Any value other than "Right" counts as left. ShowConnecting and FinishLogin both ask here, so
// the hide animation pairs with the reveal as long as the property is not changed in between.
bool ComponentPostToFaceBookButton::RevealsRight() const {
    return revealDirection_->GetValue() == kRight;
}

void ComponentPostToFaceBookButton::OnSocialNetworkTypeChanged(Component*,
                                                               Gantry::BindablePropertyBase* property,
                                                               bool&) {
    if (property != socialNetworkType_) return;
    Component* dummy = FindComponent("@FacebookButtonDummy");
    if (!dummy || !dummy->IsA(Gantry::kComponentTextureTypeId)) return;
    auto* picture = static_cast<Gantry::ComponentTexture*>(dummy);
    // Any other value means Google, the same reading OnPush uses, so the picture and the login
    // agree.
    bool facebook = socialNetworkType_->GetValue() == kFacebook;
    picture->SetProperty<AsciiString>("SpriteFrameName",
                                      AsciiString(facebook ? "btn_facebook.png" : "hs_btn_googleplus.png"));
    picture->ApplySpriteFrameName();
}

void ComponentPostToFaceBookButton::OnPush(ComponentButtonPush*) {
    if (IsLinked()) {
        alreadyLinkedEvent.Raise();
        return;
    }
    // Comes before the login starts: a provider that answered at once would otherwise have its
    // result text overwritten by "Connecting".
    ShowConnecting();
    if (socialNetworkType_->GetValue() == kFacebook)
        StartFacebookLogin();
    else
        StartGoogleLogin();
}

// FinishLogin reverses the layer, the blackout and the spinner set here, so a state added to this
// method needs its counterpart there.
void ComponentPostToFaceBookButton::ShowConnecting() {
    SetLayer(kConnectingLayer);
    Component* message = Message(this);
    if (message) message->SetProperty<AsciiString>("text", AsciiString(kConnecting));
    EnableChild(this, "@MessageWindow", true);
    EnableChild(this, "@blackout", true);
    PlayOnChild(this, "@blackout", "fadeIn");
    EnableChild(this, "@LoadingSpinner", true);
    PlayOnChild(this, "@LoadingSpinner", "loading");
    // The direction settles three things that must agree: for "Right" the text sits at x 75,
    // aligned "center right", and the window plays "revealRight"; otherwise x is -345, with
    // "center left" and "reveal".
    bool right = RevealsRight();
    if (message) {
        message->SetProperty<Vector3>("position", right ? kMessageRight : kMessageLeft);
        message->SetProperty<AsciiString>("alignment", AsciiString(right ? "center right" : "center left"));
    }
    PlayOnChild(this, "@MessageWindow", right ? "revealRight" : "reveal");
}

void ComponentPostToFaceBookButton::StartFacebookLogin() {
    // With nobody to ask, no login starts and no result will come.
    ILoginProvider* provider = GetOwuiProvider();
    if (!provider) return;
    provider->LoginWithFacebook(ResultRelay::Make(this, ResultRelay::Network::Facebook),
                                AccountConflictDelegate(&ForwardAccountConflict));
}

void ComponentPostToFaceBookButton::StartGoogleLogin() {
    ILoginProvider* provider = GetOwuiProvider();
    if (!provider) return;
    provider->LoginWithGoogle(ResultRelay::Make(this, ResultRelay::Network::Google),
                              AccountConflictDelegate(&ForwardAccountConflict));
}

// Only kLoginSucceeded gives the thank-you text; every other code reads as an error.
void ComponentPostToFaceBookButton::ShowResult(int32_t code) {
    if (Component* message = Message(this))
        message->SetProperty<AsciiString>("text", AsciiString(code == kLoginSucceeded ? kThanks : kError));
}

// The merge applies whatever the code: the provider reports a merge that
// went through even when the rest of its flow did not.
void ComponentPostToFaceBookButton::OnFacebookLoginResult(int32_t code, const AsciiString&,
                                                          const std::string& merge) {
    ShowResult(code);
    if (merge == kMergeSuccessful) BandModel::GetInstance()->Account().GetCloudSync().ApplyCloudBalances();
    loginFinishedEvent.Raise(code);
    FinishLogin();
}

void ComponentPostToFaceBookButton::OnGoogleLoginResult(int32_t code) {
    ShowResult(code);
    loginFinishedEvent.Raise(code);
    FinishLogin();
}

// Static, so the conflict delegate holds no button and can still be called after the button is
// destroyed.
void ComponentPostToFaceBookButton::ForwardAccountConflict(AccountMerge* merge) {
    BandModel::GetInstance()->Account().GetCloudSync().OnAccountConflict(merge);
}

void ComponentPostToFaceBookButton::FinishLogin() {
    SetLayer(kDefaultLayer);
    EnableChild(this, "@blackout", false);
    EnableChild(this, "@LoadingSpinner", false);
    // The same sequence serves each login of this button, so the actions of the last run are
    // cleared before new ones are added.
    loginSequence_->Clear();
    // Filled in completely before the next AddAction, so nothing relies on this reference once the
    // sequence grows.
    UISequenceAction& hide =
        loginSequence_->GetAction(loginSequence_->AddAction(UISequenceActionType::PlayAnimation));
    hide.SetComponent(this);
    hide.name = RevealsRight() ? "hideRight" : "hide";
    hide.time = UISequenceAction::kUntilEnded;
    hide.delay = kHideDelaySeconds;
    if (hideAfterLogin_->GetValue() && UserHasLinked(kFacebookKind)) {
        UISequenceAction& disable =
            loginSequence_->GetAction(loginSequence_->AddAction(UISequenceActionType::Disable));
        disable.SetComponent(this);
    }
    loginSequence_->Start();
}

}  // namespace Tunemoor
