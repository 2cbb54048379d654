/*
 * Turns a service's message queue into one block of bytes and back. Encoding gives every entry the
 * same number of texts, and decoding needs that same number, because the bytes do not record it. A
 * file read goes through the size cap first, then the decoder, and what survives is appended to
 * the caller's list.
 */
#include "engine/platform/os/MessageQueueFile.h"

#include "engine/core/io/BinaryStream.h"
#include "engine/platform/os/SaveFiles.h"

namespace Gantry {

namespace {
// `at` must not lie past the end, or the unsigned subtraction would wrap. It moves on only on
// success; the bytes 00 00 01 02 give 258.
bool ReadU32(const std::string& bytes, size_t& at, uint32_t& value) {
    if (bytes.size() - at < 4) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    value = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    at += 4;
    return true;
}
}  // namespace

// One text per entry, 100 entries and 65536 bytes a text give 100 * 65540 + 4 = 6554004 bytes.
MessageQueueLimits LimitsForEntries(size_t textsPerEntry, size_t maxEntries, size_t maxTextBytes) {
    MessageQueueLimits limits;
    limits.textsPerEntry = textsPerEntry;
    limits.maxEntries = maxEntries;
    limits.maxTextBytes = maxTextBytes;
    // The entry count, then each text's length and bytes.
    limits.maxFileBytes = int64_t(maxEntries * textsPerEntry * (4 + maxTextBytes) + 4);
    return limits;
}

std::string EncodeMessageQueue(const std::vector<MessageQueueEntry>& entries, size_t textsPerEntry) {
    size_t total = 4;
    for (const MessageQueueEntry& e : entries)
        for (const std::string& t : e) total += 4 + t.size();
    BinaryWriter writer(static_cast<uint32_t>(1024 + total), kEndianBig);
    writer.WriteUInt32(static_cast<uint32_t>(entries.size()));
    for (const MessageQueueEntry& e : entries)
        for (size_t i = 0; i < textsPerEntry; ++i) {
            const std::string empty;
            // A short entry is filled up with empty texts and surplus texts are left out, so the
            // decoder never loses its place.
            const std::string& text = i < e.size() ? e[i] : empty;
            writer.WriteString(text.data(), static_cast<uint32_t>(text.size()));
        }
    return std::string(reinterpret_cast<const char*>(writer.GetData()), writer.GetSize());
}

std::vector<MessageQueueEntry> DecodeMessageQueue(const std::string& bytes,
                                                  const MessageQueueLimits& limits) {
    std::vector<MessageQueueEntry> entries;
    size_t at = 0;
    uint32_t count = 0;
    if (limits.textsPerEntry == 0 || !ReadU32(bytes, at, count)) return entries;
    // Every text takes at least its 4-byte length: a larger count is a lie.
    const size_t possible = (bytes.size() - at) / (4 * limits.textsPerEntry);
    // With two texts per entry and 16 bytes after the count, at most 16 / 8 = 2 entries are tried,
    // whatever the count says.
    if (count > possible) count = static_cast<uint32_t>(possible);
    for (uint32_t n = 0; n < count; ++n) {
        MessageQueueEntry entry;
        for (size_t i = 0; i < limits.textsPerEntry; ++i) {
            uint32_t length = 0;
            // The length is compared with the bytes left, not added to `at`, so a huge value
            // cannot overflow. An entry cut short here is dropped whole; those before it are
            // returned.
            if (!ReadU32(bytes, at, length) || length > limits.maxTextBytes || length > bytes.size() - at)
                return entries;
            entry.emplace_back(bytes.data() + at, length);
            at += length;
        }
        entries.push_back(std::move(entry));
        // The oldest entry goes as soon as the cap is passed: with a cap of 2, A, B, C leaves B,
        // C.
        if (entries.size() > limits.maxEntries) entries.erase(entries.begin());
    }
    return entries;
}

// False comes only from the file read and leaves `out` alone; damaged contents still answer true,
// perhaps with nothing appended. The entry cap does not count what `out` already held.
bool ReadMessageQueueFile(const char* name, const MessageQueueLimits& limits,
                          std::vector<MessageQueueEntry>& out) {
    std::string bytes;
    if (!ReadFileCapped(name, limits.maxFileBytes, bytes)) return false;
    std::vector<MessageQueueEntry> read = DecodeMessageQueue(bytes, limits);
    for (MessageQueueEntry& e : read) out.push_back(std::move(e));
    return true;
}

}  // namespace Gantry
