/*
 * Estimates the server's clock from the universe's "utc" reply and keeps the figures on disk.
 * Start announces the saved figures as a provisional time and asks for a fresh one; OnReply stores
 * the new figures, saves them and tells the listeners. Update drives the rest: it counts down
 * between attempts, watches the local clock for jumps and asks again while the time is not
 * synchronised. RequestTime sends nothing while a request is in flight or the countdown runs.
 */
#include "OrbwireAPI/Public/ServerTime.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "OrbwireAPI/Public/Client.h"
#include "engine/core/Clock.h"

namespace Orbwire {

namespace {

int64_t LocalNow() {
    return Gantry::GetClock().WallSeconds();
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The reply as a JSON number taken unsigned, as the value model takes one.
// A number with a fraction or an exponent is read again from its own text:
// the value model keeps a single-precision float, which would move a time of
// today by up to a minute.
bool ReadSeconds(std::string_view text, uint32_t& seconds) {
    Value value;
    if (!value.Parse(text) || !value.IsNumber()) return false;
    seconds = value.AsUInt(0);
    if (!value.IsFloat()) return true;
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    double exact = 0.0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), exact);
    // Text that from_chars can't take to its end still counts as a reply: the value model's figure
    // stands.
    if (error != std::errc() || stop != text.data() + text.size() || !std::isfinite(exact)) return true;
    // Clamped before the cast, because a double outside the range of uint32_t has no defined
    // conversion. 1700000000.9 becomes 1700000000.
    if (exact <= 0.0)
        seconds = 0;
    else if (exact >= 4294967295.0)
        seconds = 0xFFFFFFFFu;
    else
        seconds = static_cast<uint32_t>(exact);
    return true;
}

}  // namespace

ServerTime::ServerTime(Client* client) : client_(client), lastLocalTime_(LocalNow()) {
    file_ = new DataFile(client, client->BuildSavePath("Time.json"));
}

uint32_t ServerTime::GetServerTimeSeconds32() const {
    const int64_t t = GetServerTime();
    // A time below zero becomes 0, and one past 32 bits sticks at the top value instead of
    // wrapping.
    if (t <= 0) return 0;
    return t > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(t);
}

void ServerTime::Start() {
    if (file_->Load()) {
        Value* data = file_->GetData();
        serverTime_ = data->GetMemberByString("servertime")->AsUInt(0);
        timeDifference_ = data->GetMemberByString("timedif")->AsInt(0);
        // Saved figures do not count as synchronised, so Update goes on asking until a reply has
        // been read.
        synchronised_ = false;
        listeners_.Notify([this](IServerTimeListener* l) { l->OnServerTimeReset(this); });
    }
    RequestTime();
}

void ServerTime::RequestTime() {
    if (requestInFlight_ || countdown_ > 0) return;
    std::string url = client_->GetUniverse();
    if (url.empty()) return;
    if (url.back() != '/') url += '/';
    url += "utc";
    IHostHttpRequest* http = client_->PeekHost()->CreateHttpRequest(url.c_str(), HttpMethod::kGet);
    if (http == nullptr) return;
    requestInFlight_ = true;
    requestStart_ = LocalNow();
    countdown_ = kRequestCountdown;
    http->Send(nullptr, 0);
    client_->GetRequestQueue().Enqueue(http, Callback<IHostHttpRequest*>::Bind(this, &ServerTime::OnReply));
    http->Release();
}

void ServerTime::OnReply(IHostHttpRequest* http) {
    requestInFlight_ = false;
    const size_t waiting = http->GetState() == HttpState::kSucceeded ? http->GetResponseRemaining() : 0;
    bool ok = waiting > 0;
    uint32_t seconds = 0;
    if (ok) {
        std::vector<char> bytes(waiting);
        ok = http->ReadResponse(bytes.data(), waiting) == waiting;
        ok = ok && ReadSeconds(std::string_view(bytes.data(), bytes.size()), seconds);
    }
    if (!ok) {
        countdown_ = kRetryCountdown;
        return;
    }
    const int64_t now = LocalNow();
    lastLocalTime_ = now;
    // Negative if the local clock was set back meanwhile, hence the two cases below: -3 gives -2,
    // where plain division would give -1.
    const int64_t elapsed = now - requestStart_;
    // Half the round trip, rounded down (toward minus infinity).
    const int64_t half = elapsed >= 0 ? elapsed / 2 : -((-elapsed + 1) / 2);
    serverTime_ = static_cast<int64_t>(seconds) - half;
    timeDifference_ = now - serverTime_;
    synchronised_ = true;
    gapSeconds_ = 0;
    Value* data = file_->GetData();
    data->GetMemberByString("servertime")->SetAsUInt(static_cast<uint32_t>(serverTime_));
    data->GetMemberByString("timedif")->SetAsInt(static_cast<int32_t>(timeDifference_));
    file_->Save();
    listeners_.Notify([this](IServerTimeListener* l) { l->OnServerTimeSynchronised(this); });
}

void ServerTime::Update() {
    const int64_t now = LocalNow();
    if (synchronised_) {
        const int64_t step = now - lastLocalTime_;
        if (now < lastLocalTime_ || step > kMaxJumpSeconds || gapSeconds_ > kMaxJumpSeconds) {
            synchronised_ = false;
            listeners_.Notify([this](IServerTimeListener* l) { l->OnServerTimeReset(this); });
        }
        // Small steps are not summed; larger ones add up, so several gaps together can pass the
        // limit. The test above sees this sum at the next Update.
        if (step > kGapSeconds) gapSeconds_ += step;
    }
    lastLocalTime_ = now;
    // Counted in calls of Update, not in seconds: from 3, two calls return here and the third goes
    // on.
    if (countdown_ > 0) {
        --countdown_;
        if (countdown_ > 0) return;
    }
    if (!synchronised_) RequestTime();
}

}  // namespace Orbwire
