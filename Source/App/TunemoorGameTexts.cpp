// The game object's sharing texts.
#include <cctype>
#include <string>

#include "Source/App/TunemoorGame.h"
#include "Source/Game/BandModel.h"
#include "engine/core/text/Format.h"

namespace {
// The C library's per-byte upper-casing.
std::string Upper(std::string text) {
    // The cast to unsigned char matters: toupper is undefined for negative values other than EOF,
    // and bytes above 127 are negative where char is signed.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

std::string TunemoorGame::GetShareUrl() {
    return Translate("POST_MESSAGE_URL");
}

std::string TunemoorGame::GetTwitterText(const char* songName) {
    std::string text;
    // The translated text is the format, filled with the song first and the band second. A null
    // song name becomes empty text.
    Gantry::FormatString(text, Translate("POST_MESSAGE_TWITTER").c_str(), Upper(songName != nullptr ? songName : ""),
                         Upper(GetPlayerBandName()));
    return text;
}

std::string TunemoorGame::GetFacebookText() {
    std::string text;
    Gantry::FormatString(text, Translate("POST_MESSAGE_FACEBOOK").c_str(), Upper(GetPlayerBandName()));
    return text;
}

