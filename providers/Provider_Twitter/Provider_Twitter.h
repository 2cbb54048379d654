// Twitter sharing through the tweet web page: the message and the link open in
// the browser, where the player posts them. The page cannot tell the game
// whether the tweet went out, so an opened page reports "not done" (0) and a
// page that could not be opened an error (4); each post hears exactly once.
#pragma once

#include <string>

#include "engine/services/ServiceInterfaces.h"

namespace Tunemoor {

class SocialService_Twitter;

class Provider_Twitter : public Gantry::Provider {
public:
    static constexpr const char* kName = "Provider_Twitter";

    explicit Provider_Twitter(Gantry::ServiceManager& manager) : manager_(&manager) {}
    ~Provider_Twitter() override;

    static void Register();
    static const Gantry::AsciiString& GetStaticName();

    bool Init() override;
    const char* GetName() const override { return kName; }
    SocialService_Twitter* GetSocialService() const { return social_; }

private:
    Gantry::ServiceManager* manager_;
    SocialService_Twitter* social_ = nullptr;
};

class SocialService_Twitter : public Gantry::ISocialService {
public:
    // The tweet page's address for a message and a link.
    static std::string IntentUrl(const std::string& message, const std::string& link);

    const Gantry::AsciiString& GetProviderName() const override { return Provider_Twitter::GetStaticName(); }
    void Post(const Gantry::SocialPost& post, const Gantry::SocialCallback& done) override;
    // The page takes no image: the message and link go alone.
    void PostImage(const Gantry::SocialPost& post, const char* imageFile, const Gantry::SocialCallback& done) override;
    void SendRequest(const Gantry::SocialRequest&, const Gantry::SocialCallback& done) override {
        if (done) done(Gantry::kSocialError);
    }
    void SendSuggestions(const Gantry::SocialRequest&, const Gantry::SocialCallback& done) override {
        if (done) done(Gantry::kSocialError);
    }
};

}  // namespace Tunemoor
