// A login provider for tests: a current user whose linked accounts the test
// sets, and logins that wait until the test delivers their results.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Source/Game/LoginProvider.h"

namespace Tunemoor {

// The sign-in networks a build can use, every combination for tables of cases.
struct NetworkOffer {
    bool facebook;
    bool google;
    std::string Name() const {
        return std::string("facebook ") + (facebook ? "on" : "off") + ", google " + (google ? "on" : "off");
    }
};
inline constexpr NetworkOffer kEveryNetworkOffer[] = {
    {false, false}, {true, false}, {false, true}, {true, true}};

class FakeLoginUser : public ILoginUser {
public:
    bool HasLinkedAccount(const char* kind) const override { return linked.count(kind) != 0; }
    std::set<std::string> linked;
};

class FakeLoginProvider : public ILoginProvider {
public:
    struct Login {
        std::string network;
        LoginResultDelegate result;
        AccountConflictDelegate conflict;
    };

    FakeLoginProvider() { SetOwuiProvider(this); }
    ~FakeLoginProvider() override { SetOwuiProvider(nullptr); }
    FakeLoginProvider(const FakeLoginProvider&) = delete;
    FakeLoginProvider& operator=(const FakeLoginProvider&) = delete;

    bool IsLoginAvailable(LoginNetwork network) const override { return available.count(network) != 0; }
    ILoginUser* GetOrbwireUser() override { return hasUser ? &user : nullptr; }
    void LoginWithFacebook(const LoginResultDelegate& result,
                           const AccountConflictDelegate& conflict) override {
        Start({"facebook", result, conflict});
    }
    void LoginWithGoogle(const LoginResultDelegate& result,
                         const AccountConflictDelegate& conflict) override {
        Start({"google", result, conflict});
    }
    void Logout(const LoginResultDelegate& result) override { logouts.push_back(result); }
    void ContactSupport() override { ++supportMails; }
    // Answers the oldest waiting logout.
    void DeliverLogout(int32_t code) {
        LoginResultDelegate result = logouts.front();
        logouts.erase(logouts.begin());
        if (code == kLoginSucceeded) user.linked.clear();
        result(code, Gantry::AsciiString(code == kLoginSucceeded ? "logout success" : "failed to logout"),
               kMergeNotAttempted);
    }
    void Offer(const NetworkOffer& offer) {
        available.clear();
        if (offer.facebook) available.insert(LoginNetwork::Facebook);
        if (offer.google) available.insert(LoginNetwork::Google);
    }
    // Answers the oldest waiting login.
    void Deliver(int32_t code, const std::string& merge = kMergeNotAttempted) {
        Login login = logins.front();
        logins.erase(logins.begin());
        login.result(code, Gantry::AsciiString(code == kLoginSucceeded ? "login successful" : ""), merge);
    }

    FakeLoginUser user;
    bool hasUser = true;
    // Fails each login within the call that starts it, as a provider that is
    // not active does; `started` still counts them.
    bool failAtOnce = false;
    std::vector<std::string> started;
    std::set<LoginNetwork> available{LoginNetwork::Facebook, LoginNetwork::Google};
    std::vector<Login> logins;
    std::vector<LoginResultDelegate> logouts;
    int supportMails = 0;

private:
    void Start(Login login) {
        started.push_back(login.network);
        logins.push_back(std::move(login));
        if (failAtOnce) Deliver(kLoginFailed);
    }
};

}  // namespace Tunemoor
