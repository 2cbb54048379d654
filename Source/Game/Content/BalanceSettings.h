// Game-tuning numbers with compiled defaults, refreshed from the online
// setting service at every player-state load. Readers read the fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tunemoor {

// The cells of one store row that the settings may override; the store
// catalogue lists its rows here when it builds its table.
// A local notification that brings a player back: a string-table key and
// its delay after the game goes to the background.
struct RetentionNotification {
    std::string key;
    int32_t delaySeconds = 0;
    bool operator==(const RetentionNotification&) const = default;
};

struct StoreItemCells {
    std::string name;
    int32_t* cost;
    int32_t* delay;
    int32_t* drinksHurry;
};

class BalanceSettings {
public:
    static BalanceSettings* GetInstance();

    BalanceSettings();

    // Reads every tuning key and every per-row key from the setting service
    // and stores the values that are present and sound.
    void ApplyRemoteOverrides();
    // 1 and the value when the setting service holds a non-empty value under
    // the key; else 0 and the value untouched.
    int ReadInt(const char* key, int32_t& value) const;
    std::vector<StoreItemCells> storeItems;

    float chartSalesMults0 = 1.1f;
    float chartSalesMults1 = 0.95f;
    float chartSalesMults2 = 0.8f;
    int32_t soloEnergyCost0 = 1;
    int32_t soloEnergyCost1 = 2;
    int32_t soloEnergyCost2 = 2;
    int32_t soloEnergyCost3 = 2;
    int32_t soloInspiradoCost = 30;
    float gameRecTime0 = 60.0f;
    float gameRecTime1 = 40.0f;
    float gameRecTime2 = 20.0f;
    float spaRecTime0 = 60.0f;
    float spaRecTime1 = 40.0f;
    float spaRecTime2 = 20.0f;
    float practiceTime = 12.0f;
    int32_t practiceInspirado = 5;
    int32_t inspiradoWrite = 3;
    int32_t inspiradoRecord = 5;
    int32_t inspiradoPolish = 6;
    int32_t passiveEnergyRegen = 600;
    int32_t songReleaseTime = 55;
    int32_t royaltyNumPayments = 10;
    int32_t royaltyInterval = 80;
    int32_t royaltyPercentage = 45;
    int32_t hiredMusoTime = 3600;
    int32_t hiredMusoRemainderTime = 300;
    float criticalCoinBoost = 2.0f;
    int32_t energyFullBarkChance = 100;
    int32_t idleBarkDelay = 15;
    int32_t idleBarkChance = 50;
    int32_t trainingCancelBarkChance = 100;
    int32_t trainingSuccessBarkChance = 60;
    int32_t criticalBaseChance = 0;
    int32_t criticalDeltaChance = 5;
    int32_t criticalDoublePoint = 25;
    int32_t energyToWrite = 1;
    int32_t energyToRecord = 1;
    int32_t energyToPolish = 1;
    int32_t zeroPenalty = 0;
    int32_t gamePhaseDurations0 = 8;
    int32_t gamePhaseDurations1 = 2;
    int32_t gamePhaseDurations2 = 18;
    int32_t gamePhaseDurations3 = 2;
    int32_t gamePhaseDurations4 = 8;
    int32_t gamePhaseDurations5 = 4;
    int32_t gamePhaseDurations6 = 8;
    std::string loadBackend = "orbwire";
    std::string saveBackend = "orbwire";
    int32_t retentionDrinkRewardTime = 342000;
    int32_t retentionDrinkRewardAmount = 2;
    int32_t retentionCoinRewardTime = 169200;
    int32_t retentionCoinRewardAmount = 10000;
    // Empty: the two free-gift notifications go out instead.
    std::vector<RetentionNotification> retentionNotifications;
    int32_t randomStoryChance = 30;
    int32_t randomStoryChance2 = 30;
    int32_t randomEventBadChance = 30;
    int32_t superViralFactor = 100;
    int32_t promoteViralHitCost = -3;
    uint8_t forceLowEndDevice = 0;
    int32_t vipUnlockCost0 = 15;
    int32_t vipUnlockCost1 = 45;
    int32_t vipUnlockCost2 = 75;
    int32_t vipUnlockCost3 = 105;
    int32_t vipUnlockCost4 = 135;
    int32_t vipUnlockCost5 = 135;
    int32_t starterPrompt = 0;
    float studioMusicDelay = 5.0f;
    int32_t secondsPerDrink = 1800;
};

}  // namespace Tunemoor
