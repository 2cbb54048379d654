/*
 * Overwrites the game's tuning numbers with values from the online setting service.
 * ApplyRemoteOverrides walks the key table for the plain fields, then the store rows, the
 * trainings and the audition campaigns, whose keys are a row's name plus a suffix. Each lookup
 * goes through ReadInt and NonEmptySetting, so a missing service, settings that are not an object
 * or an empty value leave the current number in place.
 */
#include <cstdlib>
#include <string>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "engine/core/Debug.h"
#include "engine/services/ISettingService.h"
#include "engine/services/ServiceManager.h"

namespace Tunemoor {

namespace {

// How the service's integer becomes a field: stored as it is, converted to float, or scaled by
// 0.01 so that a whole number can carry a fraction.
enum class Rule { Int, IntToFloat, Hundredths };

// One of the two member pointers is null, and the rule decides which is followed: Int writes
// intField, the other two write floatField. A rule paired with the wrong pointer would write
// through null.
struct TuningKey {
    const char* key;
    Rule rule;
    int32_t BalanceSettings::*intField;
    float BalanceSettings::*floatField;
};

// The key is the field's own name turned into text, so renaming a field also changes the key asked
// of the service.
#define INT_KEY(name) \
    { #name, Rule::Int, &BalanceSettings::name, nullptr }
#define FLOAT_KEY(name, rule) \
    { #name, rule, nullptr, &BalanceSettings::name }

// In the order the setting service is asked.
const TuningKey kTuningKeys[] = {
    INT_KEY(randomStoryChance),
    INT_KEY(randomStoryChance2),
    INT_KEY(randomEventBadChance),
    INT_KEY(superViralFactor),
    INT_KEY(promoteViralHitCost),
    INT_KEY(retentionDrinkRewardTime),
    INT_KEY(retentionDrinkRewardAmount),
    INT_KEY(retentionCoinRewardTime),
    INT_KEY(retentionCoinRewardAmount),
    INT_KEY(royaltyInterval),
    INT_KEY(royaltyNumPayments),
    INT_KEY(royaltyPercentage),
    INT_KEY(songReleaseTime),
    INT_KEY(hiredMusoTime),
    INT_KEY(hiredMusoRemainderTime),
    FLOAT_KEY(chartSalesMults0, Rule::Hundredths),
    FLOAT_KEY(chartSalesMults1, Rule::Hundredths),
    FLOAT_KEY(chartSalesMults2, Rule::Hundredths),
    INT_KEY(criticalBaseChance),
    INT_KEY(criticalDeltaChance),
    INT_KEY(criticalDoublePoint),
    FLOAT_KEY(practiceTime, Rule::IntToFloat),
    INT_KEY(practiceInspirado),
    INT_KEY(soloEnergyCost0),
    INT_KEY(soloEnergyCost1),
    INT_KEY(soloEnergyCost2),
    INT_KEY(soloEnergyCost3),
    INT_KEY(soloInspiradoCost),
    FLOAT_KEY(gameRecTime0, Rule::IntToFloat),
    FLOAT_KEY(gameRecTime1, Rule::IntToFloat),
    FLOAT_KEY(gameRecTime2, Rule::IntToFloat),
    FLOAT_KEY(spaRecTime0, Rule::IntToFloat),
    FLOAT_KEY(spaRecTime1, Rule::IntToFloat),
    FLOAT_KEY(spaRecTime2, Rule::IntToFloat),
    INT_KEY(inspiradoWrite),
    INT_KEY(inspiradoRecord),
    INT_KEY(inspiradoPolish),
    INT_KEY(passiveEnergyRegen),
    INT_KEY(energyToWrite),
    INT_KEY(energyToRecord),
    INT_KEY(energyToPolish),
    INT_KEY(zeroPenalty),
    FLOAT_KEY(criticalCoinBoost, Rule::Hundredths),
    INT_KEY(gamePhaseDurations0),
    INT_KEY(gamePhaseDurations1),
    INT_KEY(gamePhaseDurations2),
    INT_KEY(gamePhaseDurations3),
    INT_KEY(gamePhaseDurations4),
    INT_KEY(gamePhaseDurations5),
    INT_KEY(gamePhaseDurations6),
    INT_KEY(starterPrompt),
    INT_KEY(vipUnlockCost0),
    INT_KEY(vipUnlockCost1),
    INT_KEY(vipUnlockCost2),
    INT_KEY(vipUnlockCost3),
    INT_KEY(vipUnlockCost4),
    INT_KEY(vipUnlockCost5),
    INT_KEY(secondsPerDrink),
};

// The setting's value when the setting service holds a non-empty one, else empty.
Gantry::ValueRef NonEmptySetting(const char* key) {
    Gantry::ISettingService* service =
        Gantry::ServiceManager::GetInstance().GetService<Gantry::ISettingService>();
    if (!service) return Gantry::ValueRef();
    Gantry::ValueRef settings = service->GetSettings();
    if (!settings.IsObject()) return Gantry::ValueRef();
    // The settings' own lookup: a key they lack is added as null, as the
    // online client reads every member.
    Gantry::ValueRef member = settings.GetMember(key);
    // Presence is judged by the text, so a setting of "0" counts as a value and overrides, while
    // an empty one does not.
    const char* text = member.AsString("");
    if (!text || !*text) return Gantry::ValueRef();
    return member;
}

}  // namespace

int BalanceSettings::ReadInt(const char* key, int32_t& value) const {
    Gantry::ValueRef member = NonEmptySetting(key);
    // The return value tells a stored 0 from no setting at all, which the number alone could not.
    if (member.IsEmpty()) return 0;
    value = member.AsInt(0);
    return 1;
}

void BalanceSettings::ApplyRemoteOverrides() {
    for (const TuningKey& k : kTuningKeys) {
        int32_t value = 0;
        // A skipped field is not reset: it keeps its compiled default, or the value an earlier
        // call gave it.
        if (!ReadInt(k.key, value)) continue;
        switch (k.rule) {
            case Rule::Int:
                this->*k.intField = value;
                break;
            case Rule::IntToFloat:
                this->*k.floatField = static_cast<float>(value);
                break;
            case Rule::Hundredths:
                // A setting of 95 becomes about 0.95.
                this->*k.floatField = static_cast<float>(value) * 0.01f;
                break;
        }
    }

    for (StoreItemCells& row : storeItems) {
        int32_t value = 0;
        // A null cell pointer means the row has no such number to override, and the service is not
        // asked. A row named "x" reads x_cost, x_delay and x_drinkshurry; accepted values go
        // through the pointers, so the cells must still exist.
        if (row.cost && ReadInt((row.name + "_cost").c_str(), value)) *row.cost = value;
        if (row.delay && ReadInt((row.name + "_delay").c_str(), value)) *row.delay = value;
        if (row.drinksHurry && ReadInt((row.name + "_drinkshurry").c_str(), value)) *row.drinksHurry = value;
    }

    // The rows are changed in place, column by column, so a training can take a new cost and keep
    // its other numbers.
    TrainingType* trainings = GetTrainingTable();
    for (int i = 0; i < GetTrainingCount(); ++i) {
        TrainingType& row = trainings[i];
        const std::string name = row.name;
        int32_t value = 0;
        if (ReadInt((name + "_cost").c_str(), value)) row.cost = value;
        if (ReadInt((name + "_energy").c_str(), value)) row.energyCost = value;
        if (ReadInt((name + "_creativity").c_str(), value)) row.creativity = value;
        if (ReadInt((name + "_rhythm").c_str(), value)) row.rhythm = value;
        if (ReadInt((name + "_melody").c_str(), value)) row.melody = value;
        if (ReadInt((name + "_lyrics").c_str(), value)) row.lyrics = value;
        if (ReadInt((name + "_polish").c_str(), value)) row.polish = value;
    }

    // Campaigns use the same _cost suffix as trainings and store rows, so rows with equal names in
    // two tables would read the same key.
    AuditionCampaign* campaigns = GetAuditionCampaignTable();
    for (int i = 0; i < GetAuditionCampaignCount(); ++i) {
        AuditionCampaign& row = campaigns[i];
        const std::string name = row.name;
        int32_t value = 0;
        if (ReadInt((name + "_cost").c_str(), value)) row.cost = value;
        // The split setting fills the discount in hundredths: 25 gives 0.25. The product is formed
        // in double and rounded to float once.
        if (ReadInt((name + "_split").c_str(), value))
            row.discount = static_cast<float>(static_cast<double>(value) * 0.01);
        if (ReadInt((name + "_duration").c_str(), value)) row.duration = value;
    }
}

}  // namespace Tunemoor
