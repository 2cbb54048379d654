// What device the game runs on: model and marketing name, system version,
// language and country, tablet and high-density answers, and a stable
// identifier. On Linux the answers come from uname, /etc/os-release, the
// locale and SDL's display.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/text/AsciiString.h"

namespace Gantry {

// Hardware facts by model text; made and dropped around each use.
class UIDeviceHardware {
public:
    // A null model reads the machine's own (uname's machine field).
    explicit UIDeviceHardware(const char* model = nullptr);

    const AsciiString& Platform() const { return m_model; }
    // The marketing name of the model; unknown models pass through.
    AsciiString PlatformStringUTF8() const;
    AsciiString DeviceLanguage() const;
    bool GetCanUseDisplayLink() const;
    bool GetFastHardWare() const;
    bool IsSimulator() const;

    static AsciiString MarketingName(const char* model);

private:
    AsciiString m_model;
};

AsciiString GetDeviceLanguage();
AsciiString GetDeviceModelName();
AsciiString GetSystemVersion();
bool CanUseDisplayLink();
bool IsFastHardware();
bool IsRetinaScreen();
// Asked again until the platform can answer (SDL's video is up), then kept.
bool IsTabletDevice();
// Forgets the cached answers (tests).
void ResetDeviceAnswersForTesting();

// Locale pieces of a POSIX locale name such as "pt_BR.UTF-8": the language
// as the game expects it ("pt", "pt-PT", "zh-Hans") and the country ("BR").
AsciiString LanguageFromLocale(const char* locale);
AsciiString CountryFromLocale(const char* locale);

class DeviceInfo {
public:
    // Create fills 0, 1, 3, 16 and 19; the other keys are asked for by
    // readers, which fall back on their own defaults.
    enum Key : int32_t {
        kDeviceId = 0,
        kHardwareModel = 1,
        kSystemVersion = 3,
        kLanguage = 11,
        kModel = 14,
        kManufacturer = 15,
        kCountryCode = 16,
        kDeviceClass = 19,
    };

    // Replaces any existing table with a fresh one.
    static void Create();
    static void Destroy();
    static bool Exists() { return s_table != nullptr; }

    static bool Has(int32_t key);
    // Null when the key (or the whole table) is absent.
    static const char* Get(int32_t key);
    // Makes the table when none exists.
    static void Set(int32_t key, const AsciiString& value);

    // "tablet", "pod" or "phone".
    static const char* DeviceClass(bool tablet, const AsciiString& modelName);

private:
    static std::map<int32_t, AsciiString>* s_table;
};

}  // namespace Gantry
