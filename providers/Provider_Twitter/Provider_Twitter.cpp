#include "providers/Provider_Twitter/Provider_Twitter.h"

#include "config/Deployment.h"
#include "engine/platform/PlatformHelpers.h"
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
    delete social_;
}

bool Provider_Twitter::Init() {
    social_ = new SocialService_Twitter;
    if (!social_->Configure()) return false;
    manager_->RegisterService<Gantry::ISocialService>(social_);
    social_->SetEnabled(true);
    return true;
}

std::string SocialService_Twitter::IntentUrl(const std::string& message, const std::string& link) {
    return Config::Get("TWITTER_INTENT_URL") + "?text=" + Social::PercentEncode(message) +
           "&url=" + Social::PercentEncode(link);
}

void SocialService_Twitter::Post(const Gantry::SocialPost& post, const Gantry::SocialCallback& done) {
    const std::string url = IntentUrl(post.message, post.link);
    const bool opened = Gantry::OpenExternalUrl(url.c_str()) != 0;
    if (done) done(opened ? Gantry::kSocialNotDone : Gantry::kSocialError);
}

void SocialService_Twitter::PostImage(const Gantry::SocialPost& post, const char* /*imageFile*/,
                                      const Gantry::SocialCallback& done) {
    Post(post, done);
}

}  // namespace Tunemoor
