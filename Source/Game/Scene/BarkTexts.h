// The studio's bark lines: every bark key has ten string-table entries,
// "<key>_1" .. "<key>_10"; a key never gives the same variant twice running.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Tunemoor {

class BarkTexts {
public:
    static constexpr int32_t kVariants = 10;

    static BarkTexts& GetInstance();
    static void ResetForTests();

    // The translated text of the key's next variant.
    std::string Pick(const std::string& key);
    // The variant number the key last gave, 0 before its first pick.
    int32_t GetLastVariant(const std::string& key) const;
    // The game's translation of a string-table key; "*" and the key when the
    // model has no text source or the table lacks it.
    static std::string Translate(const std::string& key);

private:
    std::map<std::string, int32_t> lastVariant_;
};

// The studio's word for a bark key: PickBarkText ("barkSpa").
inline std::string PickBarkText(const std::string& key) {
    return BarkTexts::GetInstance().Pick(key);
}

}  // namespace Tunemoor
