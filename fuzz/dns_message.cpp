// DNS replies come from the network: parsing any bytes must stay in bounds,
// and whatever parsed must serialise again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/platform/net/DnsMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Gantry::DnsMessage message;
    size_t used = message.Parse(data, size);
    if (used > size) __builtin_trap();
    for (const Gantry::DnsRecord& record : message.answers) Gantry::DnsTxtRecord::GetText(record);
    std::vector<uint8_t> wire;
    message.Serialise(wire);
    return 0;
}
