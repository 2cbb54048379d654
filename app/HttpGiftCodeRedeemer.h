// The gift-code service over HTTP: each code goes as a GET to the configured
// service address (GIFT_CODE_SERVICE_URL) + "/gifts?code=...". The answer is
// not read; the client is polled by the rules back end's update.
#pragma once

#include <memory>
#include <string>

#include "Source/Game/Rules/RulesServices.h"

namespace Gantry {
class HttpClient;
}

namespace Tunemoor {

class HttpGiftCodeRedeemer : public IGiftCodeRedeemer {
public:
    HttpGiftCodeRedeemer();
    ~HttpGiftCodeRedeemer() override;
    HttpGiftCodeRedeemer(const HttpGiftCodeRedeemer&) = delete;
    HttpGiftCodeRedeemer& operator=(const HttpGiftCodeRedeemer&) = delete;

    // Without a configured address the code is not sent (a warning says so).
    void Redeem(const std::string& code) override;
    void Update() override;
    bool HasPendingRequests() const;

private:
    std::unique_ptr<Gantry::HttpClient> client_;
};

}  // namespace Tunemoor
