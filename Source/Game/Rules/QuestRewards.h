// Reward scaling and payment of quest records.
#pragma once

#include <cstdint>

namespace Tunemoor {

struct QuestRecord;
class LocalScriptServer;

// Rounds to a step of the rounding table chosen by the value's size; every
// value of at most 200 gives 0.
int32_t RoundToNiceStep(int32_t value);
// Scales cash and fame to the square of the recent song quality.
void ScaleQuestRewards(QuestRecord& quest, const LocalScriptServer& server);
// Unlock, cash, fame, inspirado and drinks, each only when set.
void GrantQuestRewards(const QuestRecord& quest, LocalScriptServer& server);

}  // namespace Tunemoor
