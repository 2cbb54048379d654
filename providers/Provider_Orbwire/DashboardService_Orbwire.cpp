#include "providers/Provider_Orbwire/DashboardService_Orbwire.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/platform/Dialog.h"
#include "engine/services/Leaderboards.h"
#include "providers/Provider_Orbwire/ServiceSupport_Orbwire.h"

namespace {
constexpr const char* kDismissButton = "OK";

// A score with its thousands grouped, as the game's counters show theirs.
std::string Grouped(int64_t value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%" PRId64, value);
    std::string text = digits;
    const size_t first = text[0] == '-' ? 1 : 0;
    for (size_t at = text.size(); at > first + 3; at -= 3) text.insert(at - 3, ",");
    return text;
}
}  // namespace

const Gantry::AsciiString& DashboardService_Orbwire::GetProviderName() const {
    return OrbwireServiceProviderName();
}

bool DashboardService_Orbwire::IsScreenSupported(const char* screen) {
    return screen != nullptr && std::strcmp(screen, kLeaderboardScreen) == 0;
}

void DashboardService_Orbwire::ShowScreen(const char* screen, const char* parameter) {
    if (!IsScreenSupported(screen) || leaderboards_ == nullptr) return;
    const std::string id = parameter != nullptr && *parameter != '\0' ? parameter : kDefaultLeaderboard;
    if (waiting_ && id == shown_) return;
    shown_ = id;
    Gantry::ILeaderboard* board = leaderboards_->GetLeaderboard(id.c_str());
    Gantry::ILeaderboardQuery* query =
        board != nullptr ? board->GetQuery(Gantry::kLeaderboardFriendScores, Gantry::kLeaderboardAllTime) : nullptr;
    if (query == nullptr) {
        ShowUnavailable();
        return;
    }
    title_ = *board->GetName() != '\0' ? board->GetName() : id;
    waiting_ = true;
    query->RequestPage(1, kRowsShown, 0, Gantry::LeaderboardPageCallback(this, &DashboardService_Orbwire::OnPage),
                       true);
}

void DashboardService_Orbwire::OnPage(int32_t result, Gantry::ILeaderboardPage* page, int32_t stage) {
    // Asked for: the scores follow in a later answer.
    if (result == Gantry::kLeaderboardDone && stage == Gantry::kPageStagePending) return;
    // Still on its way from an earlier press.
    if (result == Gantry::kLeaderboardBusy) return;
    waiting_ = false;
    if (result != Gantry::kLeaderboardDone || page == nullptr) {
        ShowUnavailable();
        return;
    }
    const std::string text = DescribePage(*page);
    Gantry::DialogManager::GetInstance().ShowDialog1(title_.c_str(), text.c_str(), kDismissButton,
                                                     Gantry::DialogCallback(), true);
}

void DashboardService_Orbwire::ShowUnavailable() {
    waiting_ = false;
    Gantry::DialogManager::GetInstance().ShowDialog1(kUnavailableTitle, kUnavailableText, kDismissButton,
                                                     Gantry::DialogCallback(), true);
}

std::string DashboardService_Orbwire::DescribePage(Gantry::ILeaderboardPage& page) {
    std::string text;
    for (int32_t i = 0; i < page.GetScoreCount() && i < kRowsShown; ++i) {
        Gantry::ILeaderboardScore* score = page.GetScore(i);
        if (score == nullptr) continue;
        Gantry::ILeaderboardPlayer* player = score->GetPlayer();
        const char* name = player != nullptr ? player->GetDisplayName() : nullptr;
        if (name == nullptr || *name == '\0') name = player != nullptr && player->GetId() != nullptr ? player->GetId() : "?";
        char line[48];
        std::snprintf(line, sizeof line, "%" PRId64 ". ", score->GetRank());
        if (!text.empty()) text += '\n';
        text += line;
        text += name;
        text += ": ";
        text += Grouped(score->GetScore());
    }
    return text.empty() ? kNoScoresText : text;
}
