// A small asynchronous DNS client over TCP (RFC 1035, 4.2.2: each message
// behind a two-byte length). Requests are polled from the caller's update and
// never block; each ends by calling its delegate exactly once, with an empty
// response when anything went wrong.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/platform/net/DnsMessage.h"

namespace Gantry {

using DnsCallback = Delegate1<void, DnsMessage*>;

class DnsRequest {
public:
    enum State { kConnecting = 0, kSent = 1, kReading = 2, kDone = 3 };

    DnsRequest(const DnsMessage& query, const DnsCallback& callback, const std::string& address,
               uint16_t port);
    ~DnsRequest();
    DnsRequest(const DnsRequest&) = delete;
    DnsRequest& operator=(const DnsRequest&) = delete;

    void Poll();
    State GetState() const { return m_state; }
    // Calls the delegate once, after the request reached kDone.
    void Deliver();
    const DnsCallback& GetCallback() const { return m_callback; }

private:
    void End();
    bool Expired() const;
    void RestartDeadline();
    bool WaitReady(short events);
    // Reads into m_received until it holds wanted bytes; false when the peer closed or failed.
    bool ReadUpTo(size_t wanted);
    void FinishReply();

    DnsMessage m_query;
    DnsMessage m_response;
    DnsCallback m_callback;
    int m_socket = -1;
    State m_state = kConnecting;
    size_t m_expectedLength = 0;
    int64_t m_deadline = 0;
    int m_errorCount = 0;
    bool m_delivered = false;
    std::vector<uint8_t> m_outgoing;
    size_t m_sentBytes = 0;
    std::vector<uint8_t> m_received;
};

class DnsClient {
public:
    static DnsClient& GetInstance();
    // The client when one exists; never makes one.
    static DnsClient* FindInstance();
    // Frees the client and its pending requests without calling them (tests).
    static void ResetForTests();

    // The query is copied. The resolver is the configured one.
    void AddRequest(const DnsMessage& query, const DnsCallback& callback);
    // Polls every request once, in list order; a finished one is delivered,
    // deleted and replaced by the last request, which is polled in turn.
    void Update();
    size_t GetPendingCount() const { return m_requests.size(); }
    // Drops the pending requests that would call this delegate, without
    // calling it: its object is going.
    void RemoveRequests(const DnsCallback& callback);

    // The resolver for requests added from now on. Defaults come from the
    // deployment settings DNS_RESOLVER_ADDRESS and DNS_RESOLVER_PORT.
    void SetResolver(const std::string& ipv4Address, uint16_t port);
    const std::string& GetResolverAddress() const { return m_address; }
    uint16_t GetResolverPort() const { return m_port; }

private:
    DnsClient();

    std::vector<std::unique_ptr<DnsRequest>> m_requests;
    std::string m_address;
    uint16_t m_port = 53;
};

}  // namespace Gantry
