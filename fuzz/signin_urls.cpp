// Sign-in redirects reach the game as URLs any program on the desktop may
// open (the game's URL handler). Byte 0 picks the sign-in that waits for
// it (Facebook or Google); the rest is the URL, where "{state}" stands for
// the state value this run's sign-in sent. Only the redirect of the sign-in
// under way, carrying its state, may end it, and a token longer than the
// cap is never taken.
//   make fuzz FUZZ_TARGETS=signin_urls FUZZ_SECONDS=120
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/os/PlatformHelpers.h"
#include "providers/Provider_Facebook/SocialSdk.h"
#include "providers/Provider_Owui/GoogleSignIn.h"

namespace {

namespace Social = Tunemoor::Social;
namespace Google = Tunemoor::Google;

enum Signin : uint8_t { kFacebook, kGoogle, kSigninCount };
constexpr size_t kMaxInput = 1 << 16;
constexpr const char* kStatePlaceholder = "{state}";

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool Opened(const char*) {
    return true;
}

std::string WithState(std::string url, const std::string& state) {
    for (size_t at = url.find(kStatePlaceholder); at != std::string::npos;
         at = url.find(kStatePlaceholder, at))
        url.replace(at, std::string(kStatePlaceholder).size(), state), at += state.size();
    return url;
}

void Facebook(const std::string& text) {
    Social::Session session("123456", "tunemoor");
    int changes = 0;
    session.Open(true, [&](Social::Session&, Social::SessionState,
                           const std::optional<Social::SessionError>&) { ++changes; });
    const std::string state = session.GetPendingLoginState();
    const std::string url = WithState(text, state);
    const int before = changes;
    const bool handled = session.HandleOpenUrl(url);
    Check(handled || changes == before);
    Check(!handled || url.rfind(session.GetRedirectUri(), 0) == 0);
    Check(!session.IsOpen() ||
          (!session.GetAccessToken().empty() && session.GetAccessToken().size() <= Social::kMaxTokenLength));
    // A second redirect finds no sign-in under way.
    Check(!session.HandleOpenUrl(url) || !handled);
    (void)Social::SplitPairs(text);
}

void GoogleSignIn(const std::string& text) {
    Google::SignInManager::SetResponder([] { return Google::ScriptedOutcome{}; });
    Google::SignInManager manager("client.apps.example", "en", {"email"}, "fuzz");
    bool finished = false;
    bool tokenOk = true;
    manager.SetDelegate([&](const Google::Authentication* authentication, const std::string&) {
        finished = true;
        if (authentication != nullptr)
            tokenOk = !authentication->accessToken.empty() &&
                      authentication->accessToken.size() <= Google::kMaxTokenLength;
    });
    manager.Authenticate(true);
    const std::string url = WithState(text, manager.GetPendingState());
    const bool handled = manager.HandleUrl(url, "com.example.browser");
    Check(handled == finished);
    Check(tokenOk);
    Check(!manager.HandleUrl(url, "com.example.browser"));
    Google::SignInManager::SetResponder(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxInput) return 0;
    Gantry::SetExternalUrlOpener(&Opened);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % kSigninCount == kFacebook)
        Facebook(text);
    else
        GoogleSignIn(text);
    return 0;
}
