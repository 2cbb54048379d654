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
    // The tweet page cannot take a picture: the picture is saved in the save
    // folder under kSharedImageName (with its own extension) for the player
    // to attach there. A picture found nowhere answers 0 at once; the page
    // opens either way.
    void PostImage(const Gantry::SocialPost& post, const char* imageFile,
                   const Gantry::SocialCallback& done) override;
    bool CanPostImage() override { return true; }

    static constexpr const char* kSharedImageName = "tweet_image";
    // A picture larger than this is not read.
    static constexpr int64_t kMaxImageBytes = 8 * 1024 * 1024;
    // The saved picture's file name for a source image's name.
    static std::string SharedImageFile(const std::string& imageFile);
    void ExtraOperation1(const Gantry::SocialTexts&, const Gantry::SocialCallback& done) override {
        if (done) done(Gantry::kSocialError);
    }
    void ExtraOperation2(const Gantry::SocialTexts&, const Gantry::SocialCallback& done) override {
        if (done) done(Gantry::kSocialError);
    }
    void ExtraOperation3(const Gantry::SocialTexts&, const Gantry::SocialCallback& done) override {
        if (done) done(Gantry::kSocialError);
    }
    void SendRequest(const Gantry::SocialRequest&, const Gantry::SocialCallback& done) override {
        if (done) done(Gantry::kSocialError);
    }
    void SendSuggestions(const Gantry::SocialRequest&, const Gantry::SocialCallback& done) override {
        if (done) done(Gantry::kSocialError);
    }
};

}  // namespace Tunemoor
