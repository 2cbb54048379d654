// A started client with signed-in users on the stand-in, a listener that
// writes every user notification as a line, and readers of the stand-in's
// request log and account copies.
#pragma once

#include <string>
#include <vector>

#include "OrbwireAPI/Public/Auth.h"
#include "OrbwireAPI/Public/User.h"
#include "support/OnlineFixture.h"

namespace OrbwireTesting {

class UserEvents : public Orbwire::IUserListener {
public:
    void OnSync(Orbwire::IUser*, int32_t code, const char* m) override { Add("sync", code, m); }
    void OnChangeEmail(Orbwire::IUser*, int32_t code, const char* m) override { Add("email", code, m); }
    void OnChangeDisplayName(Orbwire::IUser*, int32_t code, const char* m) override { Add("name", code, m); }
    void OnRegister(Orbwire::IUser*, int32_t code, const char* m) override { Add("register", code, m); }
    void OnLinkOAuth(Orbwire::IUser*, int32_t code, const char* m) override { Add("linkOAuth", code, m); }
    void OnRenewToken(Orbwire::IUser*, int32_t code, const char* m) override { Add("renew", code, m); }
    void OnAuthTokenCleared(Orbwire::IUser*) override { lines.push_back("cleared"); }
    void OnTokensExpired(Orbwire::IUser*, const char* const* services, int32_t count) override;
    void OnShouldMerge(Orbwire::IUser*, bool should, int32_t code, const char* m) override {
        Add(should ? "shouldMerge true" : "shouldMerge false", code, m);
    }
    void OnMerge(Orbwire::IUser*, int32_t code, const char* m) override { Add("merge", code, m); }

    void Add(const char* what, int32_t code, const char* message) {
        lines.push_back(std::string(what) + " " + std::to_string(code) + " " +
                        (message != nullptr ? message : "null"));
    }
    bool Has(const std::string& line) const;
    std::vector<std::string> lines;
};

class AuthEvents : public Orbwire::IAuthListener {
public:
    void OnAuthFinished(Orbwire::AuthRequest* request) override { finished.emplace_back(request); }
    std::vector<Orbwire::RefPtr<Orbwire::AuthRequest>> finished;
};

class AccountFixture : public OnlineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new client on the same save folder, as after a restart; nothing of
    // the old one may still be held.
    void RestartClient();
    // A new record signed in as a fresh guest (ASSERT inside).
    Orbwire::RefPtr<Orbwire::User> SignInGuest();
    // Sends the request and pumps until its reply was handled.
    bool Finish(Orbwire::AuthRequest* request);
    // Syncs and pumps until the user reports; the report's line.
    std::string SyncNow(Orbwire::User* user);
    // Control route with a JSON command; the parsed answer.
    Orbwire::RefPtr<Orbwire::Value> Control(const std::string& json);
    // The stand-in's copy of an account.
    Orbwire::RefPtr<Orbwire::Value> ServerAccount(const char* id);
    // Every logged request of service/method, oldest first.
    std::vector<Orbwire::RefPtr<Orbwire::Value>> Logged(const char* service, const char* method);

    Orbwire::RefPtr<Orbwire::Auth> auth_;
    Orbwire::RefPtr<AuthEvents> authEvents_;
    Orbwire::RefPtr<UserEvents> events_;
};

// JSON text with object members in name order, to compare trees built in
// different orders.
std::string SortedJson(Orbwire::Value* value);

// A group holding one bank change.
Orbwire::RefPtr<Orbwire::TransactionGroup> BankGroup(Orbwire::Client* client, const char* currency,
                                                     int32_t delta);

}  // namespace OrbwireTesting
