// DNS messages (RFC 1035) as the DNS client writes and reads them. Names are
// dotted text; parsed names end with a dot ("abc.def.").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Gantry {

struct DnsQuestion {
    std::string name;
    uint16_t type = 0;
    uint16_t dnsClass = 0;
};

struct DnsRecord {
    std::string name;
    uint16_t type = 0;
    uint16_t dnsClass = 0;
    uint32_t ttl = 0;
    std::vector<uint8_t> data;
};

inline constexpr uint16_t kDnsTypeTxt = 16;
inline constexpr uint16_t kDnsClassIn = 1;
inline constexpr uint16_t kDnsFlagRecursionDesired = 0x0100;

class DnsMessage {
public:
    // No questions or records, flags 0, a random id from 0 to 65534.
    DnsMessage();

    // Appends the wire form; nothing is compressed.
    void Serialise(std::vector<uint8_t>& output) const;
    // Reads a message that begins at start; compression pointers count from
    // there. Stops before anything that would run past the end. Returns the
    // offset after the last part read.
    size_t Parse(const uint8_t* bytes, size_t length, size_t start = 0);

    DnsQuestion& AddQuestion();
    DnsRecord& AddAnswer();
    DnsRecord& AddAuthority();
    DnsRecord& AddAdditional();

    bool IsEmpty() const {
        return questions.empty() && answers.empty() && authorities.empty() && additionals.empty();
    }

    uint16_t id = 0;
    uint16_t flags = 0;
    std::vector<DnsQuestion> questions;
    std::vector<DnsRecord> answers;
    std::vector<DnsRecord> authorities;
    std::vector<DnsRecord> additionals;
};

struct DnsTxtRecord {
    // The record data's first character-string; further strings are not read.
    static std::string GetText(const DnsRecord& record);
};

// Whether two names are the same, ignoring letter case and a trailing dot.
bool DnsNamesEqual(const std::string& a, const std::string& b);

}  // namespace Gantry
