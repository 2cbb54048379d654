// The desktop's own leaderboard view. The phone shows the game network's
// dashboard; a desktop has none, so the leaderboard screen is the online
// service's leaderboard in a message box: the top scores with their players'
// names, or, when the online service cannot be reached or the player is not
// signed in to it, a message saying so.
#pragma once

#include <cstdint>
#include <string>

#include "engine/services/ServiceInterfaces.h"

namespace Gantry {
class ILeaderboardPage;
class ILeaderboardService;
}  // namespace Gantry

class DashboardService_Orbwire final : public Gantry::IDashboardService {
public:
    // The leaderboard an empty parameter shows: the one the game posts fans to.
    static constexpr const char* kDefaultLeaderboard = "FANS";
    // As many as a message box shows whole, the game's own popup included.
    static constexpr int32_t kRowsShown = 4;
    static constexpr const char* kUnavailableTitle = "Leaderboard unavailable";
    static constexpr const char* kUnavailableText =
        "The leaderboard needs the online service. Sign in while connected and try again.";
    static constexpr const char* kNoScoresText = "No scores yet. Win fans to be the first!";

    // leaderboards: the provider's own service (not owned).
    explicit DashboardService_Orbwire(Gantry::ILeaderboardService* leaderboards)
        : leaderboards_(leaderboards) {}

    // False without a leaderboard service.
    bool Configure() override { return leaderboards_ != nullptr; }
    const Gantry::AsciiString& GetProviderName() const override;
    bool IsScreenSupported(const char* screen) override;
    // Asks for the leaderboard's first page; the message box follows its
    // answer. A second press while the page is on its way asks nothing more.
    void ShowScreen(const char* screen, const char* parameter) override;
    void ShowCurrentScreen() override { ShowScreen(kLeaderboardScreen, shown_.c_str()); }
    void SetOwnScore(const OwnScore& own) override { own_ = own; }

    // The message of a built page: one line per score, best first
    // ("1. name: 12,345"). own, when not null, stands in its place by score
    // with its rank, in place of the service's row of the player ownId (null:
    // none); a place below the lines shown takes the last line.
    static std::string DescribePage(Gantry::ILeaderboardPage& page, const OwnScore* own, const char* ownId);

private:
    void OnPage(int32_t result, Gantry::ILeaderboardPage* page, int32_t stage);
    void ShowUnavailable();

    Gantry::ILeaderboardService* leaderboards_;
    std::string shown_;     // the leaderboard asked for last
    std::string title_;     // its name, the message box's title
    OwnScore own_;          // the player's line; shown on its leaderboard only
    bool waiting_ = false;  // a page is on its way
};
