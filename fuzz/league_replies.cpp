// The leagues service reads member lists, activity and the top leagues out
// of whatever JSON the server answers: any reply must read to records
// without a crash, one record per member at most, the top leagues in score
// order.
//   make fuzz FUZZ_TARGETS=league_replies FUZZ_SECONDS=120
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "OrbwireAPI/Public/Value.h"
#include "providers/Provider_Orbwire/LeagueReplies.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Orbwire::Value* result = Orbwire::Value::Create();
    if (result->Parse(std::string(reinterpret_cast<const char*>(data), size))) {
        const int32_t members = result->GetMemberCount();
        (void)LeagueReplies::Ttl(*result);
        Check(LeagueReplies::ReadUsers(result).size() <= static_cast<size_t>(members));
        Orbwire::Value* results = LeagueReplies::Results(*result);
        const size_t listed = results != nullptr ? static_cast<size_t>(results->GetMemberCount()) : 0;
        Check(LeagueReplies::ReadUsers(results).size() <= listed);
        Check(LeagueReplies::ReadActivity(results).size() <= listed);
        const std::vector<Gantry::LeagueScore> scores = LeagueReplies::ReadScores(results);
        Check(scores.size() <= listed);
        for (size_t i = 1; i < scores.size(); ++i)
            Check(std::isnan(scores[i - 1].score) || std::isnan(scores[i].score) ||
                  scores[i - 1].score >= scores[i].score);
    }
    result->Release();
    return 0;
}
