// The game object's sharing texts and its posts to the social services of
// the Facebook and Twitter providers.
#include <cctype>
#include <string>

#include "Source/Game/Model/BandModel.h"
#include "app/TunemoorGame.h"
#include "config/Deployment.h"
#include "engine/core/text/Format.h"
#include "engine/services/ServiceInterfaces.h"
#include "engine/services/ServiceManager.h"

namespace Tunemoor {

namespace {
// The C library's per-byte upper-casing.
std::string Upper(std::string text) {
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char. In
    // the C locale only a to z change, so the bytes of a UTF-8 "é" pass through whole.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

std::string TunemoorGame::GetShareUrl() {
    return Translate("POST_MESSAGE_URL");
}

std::string TunemoorGame::GetTwitterText(const char* songName) {
    std::string text;
    // The translated text is itself the format, so its placeholders must take the song first and
    // the band second. A missing translation yields the marked key, which has room for neither.
    Gantry::FormatString(text, Translate("POST_MESSAGE_TWITTER").c_str(),
                         Upper(songName != nullptr ? songName : ""), Upper(GetPlayerBandName()));
    return text;
}

std::string TunemoorGame::GetFacebookText() {
    std::string text;
    Gantry::FormatString(text, Translate("POST_MESSAGE_FACEBOOK").c_str(), Upper(GetPlayerBandName()));
    return text;
}

namespace {
constexpr const char* kFacebookProvider = "Provider_Facebook";
constexpr const char* kTwitterProvider = "Provider_Twitter";
// The services read these fields of a post as unused.
constexpr const char* kNotUsed = "<Not Used>";

// A given name wins over the song's own, even when it is empty; with neither, the result is empty.
std::string ShareName(const SongRecord* song, const char* name) {
    if (name != nullptr) return name;
    return song != nullptr ? song->name : std::string();
}

// Both providers offer the same interface, so the service is asked for by provider name.
Gantry::ISocialService* SocialService(const char* provider) {
    return Gantry::ServiceManager::GetInstance().GetService<Gantry::ISocialService>(provider);
}
}  // namespace

void TunemoorGame::PostToFacebook(const SongRecord* song, const char* name) {
    Gantry::ISocialService* social = SocialService(kFacebookProvider);
    // Without the service nothing is posted and OnShareCompleted is not called.
    if (social == nullptr) return;
    Gantry::SocialPost post;
    post.message = kNotUsed;
    post.link = GetShareUrl();
    post.picture = Tunemoor::Config::Get("SHARE_ICON_URL");
    // The song goes into the name field and the band into the caption, each upper-cased.
    post.name = Upper(ShareName(song, name));
    post.caption = GetFacebookText();
    post.description = Translate("POST_MESSAGE_BYLINE");
    social->Post(post, Gantry::SocialCallback(this, &TunemoorGame::OnShareCompleted));
}

void TunemoorGame::PostToTwitter(const SongRecord* song, const char* name) {
    Gantry::ISocialService* social = SocialService(kTwitterProvider);
    if (social == nullptr) return;
    Gantry::SocialPost post;
    // The message carries both song and band; GetTwitterText does the upper-casing. The temporary
    // behind c_str() lives until the call returns.
    post.message = GetTwitterText(ShareName(song, name).c_str());
    post.link = GetShareUrl();
    post.picture = kNotUsed;
    post.name = kNotUsed;
    post.caption = kNotUsed;
    post.description = kNotUsed;
    social->Post(post, Gantry::SocialCallback(this, &TunemoorGame::OnShareCompleted));
}

}  // namespace Tunemoor
