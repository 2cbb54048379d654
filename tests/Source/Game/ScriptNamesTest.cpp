// The script names and reply attributes the model and the rules back end
// share: every script the model sends has a handler unless it is listed as
// deliberately unanswered, and the back end's replies carry the attributes
// the model reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Source/Game/ScriptNames.h"
#include "tests/Source/Game/ModelFakes.h"

namespace Tunemoor {

namespace {

using namespace ModelTesting;

bool IsListed(const char* const* begin, const char* const* end, const std::string& name) {
    return std::any_of(begin, end, [&](const char* s) { return name == s; });
}

bool IsUnanswered(const std::string& name) {
    return IsListed(std::begin(ScriptNames::kUnansweredScripts), std::end(ScriptNames::kUnansweredScripts),
                    name);
}

TEST(ScriptNames, EveryModelScriptHasAHandlerOrIsDeliberatelyUnanswered) {
    ModelFixture f;
    for (const char* name : ScriptNames::kModelScripts) {
        if (IsUnanswered(name)) {
            EXPECT_FALSE(f.server->HasHandler(name)) << name << " is listed as unanswered but has a handler";
        } else {
            EXPECT_TRUE(f.server->HasHandler(name)) << name << " has no handler";
        }
    }
    for (const char* name : ScriptNames::kUnansweredScripts)
        EXPECT_TRUE(
            IsListed(std::begin(ScriptNames::kModelScripts), std::end(ScriptNames::kModelScripts), name));
}

TEST(ScriptNames, ModelSendsOnlyListedScripts) {
    ModelFixture f;
    f.model->OnGameLoadedFromStore(0);
    f.model->Pause(kPauseSoloPrompt);
    f.model->Unpause(kPauseSoloPrompt);
    f.model->IncrementStat("sessions", 1, false, false);
    f.model->SetBasementViewed("Nobody");
    f.model->HurryAudition();
    f.model->UpgradeVipLounge();
    f.model->PollEnergy();
    f.model->SetPhase(kPhaseIdle);
    f.model->AddSong(BandModel::SongCompletion());
    f.model->SetSongSettings("A", "Self publish", "Rock", "Love", BandModel::SongCompletion());
    f.model->SetSongName("B", BandModel::NameCompletion());
    ASSERT_FALSE(f.sent.empty());
    for (const SentCall& call : f.sent) {
        EXPECT_TRUE(IsListed(std::begin(ScriptNames::kModelScripts), std::end(ScriptNames::kModelScripts),
                             call.script))
            << call.script << " is sent but not listed";
    }
    EXPECT_EQ(f.CountSent(ScriptNames::kCheckForRefund), 1);
}

// The back end writes its reply templates; the attributes the model reads
// from them must be the shared names.
TEST(ScriptNames, RepliesCarryTheAttributesTheModelReads) {
    ModelFixture f;
    struct Case {
        const char* script;
        bool list;  // the fields are on each element of the result, else on the result
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {ScriptNames::kListTrainingTypes,
         true,
         {ReplyFields::kId, ReplyFields::kName, ReplyFields::kCreativity, ReplyFields::kLyrics,
          ReplyFields::kMelody, ReplyFields::kRhythm, ReplyFields::kPolish}},
        {ScriptNames::kAddSong,
         false,
         {ReplyFields::kId, ReplyFields::kName, ReplyFields::kFame, ReplyFields::kGenreStyleMatch,
          ReplyFields::kChartType}},
    };
    for (const Case& c : cases) {
        bool replied = false;
        ASSERT_TRUE(BandModelTestAccess::Call(
            *f.model, c.script, std::string(),
            [&](const ScriptReply& reply) {
                replied = true;
                pugi::xml_node result = reply.document->select_node("/reply/scripts/run/result").node();
                const pugi::xml_node element = c.list ? result.first_child() : result;
                for (const char* field : c.fields)
                    EXPECT_TRUE(element.attribute(field))
                        << c.script << " reply lacks " << field << ": " << reply.text;
            }))
            << c.script;
        EXPECT_TRUE(replied) << c.script;
    }
}

}  // namespace

}  // namespace Tunemoor
