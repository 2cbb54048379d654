/*
 * Derives the decimal user ids from a device id or an online id. Both end up below 2^63, so that
 * they also fit a signed 64-bit integer, but each path gets there in its own way.
 */
#include "providers/Provider_Kontagent/KontagentIds.h"

#include "engine/core/crypto/Sha256.h"

namespace Tunemoor {

uint64_t Crc64Xz(std::string_view bytes) {
    // ECMA-182, reflected.
    constexpr uint64_t kPolynomial = 0xC96C5795D7870F42ull;
    // Starting from all ones and inverting at the end makes empty input give 0, so an empty device
    // id becomes the user id "0".
    uint64_t crc = ~0ull;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ kPolynomial : crc >> 1;
    }
    return ~crc;
}

std::string KontagentUserIdFromDeviceId(std::string_view deviceId) {
    // Clearing bit 63 keeps the low 63 bits as they are, unlike the shift used for online ids.
    return std::to_string(Crc64Xz(deviceId) & ~(1ull << 63));
}

std::string KontagentUserIdFromOnlineId(std::string_view onlineId) {
    Gantry::Sha256 sha;
    sha.Begin();
    sha.Update(onlineId.data(), onlineId.size());
    uint8_t digest[32] = {};
    sha.Finish(digest);
    uint64_t value = 0;
    // Walks from byte 7 down so that digest[0] ends up lowest, on a machine of either byte order.
    // The shift below then drops the lowest bit: a value of 5 becomes "2".
    for (int i = 7; i >= 0; --i) value = (value << 8) | digest[i];
    return std::to_string(value >> 1);
}

}  // namespace Tunemoor
