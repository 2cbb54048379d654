/*
 * Turns each report into a call on a service singleton, fetched anew every time, so the reporters
 * hold no state and have no set-up order.
 */
#include "Source/Game/Model/RulesReporters.h"

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Model/BandModel.h"
#include "engine/services/ServiceList.h"
#include "engine/services/ServiceManager.h"

namespace Tunemoor {

void GameAchievementReporter::SetAchievementProgress(const char* achievementId, int32_t value) {
    Gantry::ServiceManager& services = Gantry::ServiceManager::GetInstance();
    Gantry::User* user = services.GetPrimaryUser();
    auto* achievements = services.GetServiceList<Gantry::IAchievementService>();
    // Both pointers are checked because either the user or the service can be absent; the report
    // is then dropped, not queued.
    if (user != nullptr && achievements != nullptr)
        achievements->SetAchievementProgress(user, achievementId, value);
}

void GameAchievementReporter::ShowAchievementPopup(const AchievementRecord& row) {
    // The namespace is spelled out because the member of the same name hides the free function
    // inside this class.
    Tunemoor::ShowAchievementPopup(row.name);
}

void GameAnalyticsReporter::ReportCurrencyChange(Currency currency, int32_t oldBalance, int32_t change,
                                                 int source) {
    AnalyticsReporter& analytics = AnalyticsReporter::GetInstance();
    // Balance and change are passed on untouched; just the currency picks the tracker.
    switch (currency) {
        case Currency::Coin:
            analytics.TrackCoinTransaction(oldBalance, change, source);
            break;
        case Currency::Inspirado:
            analytics.TrackInspiradoTransaction(oldBalance, change, source);
            break;
        case Currency::EnergyDrinks:
            analytics.TrackDrinkTransaction(oldBalance, change, source);
            break;
    }
}

}  // namespace Tunemoor
