/*
 * Turns each gift code into one request on an HTTP client that the constructor creates and
 * initialises. Redeem reads the service address again on each call and only hands the request to
 * the client; Update passes the regular poll on to it.
 */
#include "app/HttpGiftCodeRedeemer.h"

#include "Source/Game/TextFormat.h"
#include "config/Deployment.h"
#include "engine/core/Warning.h"
#include "engine/platform/net/Http.h"

namespace Tunemoor {

HttpGiftCodeRedeemer::HttpGiftCodeRedeemer() : client_(Gantry::HttpClient::Create()) {
    Gantry::HttpClient::PlatformInit(client_.get());
}

HttpGiftCodeRedeemer::~HttpGiftCodeRedeemer() = default;

void HttpGiftCodeRedeemer::Redeem(const std::string& code) {
    std::string base = Tunemoor::Config::Get("GIFT_CODE_SERVICE_URL");
    if (base.empty()) {
        Gantry::WarningPrint("tunemoor: no gift-code service configured; the code is not sent\n");
        return;
    }
    while (!base.empty() && base.back() == '/') base.pop_back();
    // A GET carries no body: the code travels in the query, percent-encoded.
    std::string query = BuildQueryString({{"code", code}});
    // A separator left at the end of the built query is dropped, so "code=AB12&" goes out as
    // "code=AB12".
    if (!query.empty() && query.back() == '&') query.pop_back();
    Gantry::HttpRequest request(base + "/gifts?" + query, Gantry::kHttpGet);
    client_->Send(request);
}

void HttpGiftCodeRedeemer::Update() {
    client_->Update();
}

bool HttpGiftCodeRedeemer::HasPendingRequests() const {
    return client_->HasPendingRequests();
}

}  // namespace Tunemoor
