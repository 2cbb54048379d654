// A push button that signs the player in to the online service with a
// Facebook or a Google account, showing "Connecting", then the result, then
// hiding after three seconds. Its picture, message window, blackout and
// spinner are children from its screen file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Source/Game/LoginProvider.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"

namespace Tunemoor {

constexpr uint32_t kComponentPostToFaceBookButtonTypeId = 48;

class ComponentPostToFaceBookButton : public ComponentButtonPush {
public:
    using LoginFinishedListener = Gantry::Delegate<void(int32_t)>;
    using AlreadyLinkedListener = Gantry::Delegate<void()>;

    static constexpr float kHideDelaySeconds = 3.0f;
    static constexpr int32_t kConnectingLayer = 1;
    static constexpr int32_t kDefaultLayer = -1;

    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentPostToFaceBookButton();
    ~ComponentPostToFaceBookButton() override;

    // Whether the current online user has a linked Facebook or Google
    // account; no user is not linked.
    bool IsLinked() const;
    // Public: account screens start a button's flow from another button.
    void OnPush(ComponentButtonPush* sender);

    void OnFacebookLoginResult(int32_t code, const Gantry::AsciiString& status, const std::string& merge);
    void OnGoogleLoginResult(int32_t code);
    static void ForwardAccountConflict(AccountMerge* merge);

    UISequence* GetLoginSequence() const { return loginSequence_; }

    Gantry::Event<LoginFinishedListener> loginFinishedEvent;
    Gantry::Event<AlreadyLinkedListener> alreadyLinkedEvent;

private:
    class ResultRelay;

    void OnSocialNetworkTypeChanged(Gantry::Component*, Gantry::BindablePropertyBase* property,
                                    bool& handled);
    void ShowConnecting();
    void StartFacebookLogin();
    void StartGoogleLogin();
    void ShowResult(int32_t code);
    void FinishLogin();
    bool RevealsRight() const;

    Gantry::BindableProperty<Gantry::AsciiString>* revealDirection_ = nullptr;
    Gantry::BindableProperty<Gantry::AsciiString>* socialNetworkType_ = nullptr;
    Gantry::BindableProperty<bool>* hideAfterLogin_ = nullptr;
    UISequence* loginSequence_ = nullptr;
};

}  // namespace Tunemoor
