/*
 * Opens the tweet page in the browser and saves a picture beside it when one is posted. Init
 * creates the service and lists it with the manager only if it could be configured; the destructor
 * unlists and frees it. PostImage reads and saves the picture first and then goes through Post,
 * which builds the address and reports.
 */
#include "providers/Provider_Twitter/Provider_Twitter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "config/Deployment.h"
#include "engine/core/Debug.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/platform/os/SaveFiles.h"
#include "engine/services/ServiceManager.h"
#include "providers/Provider_Facebook/SocialSdk.h"

namespace Tunemoor {

void Provider_Twitter::Register() {
    static Gantry::ProviderFactoryOf<Provider_Twitter> factory;
    Gantry::ServiceManager::GetInstance().RegisterProviderFactory(factory);
}

const Gantry::AsciiString& Provider_Twitter::GetStaticName() {
    static const Gantry::AsciiString name(kName);
    return name;
}

Provider_Twitter::~Provider_Twitter() {
    // Out of the list first: a list must never hand out a freed service.
    if (social_ != nullptr) manager_->UnregisterService<Gantry::ISocialService>(social_);
    // Init may have stopped before the service was listed, but the object exists by then and is
    // freed here; without Init this deletes null.
    delete social_;
}

bool Provider_Twitter::Init() {
    social_ = new SocialService_Twitter;
    if (!social_->Configure()) return false;
    manager_->RegisterService<Gantry::ISocialService>(social_);
    social_->SetEnabled(true);
    return true;
}

// Both texts are encoded so that their own characters cannot split the query: the message "a&b"
// becomes "text=a%26b". The configured address must not carry a query itself, since "?" is added
// here.
std::string SocialService_Twitter::IntentUrl(const std::string& message, const std::string& link) {
    return Config::Get("TWITTER_INTENT_URL") + "?text=" + Social::PercentEncode(message) +
           "&url=" + Social::PercentEncode(link);
}

void SocialService_Twitter::Post(const Gantry::SocialPost& post, const Gantry::SocialCallback& done) {
    const std::string url = IntentUrl(post.message, post.link);
    const bool opened = Gantry::OpenExternalUrl(url.c_str()) != 0;
    if (done) done(opened ? Gantry::kSocialNotDone : Gantry::kSocialError);
}

std::string SocialService_Twitter::SharedImageFile(const std::string& imageFile) {
    const size_t slash = imageFile.find_last_of('/');
    const size_t dot = imageFile.find_last_of('.');
    // A dot counts only after the last slash: "art/cover.jpg" gives "tweet_image.jpg", but in
    // "v1.2/cover" the dot belongs to the folder, so the name becomes "tweet_image.png".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return std::string(kSharedImageName) + (hasExtension ? imageFile.substr(dot) : ".png");
}

namespace {

// A host path first, then the bundle's resource of that name.
bool ReadImage(const std::string& name, std::string& bytes) {
    if (name.empty()) return false;
    std::error_code error;
    // The error_code form does not throw; a missing file sets error, and its size is then not
    // used.
    const auto size = std::filesystem::file_size(name, error);
    if (!error && size <= static_cast<uintmax_t>(SocialService_Twitter::kMaxImageBytes)) {
        std::ifstream in(name, std::ios::binary);
        if (in) {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return true;
        }
    }
    // Also reached when the host file is too large or cannot be opened; the same size limit
    // applies.
    return Gantry::ReadFileCapped(name.c_str(), SocialService_Twitter::kMaxImageBytes, bytes);
}

}  // namespace

void SocialService_Twitter::PostImage(const Gantry::SocialPost& post, const char* imageFile,
                                      const Gantry::SocialCallback& done) {
    const std::string name = imageFile != nullptr ? imageFile : "";
    std::string bytes;
    if (!ReadImage(name, bytes)) {
        Gantry::DebugPrint("Twitter: no image \"%s\"; the page opens without it\n", name.c_str());
        if (done) done(Gantry::kSocialNotDone);
    } else if (!Gantry::WriteSaveFile(SharedImageFile(name).c_str(), bytes)) {
        // A failed save is only logged, and the page still opens.
        Gantry::DebugPrint("Twitter: the image could not be saved for the page\n");
    }
    Post(post, done);
}

}  // namespace Tunemoor
