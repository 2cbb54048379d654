// The play-through's fault counting: what a drawn screen names that the
// bundle does not hold.
#include "PlayThrough.h"

#include <regex>

namespace Tunemoor::PlayThrough {

namespace {

// The player's own files, looked for before they are first written: a first
// start misses them by design.
const std::set<std::string> kFilesNotYetWritten = {
    "settings.xml",       "KeyStore.Users.txt",        "LocalKeyStore.LocalUsers.txt", "save/Time.json",
    "save/UserList.json", "save/DownloadManager.json", "save/StaticData.json",
};
// Matched as a prefix, so whatever lies below this folder counts as the player's own.
constexpr const char* kClientUserFolder = "save/Game/tunemoor/Users/";
constexpr const char* kSaveSlotPrefix = "tunemoor";

}  // namespace

// Null means nobody is counting, and both miss hooks then return at once.
RoadFaults* g_faults = nullptr;

// The pattern must end the name and start it or follow a slash: "textures/_019_big.tex" matches,
// "old_muso_019.png" does not.
bool IsMusicianPortrait(const std::string& name) {
    // Static, so the expression is compiled once rather than on every miss.
    static const std::regex portrait(R"((^|/)(muso_[0-9]{3}\.png|_[0-9]{3}_big\.tex|_[0-9]{3}_[a-z_]+\.[0-9]{4}\.png)$)");
    return std::regex_search(name, portrait);
}

void OnFileMissed(const char* path, uint32_t) {
    if (g_faults == nullptr || path == nullptr) return;
    const std::string name = path;
    // The listed files must match exactly, whereas rfind from position 0 tests only whether the
    // name begins with the prefix.
    const bool playersOwn = kFilesNotYetWritten.count(name) == 1 || name.rfind(kClientUserFolder, 0) == 0 ||
                            name.rfind(kSaveSlotPrefix, 0) == 0;
    // Portraits are sorted out first, so a portrait name goes to portraitGaps even when it also
    // has a player's prefix.
    if (IsMusicianPortrait(name)) {
        g_faults->portraitGaps.insert(name);
        return;
    }
    (playersOwn ? g_faults->unwrittenFiles : g_faults->missedFiles).insert(name);
}

void OnFrameMissed(const char* name) {
    if (g_faults == nullptr || name == nullptr || *name == '\0') return;
    // The "looked up: " prefix tells these entries from those of CheckDrawn, which share the same
    // sets but start with a component path.
    const std::string frame = name;
    (IsMusicianPortrait(frame) ? g_faults->portraitGaps : g_faults->missingFrames).insert("looked up: " + frame);
}

// Every drawn component's sprite frame and text, against the loaded sheets
// and the string tables.
void CheckDrawn(Gantry::Component* component, RoadFaults& faults) {
    // An inactive component ends the descent, so its children go unchecked even if they are active
    // themselves.
    if (component == nullptr || !component->IsActive()) return;
    if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(component)) {
        auto* frame = texture->FindProperty<Gantry::AsciiString>("SpriteFrameName");
        // An unset or empty frame name is no fault; only a name the cache can't resolve is
        // recorded. The sets keep one entry however many frames repeat it.
        if (frame != nullptr && !frame->GetValue().IsEmpty() &&
            Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(frame->GetValue().CStr()).Get() ==
                nullptr) {
            const std::string name = frame->GetValue().CStr();
            (IsMusicianPortrait(name) ? faults.portraitGaps : faults.missingFrames)
                .insert(std::string(component->GetPath().CStr()) + ": " + name);
        }
    }
    if (auto* text = dynamic_cast<Gantry::ComponentText*>(component)) {
        const Gantry::AsciiString shown = text->GetDisplayText();
        // A lone "*" passes as ordinary text; an asterisk followed by anything, such as "*KEY", is
        // recorded as untranslated.
        if (shown.Length() > 1 && shown.CStr()[0] == '*') {
            faults.keyTexts.insert(std::string(component->GetPath().CStr()) + ": " + shown.CStr());
        }
    }
    for (Gantry::Component* child = component->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling())
        CheckDrawn(child, faults);
}

// Each item brings its own leading line break, so an empty set yields an empty string and adds
// nothing after the printed count.
std::string Join(const std::set<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += "\n    " + item;
    return out;
}

}  // namespace Tunemoor::PlayThrough
