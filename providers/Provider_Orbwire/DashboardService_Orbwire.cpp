/*
 * Turns a request for the leaderboard screen into a message box of text lines. ShowScreen asks the
 * leaderboard's friend query for its first page, OnPage receives the answers and lets the interim
 * ones pass, and DescribePage merges the player's own score into the rows and formats them. The
 * waiting_ flag ties these together: it is set just before the request and cleared by a final
 * answer or by ShowUnavailable, and while it is set the same leaderboard is not asked for again.
 */
#include "providers/Provider_Orbwire/DashboardService_Orbwire.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "OrbwireAPI/Public/User.h"
#include "engine/platform/events/Dialog.h"
#include "engine/services/Leaderboards.h"
#include "engine/services/ServiceManager.h"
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
    // This is a copy, so a parameter that points into shown_, as ShowCurrentScreen passes, is
    // still good when shown_ is assigned.
    const std::string id = parameter != nullptr && *parameter != '\0' ? parameter : kDefaultLeaderboard;
    if (waiting_ && id == shown_) return;
    shown_ = id;
    Gantry::ILeaderboard* board = leaderboards_->GetLeaderboard(id.c_str());
    Gantry::ILeaderboardQuery* query =
        board != nullptr ? board->GetQuery(Gantry::kLeaderboardFriendScores, Gantry::kLeaderboardAllTime)
                         : nullptr;
    if (query == nullptr) {
        ShowUnavailable();
        return;
    }
    title_ = *board->GetName() != '\0' ? board->GetName() : id;
    // Set before the request, so that an answer given during RequestPage can clear it and the flag
    // does not stay set afterwards.
    waiting_ = true;
    query->RequestPage(1, kRowsShown, 0,
                       Gantry::LeaderboardPageCallback(this, &DashboardService_Orbwire::OnPage), true);
}

void DashboardService_Orbwire::OnPage(int32_t result, Gantry::ILeaderboardPage* page, int32_t stage) {
    // Asked for: the scores follow in a later answer.
    if (result == Gantry::kLeaderboardDone && stage == Gantry::kPageStagePending) return;
    // Still on its way from an earlier press.
    if (result == Gantry::kLeaderboardBusy) return;
    // Only a final answer gets here; the two returns above leave waiting_ set because the page is
    // still to come.
    waiting_ = false;
    if (result != Gantry::kLeaderboardDone || page == nullptr) {
        ShowUnavailable();
        return;
    }
    Orbwire::User* user = OrbwireLibraryUser(Gantry::ServiceManager::GetInstance().GetPrimaryUser());
    // The own score counts only on the leaderboard it was posted to; on another one the page is
    // shown as the service sent it.
    const OwnScore* own = !own_.leaderboard.empty() && own_.leaderboard == shown_ ? &own_ : nullptr;
    const std::string text = DescribePage(*page, own, user != nullptr ? user->GetOrbwireID() : nullptr);
    Gantry::DialogManager::GetInstance().ShowDialog1(title_.c_str(), text.c_str(), kDismissButton,
                                                     Gantry::DialogCallback(), true);
}

void DashboardService_Orbwire::ShowUnavailable() {
    waiting_ = false;
    Gantry::DialogManager::GetInstance().ShowDialog1(kUnavailableTitle, kUnavailableText, kDismissButton,
                                                     Gantry::DialogCallback(), true);
}

// Builds the rows without the player's service row, inserts the own score, picks the rows to show
// and writes them out. Without any row the answer is kNoScoresText.
std::string DashboardService_Orbwire::DescribePage(Gantry::ILeaderboardPage& page, const OwnScore* own,
                                                   const char* ownId) {
    struct Row {
        std::string name;
        int64_t score;
    };
    std::vector<Row> rows;
    for (int32_t i = 0; i < page.GetScoreCount(); ++i) {
        Gantry::ILeaderboardScore* score = page.GetScore(i);
        if (score == nullptr) continue;
        Gantry::ILeaderboardPlayer* player = score->GetPlayer();
        const char* id = player != nullptr ? player->GetId() : nullptr;
        // The game's own figure replaces what the service last heard.
        if (own != nullptr && ownId != nullptr && *ownId != '\0' && id != nullptr &&
            std::strcmp(id, ownId) == 0)
            continue;
        const char* name = player != nullptr ? player->GetDisplayName() : nullptr;
        // A player without a display name is shown by id, and without an id as a question mark.
        if (name == nullptr || *name == '\0') name = id != nullptr ? id : "?";
        rows.push_back({name, score->GetScore()});
    }
    // The page comes best first; the player goes below every higher score.
    size_t ownPlace = rows.size();
    if (own != nullptr) {
        ownPlace = 0;
        while (ownPlace < rows.size() && rows[ownPlace].score > own->score) ++ownPlace;
        // The comparison is strict, so the own row goes above an equal score: 700 among 900, 700
        // and 500 lands at index 1.
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(ownPlace), Row{own->name, own->score});
    }
    std::vector<size_t> shown;
    for (size_t i = 0; i < rows.size() && shown.size() < static_cast<size_t>(kRowsShown); ++i)
        shown.push_back(i);
    // With page scores 900, 700, 500 and 300 and an own score of 100, ownPlace is 4 and the shown
    // indexes 0, 1, 2, 3 become 0, 1, 2, 4. The box then reads ranks 1, 2, 3 and 5.
    if (own != nullptr && ownPlace >= shown.size() && !shown.empty()) shown.back() = ownPlace;
    std::string text;
    for (size_t i : shown) {
        char rank[32];
        // The rank is the row's place in the merged list, not a rank reported by the service.
        std::snprintf(rank, sizeof rank, "%zu. ", i + 1);
        if (!text.empty()) text += '\n';
        text += rank;
        text += rows[i].name;
        text += ": ";
        text += Grouped(rows[i].score);
    }
    return text.empty() ? kNoScoresText : text;
}
