// The game's answers to what the rules back end reports outside replies:
// achievement progress goes to the primary user's achievement services and
// a reached achievement to the hub's popup; currency changes go to analytics.
#pragma once

#include "Source/Game/Rules/RulesServices.h"

namespace Tunemoor {

class GameAchievementReporter : public IAchievementReporter {
public:
    // Nothing is reported without a primary user or an achievement service.
    void SetAchievementProgress(const char* achievementId, int32_t value) override;
    void ShowAchievementPopup(const AchievementRecord& row) override;
};

class GameAnalyticsReporter : public IAnalyticsReporter {
public:
    void ReportCurrencyChange(Currency currency, int32_t oldBalance, int32_t change, int source) override;
};

}  // namespace Tunemoor
