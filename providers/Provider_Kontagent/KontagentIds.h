// How Kontagent knows a player: a number from the device id (CRC-64/XZ, top
// bit cleared) or from the online id (SHA-256, first eight bytes read
// little-endian, shifted right by one), written in unsigned decimal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Tunemoor {

uint64_t Crc64Xz(std::string_view bytes);
std::string KontagentUserIdFromDeviceId(std::string_view deviceId);
std::string KontagentUserIdFromOnlineId(std::string_view onlineId);

}  // namespace Tunemoor
