// A reply body comes from the network: decrypting, the length words and
// inflating must stay in bounds and under the inflate limit, as a body and as
// an already decrypted one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/Envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kLimit = size_t(1) << 20;
    std::string json;
    if (Orbwire::DecodeMessage(Orbwire::GetMessageCipher(), data, size, kLimit, json) ==
            Orbwire::BodyError::kNone &&
        json.size() > kLimit)
        __builtin_trap();
    if (Orbwire::UnpackBody(data, size, kLimit, json) == Orbwire::BodyError::kNone && json.size() > kLimit)
        __builtin_trap();
    return 0;
}
