/*
 * Connects the game to the social library for dialogs, app requests and the links that open the
 * game. The provider creates and registers two services, and its Update drives the shared Sdk. The
 * social service turns posts and requests into dialog parameters and maps each dialog result to a
 * result code. The deep link service picks request ids out of an opened URL, loads the last
 * request, hands its values to the handler and then asks for the named requests to be deleted.
 */
#include "providers/Provider_Facebook/Provider_Facebook.h"

#include <json/writer.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/core/io/JsonReader.h"
#include "engine/platform/events/Notifications.h"
#include "engine/platform/net/Http.h"
#include "engine/services/ServiceManager.h"

namespace Tunemoor {

namespace {
// Only the text is lowered, so the needle must be given in lower case.
bool ContainsNoCase(const std::string& text, const char* needle) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find(needle) != std::string::npos;
}

// The member of an object, or null (also when the value is no object).
const Json::Value* Member(const Json::Value& value, const char* key) {
    // isMember may only be asked of an object, hence the type test first. The pointer leads into
    // the given value and is good only as long as that value lives unchanged.
    if (!value.isObject() || !value.isMember(key)) return nullptr;
    return &value[key];
}

// A member's text: strings as they are, numbers and flags written out,
// anything else empty.
std::string TextOf(const Json::Value* value) {
    if (value == nullptr) return std::string();
    if (value->isString()) return value->asString();
    if (value->isBool()) return value->asBool() ? "true" : "false";
    // The integer tests come before isDouble, which also accepts integers; large ids thus keep
    // their plain decimal form. The unsigned test is left with numbers above the signed range.
    if (value->isInt64()) return std::to_string(value->asInt64());
    if (value->isUInt64()) return std::to_string(value->asUInt64());
    if (value->isDouble()) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.17g", value->asDouble());
        return text;
    }
    return std::string();
}

// "key=value&..." split the way app-request links are: the key is what stands
// before the first "=", the value what follows up to a second one, decoded;
// parts without "=" are left out.
struct LinkPart {
    std::string text;  // the whole part, as it stands in the link
    std::string key;
    std::string value;
};

// "a=1=2&b&c=%20" gives a with "1" and c with a space; b has no "=" and is dropped. Splitting
// comes before decoding, so an encoded "&" or "=" stays inside its value.
std::vector<LinkPart> SplitLinkParts(const std::string& text) {
    std::vector<LinkPart> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t amp = text.find('&', start);
        std::string part = text.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        size_t eq = part.find('=');
        if (eq != std::string::npos) {
            size_t second = part.find('=', eq + 1);
            std::string value =
                part.substr(eq + 1, second == std::string::npos ? std::string::npos : second - eq - 1);
            // Copied out before the part itself is moved into the entry.
            std::string key = part.substr(0, eq);
            parts.push_back({std::move(part), std::move(key), Social::PercentDecode(value)});
        }
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return parts;
}

}  // namespace

// ---- provider ----------------------------------------------------------------------

void Provider_Facebook::Register() {
    // Static, so the factory outlives this call.
    static Gantry::ProviderFactoryOf<Provider_Facebook> factory;
    Gantry::ServiceManager::GetInstance().RegisterProviderFactory(factory);
}

const Gantry::AsciiString& Provider_Facebook::GetStaticName() {
    static const Gantry::AsciiString name(kName);
    return name;
}

Provider_Facebook::~Provider_Facebook() {
    // Out of the lists first: a list must never hand out a freed service.
    if (social_ != nullptr) manager_->UnregisterService<Gantry::ISocialService>(social_);
    delete social_;
    if (deepLinks_ != nullptr) manager_->UnregisterService<Gantry::IDeepLinkService>(deepLinks_);
    delete deepLinks_;
}

bool Provider_Facebook::Init() {
    social_ = new SocialService_Facebook;
    // Both services are configured before either is registered, so a failure in one leaves neither
    // on offer.
    if (!social_->Configure()) return false;
    deepLinks_ = new DeepLinkService_Facebook;
    if (!deepLinks_->Configure()) return false;
    manager_->RegisterService<Gantry::ISocialService>(social_);
    social_->SetEnabled(true);
    manager_->RegisterService<Gantry::IDeepLinkService>(deepLinks_);
    deepLinks_->SetEnabled(true);
    return true;
}

void Provider_Facebook::Update() {
    Social::Sdk::GetInstance().Update();
}

// ---- results and request data ---------------------------------------------------------

int32_t FeedDialogResult(const Social::DialogResult& result) {
    // A completed dialog with no URL, or an empty one, counts as posted. A URL that is present
    // must mention post_id, otherwise the player closed the dialog without posting.
    if (result.error) return Gantry::kSocialError;
    if (!result.completed) return Gantry::kSocialCancelled;
    if (!result.resultUrl || result.resultUrl->empty() || ContainsNoCase(*result.resultUrl, "post_id"))
        return Gantry::kSocialDone;
    return Gantry::kSocialCancelled;
}

// Differs from the feed dialog in two ways: an error and an uncompleted dialog share one code, and
// a missing URL means cancelled, while an empty one still means done.
int32_t RequestsDialogResult(const Social::DialogResult& result) {
    if (result.error || !result.completed) return Gantry::kSocialNotDone;
    if (!result.resultUrl) return Gantry::kSocialCancelled;
    if (result.resultUrl->empty() || ContainsNoCase(*result.resultUrl, "request")) return Gantry::kSocialDone;
    return Gantry::kSocialCancelled;
}

// Builds a flat object in key order: a=1 and b=2 become {"a":"1","b":"2"}. A null map gives an
// empty string but an empty map gives "{}". Text over the length limit is dropped whole, since a
// cut-off object could not be parsed.
std::string RequestDataText(const std::map<std::string, std::string>* data) {
    if (data == nullptr) return std::string();
    std::string text = "{";
    bool first = true;
    for (const auto& [key, value] : *data) {
        if (!first) text += ",";
        first = false;
        // As given: the caller's texts are not escaped.
        text += "\"" + key + "\":\"" + value + "\"";
    }
    text += "}";
    return text.size() > kMaxRequestDataLength ? std::string() : text;
}

// ---- social service --------------------------------------------------------------------

void SocialService_Facebook::Post(const Gantry::SocialPost& post, const Gantry::SocialCallback& done) {
    std::map<std::string, std::string> parameters = {{"user_message", post.message}};
    const std::pair<const char*, const std::string*> optional[] = {{"link", &post.link},
                                                                   {"picture", &post.picture},
                                                                   {"name", &post.name},
                                                                   {"caption", &post.caption},
                                                                   {"description", &post.description}};
    // Empty fields are left out instead of being sent as blank parameters; the message is sent
    // even when empty.
    for (const auto& [key, value] : optional)
        if (!value->empty()) parameters[key] = *value;
    // Copied because the dialog's result may come after this call has returned, when the caller's
    // reference may be gone.
    Gantry::SocialCallback callback = done;
    Social::Sdk::GetInstance().PresentFeedDialog(
        parameters, [callback](const Social::DialogResult& result) { callback(FeedDialogResult(result)); });
}

void SocialService_Facebook::SendRequest(const Gantry::SocialRequest& request,
                                         const Gantry::SocialCallback& done) {
    PresentRequests("to", request, done);
}

void SocialService_Facebook::SendSuggestions(const Gantry::SocialRequest& request,
                                             const Gantry::SocialCallback& done) {
    PresentRequests("suggestions", request, done);
}

// Direct requests and suggestions differ only in the parameter name that carries the recipients.
// Ids are joined as "11,12"; null friends and those without an id for this service are passed
// over. If none remain, the parameter is still sent, with an empty value.
void SocialService_Facebook::PresentRequests(const char* recipientsKey, const Gantry::SocialRequest& request,
                                             const Gantry::SocialCallback& done) {
    std::string ids;
    for (const Gantry::SocialFriend* buddy : request.friends) {
        const char* id = buddy != nullptr ? buddy->GetServiceId(kServiceId) : nullptr;
        if (id == nullptr) continue;
        if (!ids.empty()) ids += ",";
        ids += id;
    }
    std::map<std::string, std::string> parameters = {{recipientsKey, ids},
                                                     {"data", RequestDataText(request.data)}};
    if (request.frictionless) parameters["frictionless"] = "1";
    Gantry::SocialCallback callback = done;
    Social::Sdk::GetInstance().PresentRequestsDialog(
        request.message, request.title, parameters,
        [callback](const Social::DialogResult& result) { callback(RequestsDialogResult(result)); });
}

// ---- deep links ------------------------------------------------------------------------

const std::vector<std::string>& DeepLinkService_Facebook::AllowedKeys() {
    // Keys that may pass from a request's data to the handler; other members are ignored.
    static const std::vector<std::string> keys = {"openScreen", "highlightItem",      "giveCurrency",
                                                  "giveItem",   "sentFromFacebookId", "sentFromFacebookName",
                                                  "createdTime"};
    return keys;
}

// Graph callbacks hold a copy of token_ and reach the service through it, so the destructor can
// cut them off by setting the pointer to null.
DeepLinkService_Facebook::DeepLinkService_Facebook()
    : token_(std::make_shared<DeepLinkService_Facebook*>(this)) {
    Gantry::AddOpenedUrlListener(Gantry::OpenedUrlListener(this, &DeepLinkService_Facebook::OnOpenUrl));
}

DeepLinkService_Facebook::~DeepLinkService_Facebook() {
    Gantry::RemoveOpenedUrlListener(Gantry::OpenedUrlListener(this, &DeepLinkService_Facebook::OnOpenUrl));
    *token_ = nullptr;
}

// Handles a URL in stages: the active session is told the game is active again, a returning dialog
// may claim the URL, and what remains must look like a notification link. A link without
// target_url or without request ids is dropped.
void DeepLinkService_Facebook::OnOpenUrl(const char* url) {
    if (url == nullptr) return;
    const std::string text(url);
    if (Social::Session* session = Social::Sdk::GetInstance().GetActiveSession())
        session->HandleDidBecomeActive();
    // The return of a feed or requests dialog that went to the browser.
    if (Social::Sdk::GetInstance().HandleDialogUrl(text)) return;
    if (text.find("authorize?") == std::string::npos || text.find("notif") == std::string::npos) return;

    std::string target;
    bool hasTarget = false;
    // The value was decoded by the split, so it can be split again as a link of its own:
    // "target_url=p%3Frequest_ids%3D11%2C12" becomes "p?request_ids=11,12" and then "11,12". If
    // the key occurs twice, the last one wins.
    for (const LinkPart& part : SplitLinkParts(text)) {
        if (part.key == "target_url") {
            target = part.value;
            hasTarget = true;
        }
    }
    if (!hasTarget) return;
    std::string requestIds;
    // Any part naming the ids, whatever stands before its "=": the first part
    // begins with the page's address.
    for (const LinkPart& part : SplitLinkParts(target))
        if (ContainsNoCase(part.text, "request_ids")) requestIds = part.value;

    // The last request is read and handed on; then every request the link
    // names is deleted.
    std::vector<std::string> ids;
    // "11,12" gives two ids. An empty text gives one empty id and "11," ends with one, so the test
    // after the loop looks at the last id as well as the count.
    size_t start = 0;
    while (start <= requestIds.size()) {
        size_t comma = requestIds.find(',', start);
        std::string id =
            requestIds.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        ids.push_back(id);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (ids.empty() || ids.back().empty()) return;
    std::shared_ptr<DeepLinkService_Facebook*> token = token_;
    // The answer may arrive after this service is gone, so the callback owns its copy of the ids
    // and checks the token before calling back.
    Social::Sdk::GetInstance().StartGraphRequest(ids.back(), Gantry::kHttpGet,
                                                 [token, ids](const Social::GraphResult& result) {
                                                     if (DeepLinkService_Facebook* self = *token)
                                                         self->OnAppRequestLoaded(ids, result);
                                                 });
}

void DeepLinkService_Facebook::OnAppRequestLoaded(const std::vector<std::string>& ids,
                                                  const Social::GraphResult& result) {
    // A failed read hands on nothing and deletes nothing.
    if (!result.ok) return;
    const Json::Value& request = result.object;
    Json::StreamWriterBuilder writer;
    // No indentation keeps the printed object on one line.
    writer["indentation"] = "";
    Gantry::DebugPrint("Result: %s\n", Json::writeString(writer, request).c_str());
    const Json::Value* from = Member(request, "from");
    // These three entries are present in every answer handed on, with empty text where the request
    // lacks the member.
    std::map<std::string, std::string> values = {
        {"sentFromFacebookId", TextOf(from != nullptr ? Member(*from, "id") : nullptr)},
        {"sentFromFacebookName", TextOf(from != nullptr ? Member(*from, "name") : nullptr)},
        {"createdTime", TextOf(Member(request, "created_time"))}};
    const Json::Value* dataText = Member(request, "data");
    Json::Value data;
    // The data member is a string that itself holds JSON, so it needs a second parse. If that
    // fails or gives no object, the sender and time values are still handed on.
    if (dataText != nullptr && dataText->isString() && Gantry::ParseJson(dataText->asString(), data) &&
        data.isObject()) {
        for (const std::string& key : AllowedKeys())
            if (const Json::Value* member = Member(data, key.c_str())) values[key] = TextOf(member);
    }
    // Called before the deletions are started, and skipped when no handler is set; the requests
    // are deleted either way.
    if (handler_) handler_(values);

    const Json::Value* to = Member(request, "to");
    for (const std::string& id : ids) {
        // With a recipient the path joins both ids: request 11 sent to 7 becomes "11_7"; without
        // one it is just "11". The recipient comes from the one request that was loaded and serves
        // for every id in the link.
        const std::string path = to != nullptr ? id + "_" + TextOf(Member(*to, "id")) : id;
        // No callback is passed, so the outcome of a deletion is not looked at here.
        Social::Sdk::GetInstance().StartGraphRequest(path, Gantry::kHttpDelete, nullptr);
    }
}

}  // namespace Tunemoor
