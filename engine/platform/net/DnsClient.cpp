/*
 * Sends DNS queries over TCP without blocking the caller. Creating a request starts its
 * connection; each client update then polls it through sending the query, reading the two-byte
 * length and reading the reply. Failures and timeouts all go through End with m_response
 * untouched, so the callback gets an empty message. The client takes a finished request off its
 * list before calling back. Nothing here locks, so the client belongs to one thread.
 */
#include "engine/platform/net/DnsClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "config/Deployment.h"
#include "engine/core/Clock.h"

namespace Gantry {
namespace {

constexpr int64_t kStepTimeoutSeconds = 4;
constexpr int kMaxPollErrors = 10;

std::unique_ptr<DnsClient>& DnsClientInstance() {
    static std::unique_ptr<DnsClient> instance;
    return instance;
}

}  // namespace

DnsRequest::DnsRequest(const DnsMessage& query, const DnsCallback& callback, const std::string& address,
                       uint16_t port)
    : m_query(query), m_callback(callback) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // With no socket or an unreadable address the callback runs right here, before AddRequest
    // returns. The request still enters the list, and m_delivered keeps the next update from
    // calling back again.
    if (m_socket < 0 || ::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) {
        End();
        Deliver();
        return;
    }
    RestartDeadline();
    // EINPROGRESS is the normal answer of a non-blocking connect. Any other failure only ends the
    // request, and the next update delivers it.
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0 && errno != EINPROGRESS) End();
}

DnsRequest::~DnsRequest() {
    if (m_socket >= 0) ::close(m_socket);
}

void DnsRequest::RestartDeadline() {
    // Each step gets its own four seconds: connecting and sending, the length, the reply. Set at
    // second 100 the deadline is 104, and 104 itself is still in time.
    m_deadline = GetClock().WallSeconds() + kStepTimeoutSeconds;
}

bool DnsRequest::Expired() const {
    return GetClock().WallSeconds() > m_deadline;
}

void DnsRequest::End() {
    m_state = kDone;
}

void DnsRequest::Deliver() {
    if (m_delivered) return;
    m_delivered = true;
    m_callback.Invoke(&m_response);
}

// A zero-timeout poll; failures count towards giving up.
bool DnsRequest::WaitReady(short events) {
    pollfd p{m_socket, events, 0};
    int n = ::poll(&p, 1, 0);
    if (n < 0) {
        // The count is never reset, so the tenth failed poll of a request ends it even if others
        // succeeded in between.
        if (++m_errorCount >= kMaxPollErrors) End();
        return false;
    }
    // Errors and hang-ups count as ready, so that the caller's next socket call finds out what
    // happened.
    return n > 0 && (p.revents & (events | POLLERR | POLLHUP)) != 0;
}

// True means only that nothing failed; fewer bytes may have come, so callers check the size. It
// never reads past wanted, which keeps the length and the reply apart.
bool DnsRequest::ReadUpTo(size_t wanted) {
    while (m_received.size() < wanted) {
        uint8_t chunk[4096];
        size_t want = wanted - m_received.size();
        if (want > sizeof(chunk)) want = sizeof(chunk);
        ssize_t n = ::recv(m_socket, chunk, want, 0);
        if (n > 0) {
            m_received.insert(m_received.end(), chunk, chunk + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
        return false;  // closed by the peer, or failed
    }
    return true;
}

void DnsRequest::Poll() {
    if (m_state == kDone) return;
    int type = 0;
    socklen_t typeLength = sizeof(type);
    // Asks for a plain property first, to learn whether the descriptor is still a usable socket.
    if (::getsockopt(m_socket, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0) {
        End();
        return;
    }
    switch (m_state) {
        case kConnecting: {
            if (!WaitReady(POLLOUT)) break;
            int error = 0;
            socklen_t errorLength = sizeof(error);
            // A socket also turns writable when its connect fails; SO_ERROR tells the two apart.
            if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error != 0) {
                End();
                return;
            }
            // Built once and kept, as sending may take several polls.
            if (m_outgoing.empty()) {
                std::vector<uint8_t> message;
                m_query.Serialise(message);
                if (message.size() > 0xFFFF) {
                    End();
                    return;
                }
                // The length goes high byte first: 300 bytes give 1 and 44. Two bytes hold no more
                // than 65535, hence the check above.
                m_outgoing = {static_cast<uint8_t>(message.size() >> 8),
                              static_cast<uint8_t>(message.size())};
                m_outgoing.insert(m_outgoing.end(), message.begin(), message.end());
            }
            ssize_t n = ::send(m_socket, m_outgoing.data() + m_sentBytes, m_outgoing.size() - m_sentBytes,
                               MSG_NOSIGNAL);
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) End();
                break;
            }
            m_sentBytes += static_cast<size_t>(n);
            // After a partial send the state stays kConnecting, and the next poll goes on from
            // m_sentBytes.
            if (m_sentBytes == m_outgoing.size()) {
                RestartDeadline();
                m_state = kSent;
            }
            return;
        }
        case kSent:
            if (!WaitReady(POLLIN)) break;
            if (!ReadUpTo(2)) {
                End();
                return;
            }
            // One byte may arrive alone; it stays in m_received for the next poll.
            if (m_received.size() < 2) break;
            m_expectedLength = (size_t{m_received[0]} << 8) | m_received[1];
            m_received.clear();
            RestartDeadline();
            m_state = kReading;
            // An empty reply has no bytes to wait for, so it is finished at once.
            if (m_expectedLength == 0) FinishReply();
            return;
        case kReading:
            if (!WaitReady(POLLIN)) break;
            if (!ReadUpTo(m_expectedLength)) {
                End();
                return;
            }
            if (m_received.size() < m_expectedLength) break;
            FinishReply();
            return;
        case kDone:
            return;
    }
    // Reached by polls that could not finish their step; those that did have returned above.
    if (m_state != kDone && Expired()) End();
}

// Takes the reply only when it answers our query: same id, same questions.
void DnsRequest::FinishReply() {
    DnsMessage reply;
    reply.Parse(m_received.data(), m_received.size());
    // Equal counts keep the index below within both lists. A reply that does not match is dropped,
    // and the callback gets the empty response.
    bool matches = reply.id == m_query.id && reply.questions.size() == m_query.questions.size();
    for (size_t i = 0; matches && i < reply.questions.size(); ++i) {
        const DnsQuestion& a = reply.questions[i];
        const DnsQuestion& b = m_query.questions[i];
        matches = a.type == b.type && a.dnsClass == b.dnsClass && DnsNamesEqual(a.name, b.name);
    }
    if (matches) {
        m_response = std::move(reply);
    }
    ::close(m_socket);
    // Stops the destructor from closing the number again, which may by then belong to another
    // descriptor.
    m_socket = -1;
    End();
}

DnsClient::DnsClient() {
    m_address = Tunemoor::Config::Get("DNS_RESOLVER_ADDRESS");
    long port = std::strtol(Tunemoor::Config::Get("DNS_RESOLVER_PORT").c_str(), nullptr, 10);
    // Text that is no number gives 0 from strtol, so it falls back to 53 just as 70000 does.
    m_port = port > 0 && port <= 0xFFFF ? static_cast<uint16_t>(port) : 53;
}

DnsClient& DnsClient::GetInstance() {
    std::unique_ptr<DnsClient>& instance = DnsClientInstance();
    if (!instance) instance.reset(new DnsClient());
    return *instance;
}

DnsClient* DnsClient::FindInstance() {
    return DnsClientInstance().get();
}

void DnsClient::ResetForTests() {
    DnsClientInstance().reset();
}

void DnsClient::SetResolver(const std::string& ipv4Address, uint16_t port) {
    m_address = ipv4Address;
    m_port = port;
}

void DnsClient::AddRequest(const DnsMessage& query, const DnsCallback& callback) {
    m_requests.push_back(std::make_unique<DnsRequest>(query, callback, m_address, m_port));
}

// Destroying a request closes its socket and does not call back.
void DnsClient::RemoveRequests(const DnsCallback& callback) {
    std::erase_if(m_requests,
                  [&callback](const std::unique_ptr<DnsRequest>& r) { return r->GetCallback() == callback; });
}

void DnsClient::Update() {
    size_t i = 0;
    while (i < m_requests.size()) {
        m_requests[i]->Poll();
        if (m_requests[i]->GetState() != DnsRequest::kDone) {
            ++i;
            continue;
        }
        // Take it out of the list first: the delegate may add requests.
        std::unique_ptr<DnsRequest> done = std::move(m_requests[i]);
        // With A, B, C and A done, C moves to the front and is polled next, as i stays put. The
        // size is read afresh each round, so requests added by a callback are polled in this same
        // update.
        m_requests[i] = std::move(m_requests.back());
        m_requests.pop_back();
        done->Deliver();
    }
}

}  // namespace Gantry
