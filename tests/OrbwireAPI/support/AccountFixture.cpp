/*
 * Test support that runs an Orbwire client on top of the online fixture and exposes what happened
 * in forms a test can compare. Listener callbacks become text lines, and requests and syncs are
 * driven by pumping until a condition holds. The same standin_ that the client talks to is also
 * queried directly with JSON commands, so a test can set the client's view against the server's.
 * SetUp must have completed before the other fixture methods are used, since they rely on client_,
 * auth_ and the two listeners.
 */
#include "support/AccountFixture.h"

#include <algorithm>

#include "OrbwireAPI/Public/Transaction.h"

namespace OrbwireTesting {

using Orbwire::RefPtr;
using Orbwire::Value;

// For services {"a", nullptr} this records "expired a null". A null entry is spelled out because
// building a std::string from a null pointer is undefined.
void UserEvents::OnTokensExpired(Orbwire::IUser*, const char* const* services, int32_t count) {
    std::string line = "expired";
    for (int32_t i = 0; i < count; ++i)
        line += std::string(" ") + (services[i] != nullptr ? services[i] : "null");
    lines.push_back(line);
}

bool UserEvents::Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void AccountFixture::SetUp() {
    OnlineFixture::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    client_->Start();
    auth_ = RefPtr<Orbwire::Auth>::Adopt(client_->GetAuth());
    authEvents_ = new AuthEvents();
    auth_->AddListener(authEvents_.Get());
    events_ = new UserEvents();
}

// auth_ may be unset when SetUp stopped early, hence the check. The listener is removed while both
// objects are still held, and the base fixture goes last.
void AccountFixture::TearDown() {
    if (auth_) auth_->RemoveListener(authEvents_.Get());
    auth_.Reset();
    authEvents_.Reset();
    events_.Reset();
    OnlineFixture::TearDown();
}

// Swaps in a new client on the same host_ and universe. The listener object is reused with its
// finished results cleared, while lines in events_ are kept.
void AccountFixture::RestartClient() {
    authEvents_->finished.clear();
    auth_->RemoveListener(authEvents_.Get());
    auth_.Reset();
    client_ = RefPtr<Orbwire::Client>::Adopt(
        Orbwire::Client::Create({"tunemoor", standin_->GetUniverse(), "build-1"}, host_.Get()));
    client_->Start();
    auth_ = RefPtr<Orbwire::Auth>::Adopt(client_->GetAuth());
    auth_->AddListener(authEvents_.Get());
}

bool AccountFixture::Finish(Orbwire::AuthRequest* request) {
    request->Send();
    // Any state other than kSent ends the wait, failure included, so callers must check for
    // kSucceeded themselves.
    return PumpUntil([&] { return request->GetState() != Orbwire::AuthState::kSent; });
}

RefPtr<Orbwire::User> AccountFixture::SignInGuest() {
    RefPtr<Orbwire::User> user = RefPtr<Orbwire::User>::Adopt(client_->CreateUser());
    RefPtr<Orbwire::AuthRequest> guest = RefPtr<Orbwire::AuthRequest>::Adopt(auth_->Guest(user.Get()));
    EXPECT_TRUE(Finish(guest.Get()));
    EXPECT_EQ(guest->GetState(), Orbwire::AuthState::kSucceeded);
    EXPECT_TRUE(user->IsAuthenticated());
    return user;
}

std::string AccountFixture::SyncNow(Orbwire::User* user) {
    // Lines pile up across calls, so with 3 already recorded the search starts at index 3 and
    // ignores older sync reports. An index stays valid when the vector grows; an iterator might
    // not.
    const size_t before = events_->lines.size();
    user->AddListener(events_.Get());
    user->Sync();
    const bool reported = PumpUntil([&] {
        return std::any_of(events_->lines.begin() + static_cast<std::ptrdiff_t>(before), events_->lines.end(),
                           [](const std::string& l) { return l.rfind("sync ", 0) == 0; });
    });
    user->RemoveListener(events_.Get());
    if (!reported) return "no report";
    for (size_t i = before; i < events_->lines.size(); ++i)
        if (events_->lines[i].rfind("sync ", 0) == 0) return events_->lines[i];
    return "no report";
}

RefPtr<Value> AccountFixture::Control(const std::string& json) {
    RefPtr<Value> answer = RefPtr<Value>::Adopt(Value::Create());
    answer->Parse(standin_->Control(json));
    return answer;
}

RefPtr<Value> AccountFixture::ServerAccount(const char* id) {
    RefPtr<Value> answer = Control(std::string("{\"getAccount\":\"") + id + "\"}");
    RefPtr<Value> account = RefPtr<Value>::Adopt(Value::Create());
    account->SetAsValue(answer->GetMemberByString("account"));
    return account;
}

std::vector<RefPtr<Value>> AccountFixture::Logged(const char* service, const char* method) {
    RefPtr<Value> answer = Control("{\"log\":true}");
    Value* log = answer->GetMemberByString("log");
    std::vector<RefPtr<Value>> found;
    // A log that isn't an array yields an empty result. Matches are cloned because answer is
    // released on return.
    for (int32_t i = 0; log->IsArray() && i < log->GetMemberCount(); ++i) {
        Value* entry = log->GetMemberAt(i);
        if (std::string(entry->GetMemberByString("service")->AsString("")) == service &&
            std::string(entry->GetMemberByString("method")->AsString("")) == method)
            found.push_back(RefPtr<Value>::Adopt(entry->Clone()));
    }
    return found;
}

// Gives objects that differ only in member order the same text: {"b":1,"a":[2,1]} becomes
// {"a":[2,1],"b":1}. Array order is kept, as it carries meaning.
std::string SortedJson(Value* value) {
    if (value->IsArray()) {
        std::string s = "[";
        for (int32_t i = 0; i < value->GetMemberCount(); ++i)
            s += (i ? "," : "") + SortedJson(value->GetMemberAt(i));
        return s + "]";
    }
    if (!value->IsObject()) return value->ToJson();
    std::vector<std::pair<std::string, std::string>> members;
    for (int32_t i = 0; i < value->GetMemberCount(); ++i)
        members.emplace_back(value->GetMemberName(i)->ToJson(), SortedJson(value->GetMemberAt(i)));
    std::sort(members.begin(), members.end());
    std::string s = "{";
    for (size_t i = 0; i < members.size(); ++i)
        s += (i ? "," : "") + members[i].first + ":" + members[i].second;
    return s + "}";
}

RefPtr<Orbwire::TransactionGroup> BankGroup(Orbwire::Client* client, const char* currency, int32_t delta) {
    RefPtr<Orbwire::TransactionGroup> group = new Orbwire::TransactionGroup(client);
    RefPtr<Orbwire::BankTransaction> bank = new Orbwire::BankTransaction(client);
    bank->SetItem(currency, delta);
    group->Add(bank.Get());
    return group;
}

}  // namespace OrbwireTesting
