// Facebook in the service manager: feed posts and app requests through the
// social library's dialogs (SocialService_Facebook), and app-request links
// turned into deep links through graph requests (DeepLinkService_Facebook).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_Facebook/SocialSdk.h"

namespace Tunemoor {

class SocialService_Facebook;
class DeepLinkService_Facebook;

class Provider_Facebook : public Gantry::Provider {
public:
    static constexpr const char* kName = "Provider_Facebook";

    explicit Provider_Facebook(Gantry::ServiceManager& manager) : manager_(&manager) {}
    ~Provider_Facebook() override;

    static void Register();
    static const Gantry::AsciiString& GetStaticName();

    bool Init() override;
    const char* GetName() const override { return kName; }
    // Delivers the social library's finished graph requests.
    void Update() override;

    SocialService_Facebook* GetSocialService() const { return social_; }
    DeepLinkService_Facebook* GetDeepLinkService() const { return deepLinks_; }

private:
    Gantry::ServiceManager* manager_;
    SocialService_Facebook* social_ = nullptr;
    DeepLinkService_Facebook* deepLinks_ = nullptr;
};

// Result codes of the dialogs, from how each ended.
int32_t FeedDialogResult(const Social::DialogResult& result);
int32_t RequestsDialogResult(const Social::DialogResult& result);
// {"key":"value",...} in key order, keys and values JSON-escaped; empty when
// the text would reach the network's limit.
std::string RequestDataText(const std::map<std::string, std::string>* data);
inline constexpr size_t kMaxRequestDataLength = 253;

class SocialService_Facebook : public Gantry::ISocialService {
public:
    static constexpr const char* kServiceId = "facebook";

    const Gantry::AsciiString& GetProviderName() const override { return Provider_Facebook::GetStaticName(); }
    void Post(const Gantry::SocialPost& post, const Gantry::SocialCallback& done) override;
    void SendRequest(const Gantry::SocialRequest& request, const Gantry::SocialCallback& done) override;
    void SendSuggestions(const Gantry::SocialRequest& request, const Gantry::SocialCallback& done) override;

private:
    void PresentRequests(const char* recipientsKey, const Gantry::SocialRequest& request,
                         const Gantry::SocialCallback& done);
};

class DeepLinkService_Facebook : public Gantry::IDeepLinkService {
public:
    DeepLinkService_Facebook();
    ~DeepLinkService_Facebook() override;

    const Gantry::AsciiString& GetProviderName() const override { return Provider_Facebook::GetStaticName(); }
    void SetLinkHandler(const Gantry::DeepLinkHandler& handler) override { handler_ = handler; }
    // Every URL the game is opened with.
    void OnOpenUrl(const char* url);

    static const std::vector<std::string>& AllowedKeys();

private:
    // The link's last request, read; ids: every request the link names.
    void OnAppRequestLoaded(const std::vector<std::string>& ids, const Social::GraphResult& result);

    Gantry::DeepLinkHandler handler_;
    std::shared_ptr<DeepLinkService_Facebook*> token_;
};

}  // namespace Tunemoor
