/*
 * Converts DNS messages between wire bytes and lists of questions and records. Serialise writes
 * six 16-bit header fields and then the four sections in order, with names spelled out in full;
 * Parse reads the same layout through a bounds-checked Reader and keeps the entries that were
 * complete before the first bad one. Parsed names end in a dot while names to be written may omit
 * it, and DnsNamesEqual ignores one trailing dot, so both forms compare equal.
 */
#include "engine/platform/DnsMessage.h"

#include <cstdlib>

namespace Gantry {
namespace {

// High byte first, the network order: 0x1234 goes out as 12 34.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Each label goes out behind its length byte, and a zero byte ends the name. "ab.c" becomes 2 a b
// 1 c 0; "ab.c." gives the same bytes, because the loop stops once pos has passed the final dot.
void PutName(std::vector<uint8_t>& out, const std::string& name) {
    size_t pos = 0;
    while (pos < name.size()) {
        size_t dot = name.find('.', pos);
        if (dot == std::string::npos) dot = name.size();
        out.push_back(static_cast<uint8_t>(dot - pos));
        out.insert(out.end(), name.begin() + static_cast<std::ptrdiff_t>(pos),
                   name.begin() + static_cast<std::ptrdiff_t>(dot));
        pos = dot + 1;
    }
    out.push_back(0);
}

void PutRecord(std::vector<uint8_t>& out, const DnsRecord& r) {
    PutName(out, r.name);
    Put16(out, r.type);
    Put16(out, r.dnsClass);
    Put16(out, static_cast<uint16_t>(r.ttl >> 16));
    Put16(out, static_cast<uint16_t>(r.ttl));
    Put16(out, static_cast<uint16_t>(r.data.size()));
    out.insert(out.end(), r.data.begin(), r.data.end());
}

// Reads big-endian fields. m_length is counted from m_bytes, not from m_start; m_start is where
// the message begins, and compression offsets are measured from there.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t length, size_t start)
        : m_bytes(bytes), m_length(length), m_start(start) {}

    bool Get16(size_t& pos, uint16_t& v) const {
        if (pos + 2 > m_length) return false;
        v = static_cast<uint16_t>((m_bytes[pos] << 8) | m_bytes[pos + 1]);
        pos += 2;
        return true;
    }

    bool Get32(size_t& pos, uint32_t& v) const {
        uint16_t hi = 0, lo = 0;
        if (!Get16(pos, hi) || !Get16(pos, lo)) return false;
        v = (uint32_t{hi} << 16) | lo;
        return true;
    }

    // Labels in place, or through compression pointers anywhere in the
    // name. Each pointer must go backwards, so a loop cannot form.
    bool GetName(size_t& pos, std::string& name) const {
        name.clear();
        size_t at = pos;
        size_t limit = at;  // a pointer must aim before this
        bool jumped = false;
        for (;;) {
            if (at >= m_length) return false;
            uint8_t len = m_bytes[at];
            if (len >= 0xC0) {
                if (at + 2 > m_length) return false;
                // The low 14 bits of the two bytes are the offset. With m_start 0 and a name at
                // 40, C0 0C gives 12, which is below the limit of 40, so reading goes on at 12 and
                // a further pointer must aim below 12.
                size_t target = m_start + (size_t{len & 0x3Fu} << 8 | m_bytes[at + 1]);
                if (target >= limit) return false;
                // The caller resumes behind the first pointer; later jumps do not move pos again.
                if (!jumped) pos = at + 2;
                jumped = true;
                limit = target;
                at = target;
                continue;
            }
            if (len >= 0x40) return false;  // reserved label types
            if (len == 0) {
                if (!jumped) pos = at + 1;
                if (name.empty()) name.push_back('.');
                return name.size() <= 255;
            }
            if (at + 1 + len > m_length) return false;
            name.append(reinterpret_cast<const char*>(m_bytes + at + 1), len);
            name.push_back('.');
            at += 1 + size_t{len};
        }
    }

    bool GetRecord(size_t& pos, DnsRecord& r) const {
        // The helpers can move their position before they fail, so a copy is used and pos changes
        // only when the whole record fits. r may be partly filled on failure.
        size_t p = pos;
        uint16_t dataLength;
        if (!GetName(p, r.name) || !Get16(p, r.type) || !Get16(p, r.dnsClass) || !Get32(p, r.ttl) ||
            !Get16(p, dataLength) || p + dataLength > m_length)
            return false;
        r.data.assign(m_bytes + p, m_bytes + p + dataLength);
        pos = p + dataLength;
        return true;
    }

private:
    const uint8_t* m_bytes;
    size_t m_length;
    size_t m_start;
};

}  // namespace

DnsMessage::DnsMessage() : id(static_cast<uint16_t>(std::rand() % 65535)) {}

void DnsMessage::Serialise(std::vector<uint8_t>& out) const {
    Put16(out, id);
    Put16(out, flags);
    Put16(out, static_cast<uint16_t>(questions.size()));
    Put16(out, static_cast<uint16_t>(answers.size()));
    Put16(out, static_cast<uint16_t>(authorities.size()));
    Put16(out, static_cast<uint16_t>(additionals.size()));
    for (const DnsQuestion& q : questions) {
        PutName(out, q.name);
        Put16(out, q.type);
        Put16(out, q.dnsClass);
    }
    for (const DnsRecord& r : answers) PutRecord(out, r);
    for (const DnsRecord& r : authorities) PutRecord(out, r);
    for (const DnsRecord& r : additionals) PutRecord(out, r);
}

// Returns the position after the last complete entry, or start when the 12-byte header does not
// fit, in which case the message is unchanged. Entries are appended to those already held.
size_t DnsMessage::Parse(const uint8_t* bytes, size_t length, size_t start) {
    Reader reader(bytes, length, start);
    size_t pos = start;
    uint16_t counts[4] = {};
    uint16_t newId = 0, newFlags = 0;
    if (bytes == nullptr || !reader.Get16(pos, newId) || !reader.Get16(pos, newFlags)) return start;
    for (uint16_t& c : counts)
        if (!reader.Get16(pos, c)) return start;
    id = newId;
    flags = newFlags;
    for (uint16_t i = 0; i < counts[0]; ++i) {
        DnsQuestion q;
        size_t p = pos;
        if (!reader.GetName(p, q.name) || !reader.Get16(p, q.type) || !reader.Get16(p, q.dnsClass))
            return pos;
        questions.push_back(std::move(q));
        pos = p;
    }
    std::vector<DnsRecord>* sections[3] = {&answers, &authorities, &additionals};
    for (int s = 0; s < 3; ++s) {
        for (uint16_t i = 0; i < counts[s + 1]; ++i) {
            DnsRecord r;
            if (!reader.GetRecord(pos, r)) return pos;
            sections[s]->push_back(std::move(r));
        }
    }
    return pos;
}

DnsQuestion& DnsMessage::AddQuestion() {
    return questions.emplace_back();
}
// The reference holds only until the next record is added to the same section, since the vector
// may move its elements.
DnsRecord& DnsMessage::AddAnswer() {
    return answers.emplace_back();
}
DnsRecord& DnsMessage::AddAuthority() {
    return authorities.emplace_back();
}
DnsRecord& DnsMessage::AddAdditional() {
    return additionals.emplace_back();
}

// The first data byte is the text's length. It is cut to the bytes present, so 5 a b yields "ab";
// further strings in the record are not read.
std::string DnsTxtRecord::GetText(const DnsRecord& record) {
    if (record.data.empty()) return {};
    size_t n = record.data[0];
    if (n > record.data.size() - 1) n = record.data.size() - 1;
    return std::string(reinterpret_cast<const char*>(record.data.data() + 1), n);
}

bool DnsNamesEqual(const std::string& a, const std::string& b) {
    auto trimmed = [](const std::string& s) {
        return !s.empty() && s.back() == '.' ? s.size() - 1 : s.size();
    };
    size_t n = trimmed(a);
    if (n != trimmed(b)) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        // Folds ASCII letters only, so the result does not depend on the locale.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace Gantry
