/*
 * Answers what the device is, from the machine's model text, the locale variables, /etc/os-release
 * and the installed display queries. The free functions build a UIDeviceHardware for the moment
 * and keep some yes or no answers in globals, where -1 means not asked yet. DeviceInfo::Create
 * gathers answers into one table by integer key, which Get then reads without asking the system
 * again. The display queries should be in place before Create, because the device class is worked
 * out there once. Neither the globals nor the table take a lock.
 */
#include "engine/platform/os/DeviceInfo.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/platform/os/DisplayQueries.h"
#include "engine/platform/os/PlatformHelpers.h"

namespace Gantry {
namespace {

struct ModelName {
    const char* model;
    const char* name;
};

// Tested in this order.
constexpr ModelName kModelNames[] = {
    {"iPhone1,1", "iPhone 1G"},   {"iPhone1,2", "iPhone 3G"},   {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},    {"iPhone3,2", "iPhone 4"},    {"iPhone3,3", "iPhone 4"},
    {"iPhone4,1", "iPhone 4S"},   {"iPhone5,1", "iPhone 5"},    {"iPhone5,2", "iPhone 5"},
    {"iPod1,1", "iPod Touch 1G"}, {"iPod2,1", "iPod Touch 2G"}, {"iPod3,1", "iPod Touch 3G"},
    {"iPod4,1", "iPod Touch 4G"}, {"iPod5,1", "iPod Touch 5G"}, {"iPad1,1", "iPad"},
    {"iPad2,1", "iPad 2"},        {"iPad2,2", "iPad 2"},        {"iPad2,3", "iPad 2"},
    {"iPad2,4", "iPad 2"},        {"iPad3,4", "iPad 3"},        {"iPad3,1", "iPad 3"},
    {"iPad3,2", "iPad 3"},        {"iPad3,3", "iPad 3"},        {"iPad3,5", "iPad 3"},
    {"iPad3,6", "iPad 3"},        {"iPad2,5", "iPad Mini"},     {"iPad2,6", "iPad Mini"},
    {"iPad2,7", "iPad Mini"},     {"i386", "iPhone Simulator"}, {"x86_64", "iPhone Simulator"},
};

bool IsOneOf(const AsciiString& model, std::initializer_list<const char*> models) {
    for (const char* m : models)
        if (std::strcmp(model.CStr(), m) == 0) return true;
    return false;
}

// The first variable that is set and not empty wins, in the order POSIX gives for the message
// language, so LC_ALL overrides LANG.
std::string CurrentLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') return v;
    }
    return {};
}

// The cached answers; -1 while not known.
int g_canUseDisplayLink = -1;
int g_fastHardware = -1;
int g_retinaScreen = -1;
int g_tabletDevice = -1;
// The shell's view of the display; null while it has none.
const DisplayQueries* g_display = nullptr;

}  // namespace

std::map<int32_t, AsciiString>* DeviceInfo::s_table = nullptr;

UIDeviceHardware::UIDeviceHardware(const char* model) {
    if (model != nullptr) {
        m_model = model;
        return;
    }
    utsname info{};
    if (::uname(&info) == 0) m_model = info.machine;
}

AsciiString UIDeviceHardware::MarketingName(const char* model) {
    if (model == nullptr) return AsciiString();
    for (const ModelName& m : kModelNames)
        if (std::strcmp(model, m.model) == 0) return AsciiString(m.name);
    return AsciiString(model);
}

AsciiString UIDeviceHardware::PlatformStringUTF8() const {
    return MarketingName(m_model.CStr());
}

AsciiString UIDeviceHardware::DeviceLanguage() const {
    // LANGUAGE lists preferences in order, like the system's language list.
    if (const char* list = std::getenv("LANGUAGE"); list != nullptr && *list != '\0') {
        // "pt_BR:en" gives "pt_BR" and so "pt"; a list that starts with a colon has an empty first
        // entry and falls back to the locale.
        std::string first(list, std::strcspn(list, ":"));
        if (!first.empty()) return LanguageFromLocale(first.c_str());
    }
    return LanguageFromLocale(CurrentLocale().c_str());
}

bool UIDeviceHardware::GetCanUseDisplayLink() const {
    return !IsOneOf(m_model, {"iPhone1,1", "iPhone1,2", "iPod1,1"});
}

// Names only the models that are not fast, so an unknown or empty model counts as fast.
bool UIDeviceHardware::GetFastHardWare() const {
    return !IsOneOf(m_model, {"iPhone1,1", "iPhone1,2", "iPod1,1", "iPod2,1"});
}

bool UIDeviceHardware::IsSimulator() const {
    return IsOneOf(m_model, {"i386", "x86_64"});
}

AsciiString LanguageFromLocale(const char* locale) {
    std::string text = locale != nullptr ? locale : "";
    // Drops the encoding and the modifier: "de_DE.UTF-8@euro" becomes "de_DE".
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX") return AsciiString("en");
    std::string language = text.substr(0, text.find_first_of("_-"));
    // For "zh_TW" the language is 2 characters long, so the region starts at index 3, past the
    // separator; a bare "zh" has no region and ends up as "zh-Hans".
    std::string region = text.size() > language.size() ? text.substr(language.size() + 1) : "";
    if (language == "zh")
        return AsciiString(region == "TW" || region == "HK" || region == "MO" ? "zh-Hant" : "zh-Hans");
    if (language == "pt" && region == "PT") return AsciiString("pt-PT");
    return AsciiString(language);
}

AsciiString CountryFromLocale(const char* locale) {
    std::string text = locale != nullptr ? locale : "";
    text = text.substr(0, text.find_first_of(".@"));
    size_t sep = text.find_first_of("_-");
    // Names such as "C" or "en" carry no country and give an empty text.
    if (sep == std::string::npos) return AsciiString();
    return AsciiString(text.substr(sep + 1));
}

AsciiString GetDeviceLanguage() {
    return UIDeviceHardware().DeviceLanguage();
}

AsciiString GetDeviceModelName() {
    return UIDeviceHardware().PlatformStringUTF8();
}

namespace {

// The value of one "KEY=value" line of /etc/os-release, unquoted; "" when absent.
std::string OsReleaseValue(const char* key) {
    std::ifstream release("/etc/os-release");
    // The "=" is part of the prefix so that asking for VERSION does not match a VERSION_ID line.
    const std::string prefix = std::string(key) + "=";
    std::string line;
    while (std::getline(release, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::string value = line.substr(prefix.size());
        // With its quotes "22.04" is 7 characters long, and taking 5 from index 1 leaves 22.04.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

}  // namespace

AsciiString GetSystemVersion() {
    // VERSION_ID may be absent from os-release, and the kernel release stands in then.
    std::string value = OsReleaseValue("VERSION_ID");
    if (!value.empty()) return AsciiString(value);
    utsname info{};
    return ::uname(&info) == 0 ? AsciiString(info.release) : AsciiString();
}

bool CanUseDisplayLink() {
    // The model does not change while the game runs, so one look at it is enough.
    if (g_canUseDisplayLink < 0) g_canUseDisplayLink = UIDeviceHardware().GetCanUseDisplayLink() ? 1 : 0;
    return g_canUseDisplayLink == 1;
}

bool IsFastHardware() {
    if (g_fastHardware < 0) g_fastHardware = UIDeviceHardware().GetFastHardWare() ? 1 : 0;
    return g_fastHardware == 1;
}

bool IsRetinaScreen() {
    if (g_retinaScreen < 0) {
        // A display of at least 144 dpi is drawn at twice the density.
        float dpi = 0.0f;
        bool known = g_display != nullptr && g_display->dpi(&dpi);
        g_retinaScreen = known && dpi >= 144.0f ? 1 : 0;
    }
    return g_retinaScreen == 1;
}

bool IsTabletDevice() {
    if (g_tabletDevice >= 0) return g_tabletDevice == 1;
    // A desktop screen is a tablet's shape and size, not a phone's.
    int32_t width = 0;
    int32_t height = 0;
    if (g_display == nullptr || !g_display->size(&width, &height)) return false;
    // The shorter side makes the answer independent of rotation: 1080x1920 and 1920x1080 both give
    // 1080 and count as a tablet, while 1280x720 gives 720 and does not.
    int32_t shorter = width < height ? width : height;
    g_tabletDevice = shorter >= 768 ? 1 : 0;
    return g_tabletDevice == 1;
}

const DisplayQueries* SetDisplayQueries(const DisplayQueries* queries) {
    const DisplayQueries* previous = g_display;
    // Answers already cached from the earlier queries stay as they are; only
    // ResetDeviceAnswersForTesting clears them.
    g_display = queries;
    return previous;
}

void ResetDeviceAnswersForTesting() {
    g_canUseDisplayLink = g_fastHardware = g_retinaScreen = g_tabletDevice = -1;
}

// The tablet answer comes first, so the name matters only for smaller screens: "iPod Touch 4G"
// gives "pod", "iPhone 4" gives "phone", and an empty name gives "pod". The result is a string
// literal, with nothing to free.
const char* DeviceInfo::DeviceClass(bool tablet, const AsciiString& modelName) {
    if (tablet) return "tablet";
    if (modelName.IsEmpty()) return "pod";
    std::string lower(modelName.View());
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower.find("ipod") != std::string::npos ? "pod" : "phone";
}

void DeviceInfo::Create() {
    // Frees the old table first, so pointers that Get handed out from it must not be used after
    // this.
    Destroy();
    s_table = new std::map<int32_t, AsciiString>();
    Set(kSystemVersion, GetSystemVersion());
    Set(kHardwareModel, UIDeviceHardware().Platform());
    AsciiString id;
    Set(kDeviceId, GetDeviceIdentifier(id) ? id : AsciiString());
    Set(kCountryCode, CountryFromLocale(CurrentLocale().c_str()));
    Set(kDeviceClass, AsciiString(DeviceClass(IsTabletDevice(), GetDeviceModelName())));
}

void DeviceInfo::Destroy() {
    delete s_table;
    s_table = nullptr;
}

bool DeviceInfo::Has(int32_t key) {
    return s_table != nullptr && s_table->count(key) != 0;
}

// The pointer belongs to the stored text: copy it if it has to outlive Destroy or a later Set of
// the same key.
const char* DeviceInfo::Get(int32_t key) {
    if (s_table == nullptr) return nullptr;
    auto it = s_table->find(key);
    return it == s_table->end() ? nullptr : it->second.CStr();
}

void DeviceInfo::Set(int32_t key, const AsciiString& value) {
    if (s_table == nullptr) s_table = new std::map<int32_t, AsciiString>();
    (*s_table)[key] = value;
}

}  // namespace Gantry
