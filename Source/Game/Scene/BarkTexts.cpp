/*
 * Gives each bark key a translated line whose number differs from the key's last one, and reads
 * the text through the band model's text seam.
 */
#include "Source/Game/Scene/BarkTexts.h"

#include <cstdlib>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "engine/core/text/Format.h"

namespace Tunemoor {

BarkTexts& BarkTexts::GetInstance() {
    static BarkTexts instance;
    return instance;
}

void BarkTexts::ResetForTests() {
    GetInstance().lastVariant_.clear();
}

std::string BarkTexts::Pick(const std::string& key) {
    // The first pick may give any of the ten. After variant 9 a draw of 2 gives (9 + 2) % 10 + 1 =
    // 2, so the numbers wrap past 10 and stay within 1 to 10.
    auto it = lastVariant_.find(key);
    // Moving on by 1 to 4 places never lands on the last one again.
    const int32_t variant = it == lastVariant_.end() ? SceneRand() % kVariants + 1
                                                     : (it->second + (SceneRand() & 3)) % kVariants + 1;
    lastVariant_[key] = variant;
    std::string entry;
    Gantry::FormatString(entry, "{0}_{1}", key, variant);
    return Translate(entry);
}

int32_t BarkTexts::GetLastVariant(const std::string& key) const {
    auto it = lastVariant_.find(key);
    return it != lastVariant_.end() ? it->second : 0;
}

std::string BarkTexts::Translate(const std::string& key) {
    ITextLookup* texts = BandModel::GetInstance()->GetSeams().texts;
    return texts != nullptr ? texts->Translate(key) : "*" + key;
}

}  // namespace Tunemoor
