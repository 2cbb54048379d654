// The service's clock: measured with GET <universe>utc, kept as the
// difference to the device clock in "Time.json", and measured again when the
// device clock jumps. Times are 64-bit inside; the file and the wire keep
// their 32-bit numbers.
#pragma once

#include <cstdint>

#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/Host.h"
#include "OrbwireAPI/Public/RefCounted.h"

namespace Orbwire {

class Client;
class ServerTime;

class IServerTimeListener : public RefCounted {
public:
    virtual void OnServerTimeSynchronised(ServerTime* serverTime) = 0;
    virtual void OnServerTimeReset(ServerTime* serverTime) = 0;
};

class ServerTime : public RefCounted {
public:
    // Updates to wait after a request, and after a failed reply.
    static constexpr int32_t kRequestCountdown = 1800;
    static constexpr int32_t kRetryCountdown = 120;
    // Clock jumps (seconds) that make a measurement invalid or count as a gap.
    static constexpr int64_t kMaxJumpSeconds = 599;
    static constexpr int64_t kGapSeconds = 60;

    explicit ServerTime(Client* client);

    virtual void AddListener(IServerTimeListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IServerTimeListener* l) { listeners_.Remove(l); }
    virtual void Update();
    // Seconds since 1970.
    virtual int64_t GetServerTime() const { return lastLocalTime_ - timeDifference_; }
    virtual bool IsSynchronised() const { return synchronised_; }
    virtual void Start();

    // The estimate as the envelope's 32-bit "time" (0 before 1970).
    uint32_t GetServerTimeSeconds32() const;
    int64_t GetTimeDifference() const { return timeDifference_; }
    int64_t GetGapSeconds() const { return gapSeconds_; }
    int32_t GetCountdown() const { return countdown_; }
    bool IsRequestInFlight() const { return requestInFlight_; }

private:
    ~ServerTime() override = default;
    void RequestTime();
    void OnReply(IHostHttpRequest* http);

    ListenerSet<IServerTimeListener> listeners_;
    Client* client_;
    RefPtr<DataFile> file_;
    int64_t requestStart_ = 0;
    int64_t serverTime_ = 0;
    int64_t lastLocalTime_;
    int64_t timeDifference_ = 0;
    int64_t gapSeconds_ = 0;
    int32_t countdown_ = 0;
    bool synchronised_ = false;
    bool requestInFlight_ = false;
};

}  // namespace Orbwire
