// The file form of a service's outgoing message queue: a big-endian 32-bit
// count, then per entry one or more texts, each a big-endian 32-bit length
// and that many bytes. Reading trusts nothing in the file: counts and
// lengths are bounded by the bytes present and by the caller's caps, and a
// damaged tail is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Gantry {

struct MessageQueueLimits {
    size_t textsPerEntry = 1;
    size_t maxEntries = 100;         // the newest are kept
    size_t maxTextBytes = 65536;     // a longer text ends the read
    int64_t maxFileBytes = 1 << 20;  // a larger file is not read at all
};

// The limits of a file that holds at most `maxEntries` entries of
// `textsPerEntry` texts of at most `maxTextBytes` each: a larger file is not
// one this queue wrote.
MessageQueueLimits LimitsForEntries(size_t textsPerEntry, size_t maxEntries, size_t maxTextBytes);

using MessageQueueEntry = std::vector<std::string>;

std::string EncodeMessageQueue(const std::vector<MessageQueueEntry>& entries, size_t textsPerEntry);
// Appends the entries read; false when the file is missing or unreadable.
bool ReadMessageQueueFile(const char* name, const MessageQueueLimits& limits,
                          std::vector<MessageQueueEntry>& out);
std::vector<MessageQueueEntry> DecodeMessageQueue(const std::string& bytes, const MessageQueueLimits& limits);

}  // namespace Gantry
