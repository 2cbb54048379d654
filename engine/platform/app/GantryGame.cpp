/*
 * Holds the defaults of the game object: version, device name, language and state as they are set
 * from outside. GetInstance goes through the installed accessor and answers null before one is
 * set. The constructor runs SetVersion, which parses the text into numbers and also resets the
 * device fields, so SetDeviceName has to come after SetVersion for its values to last.
 */
#include "engine/platform/app/GantryGame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/os/DeviceInfo.h"

namespace Gantry {

namespace {
GantryGame::Accessor g_accessor = nullptr;

// The decimal number at the start of text, read whole; 0 when there is none.
// One past the int range stays at its largest value.
int32_t LeadingNumber(const char* text) {
    // Clamping at each digit keeps the value small enough that the next multiplication by ten
    // cannot overflow 64 bits.
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min<int64_t>(value * 10 + (*text - '0'), INT32_MAX);
    return static_cast<int32_t>(value);
}

// strnlen stops at the limit, so a longer text is cut there; null becomes an empty string.
std::string Cut(const char* text, size_t length) {
    return text != nullptr ? std::string(text, strnlen(text, length)) : std::string();
}
}  // namespace

void GantryGame::SetAccessor(Accessor accessor) {
    g_accessor = accessor;
}

GantryGame* GantryGame::GetInstance() {
    return g_accessor != nullptr ? g_accessor() : nullptr;
}

GantryGame::GantryGame() {
    // Virtual calls during construction reach this class: always "1.0.0".
    SetVersion(GantryGame::GetVersionString());
}

GantryGame::~GantryGame() {
    DeviceInfo::Destroy();
}

bool GantryGame::IsSlowDevice(const char* deviceName, const char*) const {
    if (deviceName == nullptr) return false;
    return std::strcmp(deviceName, "iPhone 1G") == 0 || std::strcmp(deviceName, "iPhone 3G") == 0 ||
           std::strcmp(deviceName, "iPod Touch 1G") == 0;
}

void GantryGame::SetVersion(const char* text) {
    versionText_ = Cut(text, kVersionLength);
    const char* p = versionText_.c_str();
    minor_ = 0;
    patch_ = 0;
    versionSet_ = true;
    major_ = LeadingNumber(p);
    const char* dot = std::strchr(p, '.');
    if (dot != nullptr) {
        const char* minorText = dot + 1;
        minor_ = LeadingNumber(minorText);
        const char* next = std::strchr(minorText, '.');
        const size_t minorLength =
            next != nullptr ? static_cast<size_t>(next - minorText) : std::strlen(minorText);
        if (minorLength == 1) minor_ *= 10;
        if (next != nullptr) {
            const char* patchText = next + 1;
            patch_ = LeadingNumber(patchText);
            // The length is that of all the remaining text: "3" gives 30, but "3b" stays 3.
            if (std::strlen(patchText) == 1) patch_ *= 10;
        }
    }
    // "1.2.3" becomes "0001.20.30" here, and the number below is 1 * 10000 + 20 * 100 + 30 =
    // 12030.
    char formatted[64];
    std::snprintf(formatted, sizeof(formatted), "%04i.%02i.%02i", major_, minor_, patch_);
    formattedVersion_ = formatted;
    // In 32 bits as the platform's int arithmetic gives it (wrapping, never undefined).
    versionNumber_ =
        static_cast<int32_t>(static_cast<uint32_t>(major_) * 10000u + static_cast<uint32_t>(minor_) * 100u +
                             static_cast<uint32_t>(patch_));
    fastHardware_ = false;
    deviceName_ = "IPHONE";
}

void GantryGame::SetDeviceName(const char* name, bool fastHardware) {
    deviceName_ = Cut(name, kDeviceNameLength);
    fastHardware_ = fastHardware;
}

void GantryGame::SetLanguage(const char* language) {
    language_ = Cut(language, kLanguageLength);
}

// kGameStateFirst latches: once set, no later request changes it. Before that, any other value,
// kGameStateNone included, gives kGameStateOther.
void GantryGame::SetState(int32_t request) {
    if (request == kGameStateFirst) {
        state_ = kGameStateFirst;
    } else if (state_ != kGameStateFirst) {
        state_ = kGameStateOther;
    }
}

}  // namespace Gantry
