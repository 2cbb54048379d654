/*
 * Turns DNS messages into wire bytes and back, and extracts or compares the text they hold.
 * Writing only appends to the output, so the order of the Put calls is the wire layout. Reading
 * moves one BinaryReader over the buffer: Parse takes the header, then the questions, then the
 * three record sections, with ReadName and ReadRecord advancing the shared position. The message
 * start travels along because compression pointers count from it.
 */
#include "engine/platform/net/DnsMessage.h"

#include <cstdint>
#include <cstdlib>

#include "engine/core/io/BinaryStream.h"

namespace Gantry {
namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Writes each label as a length byte and its characters, then a closing zero: "abc.def" becomes 3
// abc 3 def 0. A trailing dot leaves pos at the end of the text, so "abc.def." gives the same
// bytes.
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
    // The 32-bit value goes out as two halves, upper first: 3600 becomes 0x0000, then 0x0E10.
    Put16(out, static_cast<uint16_t>(r.ttl >> 16));
    Put16(out, static_cast<uint16_t>(r.ttl));
    Put16(out, static_cast<uint16_t>(r.data.size()));
    out.insert(out.end(), r.data.begin(), r.data.end());
}

// Labels in place, or through compression pointers anywhere in the name.
// Each pointer must go backwards, so a loop cannot form. On success the
// reader stands after the name as stored in place.
bool ReadName(BinaryReader& in, uint32_t messageStart, std::string& name) {
    name.clear();
    uint32_t limit = in.GetPosition();  // a pointer must aim before this
    uint32_t resume = 0;
    bool jumped = false;
    for (;;) {
        uint8_t length = in.ReadUInt8();
        if (in.IsAtEnd()) return false;
        if (length >= 0xC0) {
            uint8_t low = in.ReadUInt8();
            if (in.IsAtEnd()) return false;
            // The low six bits of the first byte and the whole second byte form a 14-bit offset
            // from the message start: C0 0C gives 12.
            uint32_t target = messageStart + (uint32_t{length & 0x3Fu} << 8 | low);
            if (target >= limit) return false;
            // Only the first jump fixes where reading resumes, just after its two bytes; later
            // pointers are met in earlier parts of the message.
            if (!jumped) resume = in.GetPosition();
            jumped = true;
            limit = target;
            in.Seek(target);
            continue;
        }
        if (length >= 0x40) return false;  // reserved label types
        if (length == 0) {
            if (jumped) in.Seek(resume);
            if (name.empty()) name.push_back('.');
            return name.size() <= 255;
        }
        const uint8_t* label = in.GetCursor();
        if (!in.Skip(length)) return false;
        name.append(reinterpret_cast<const char*>(label), length);
        name.push_back('.');
    }
}

// The data is kept as raw bytes, so compression pointers inside it stay unexpanded. On false, r
// may be partly filled; Parse then drops it.
bool ReadRecord(BinaryReader& in, uint32_t messageStart, DnsRecord& r) {
    if (!ReadName(in, messageStart, r.name)) return false;
    r.type = in.ReadUInt16();
    r.dnsClass = in.ReadUInt16();
    r.ttl = in.ReadUInt32();
    uint16_t dataLength = in.ReadUInt16();
    const uint8_t* data = in.GetCursor();
    if (!in.Skip(dataLength)) return false;
    r.data.assign(data, data + dataLength);
    return true;
}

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

size_t DnsMessage::Parse(const uint8_t* bytes, size_t length, size_t start) {
    // Returning start means nothing was read. Reader positions are 32-bit, so longer buffers are
    // turned away before the casts below.
    if (bytes == nullptr || start > length || length > UINT32_MAX) return start;
    BinaryReader in(bytes, static_cast<uint32_t>(length), kEndianBig);
    in.Seek(static_cast<uint32_t>(start));
    const uint32_t messageStart = static_cast<uint32_t>(start);
    uint16_t newId = in.ReadUInt16();
    uint16_t newFlags = in.ReadUInt16();
    uint16_t counts[4] = {};
    for (uint16_t& c : counts) c = in.ReadUInt16();
    // The header stays in locals until here, so a short one leaves id and flags as they were.
    // Entries, by contrast, are appended to whatever the vectors already hold.
    if (in.IsAtEnd()) return start;
    id = newId;
    flags = newFlags;
    // Each entry is kept only whole; the answer is where the last whole one ends.
    size_t pos = in.GetPosition();
    for (uint16_t i = 0; i < counts[0]; ++i) {
        DnsQuestion q;
        if (!ReadName(in, messageStart, q.name)) return pos;
        q.type = in.ReadUInt16();
        q.dnsClass = in.ReadUInt16();
        if (in.IsAtEnd()) return pos;
        questions.push_back(std::move(q));
        pos = in.GetPosition();
    }
    std::vector<DnsRecord>* sections[3] = {&answers, &authorities, &additionals};
    for (int s = 0; s < 3; ++s) {
        for (uint16_t i = 0; i < counts[s + 1]; ++i) {
            DnsRecord r;
            if (!ReadRecord(in, messageStart, r) || in.IsAtEnd()) return pos;
            sections[s]->push_back(std::move(r));
            pos = in.GetPosition();
        }
    }
    return pos;
}

// The reference, like those from the three methods below, holds only until its vector next grows:
// fill the entry before adding another of the same kind.
DnsQuestion& DnsMessage::AddQuestion() {
    return questions.emplace_back();
}
DnsRecord& DnsMessage::AddAnswer() {
    return answers.emplace_back();
}
DnsRecord& DnsMessage::AddAuthority() {
    return authorities.emplace_back();
}
DnsRecord& DnsMessage::AddAdditional() {
    return additionals.emplace_back();
}

std::string DnsTxtRecord::GetText(const DnsRecord& record) {
    if (record.data.empty()) return {};
    size_t n = record.data[0];
    // Limits a length byte that claims more than is there: data 5 'a' 'b' gives n = 2 and "ab".
    if (n > record.data.size() - 1) n = record.data.size() - 1;
    return std::string(reinterpret_cast<const char*>(record.data.data() + 1), n);
}

bool DnsNamesEqual(const std::string& a, const std::string& b) {
    auto trimmed = [](const std::string& s) {
        return !s.empty() && s.back() == '.' ? s.size() - 1 : s.size();
    };
    // The lengths leave out one trailing dot, so "abc." and "ABC" both count 3 and the loop does
    // not reach the dot.
    size_t n = trimmed(a);
    if (n != trimmed(b)) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace Gantry
