// The game's way to the online service's sign-in: the login provider that
// the online-service providers implement and the application registers.
// Game UI reaches Facebook and Google sign-in only through this.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/events/Delegate.h"
#include "engine/core/text/AsciiString.h"

// Defined by the online providers; the game only passes it on.
struct AccountMerge;

namespace Tunemoor {

// Outcomes of a login that tried to merge another account's data.
inline constexpr const char* kMergeSuccessful = "merge successful";
inline constexpr const char* kMergeFailed = "merge failed";
inline constexpr const char* kMergeNotAttempted = "merge not attempted";
inline constexpr int32_t kLoginSucceeded = 1;
inline constexpr int32_t kLoginFailed = 0;

// Result code (1 on success), status text, merge outcome.
using LoginResultDelegate = Gantry::Delegate<void(int32_t, const Gantry::AsciiString&, const std::string&)>;
using AccountConflictDelegate = Gantry::Delegate<void(AccountMerge*)>;

// The signed-in online user, as far as sign-in screens ask about it.
class ILoginUser {
public:
    virtual ~ILoginUser() = default;
    // Whether an account of the kind ("facebook", "google") is linked.
    virtual bool HasLinkedAccount(const char* kind) const = 0;
};

// The sign-in networks the login screens offer.
enum class LoginNetwork { Facebook, Google };

class ILoginProvider {
public:
    virtual ~ILoginProvider() = default;
    // Whether a sign-in with the network can start on this build: its
    // provider is switched on and configured. Screens offer only these.
    virtual bool IsLoginAvailable(LoginNetwork network) const = 0;
    // The current local user, or null when there is none.
    virtual ILoginUser* GetOrbwireUser() = 0;
    // Each calls the result delegate once when its flow ends (at once, with
    // code 0, when the provider is not active) and may call the conflict
    // delegate on the way. Both are copied.
    virtual void LoginWithFacebook(const LoginResultDelegate& result,
                                   const AccountConflictDelegate& conflict) = 0;
    virtual void LoginWithGoogle(const LoginResultDelegate& result,
                                 const AccountConflictDelegate& conflict) = 0;
    // Signs the online user out; reports once.
    virtual void Logout(const LoginResultDelegate& result) = 0;
    // Opens the support mail.
    virtual void ContactSupport() = 0;
};

// Null until a provider is registered (and after it unregisters).
ILoginProvider* GetOwuiProvider();
void SetOwuiProvider(ILoginProvider* provider);
// False without a registered provider.
bool IsLoginAvailable(LoginNetwork network);

}  // namespace Tunemoor
