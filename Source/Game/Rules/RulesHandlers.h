// The script handler units of the rules back end. Each unit answers one group
// of scripts over a RulesContext and adds its handlers to the back end's
// name -> handler table; the back end keeps dispatch, timers and the reply
// envelope.
#pragma once

#include "Source/Game/Rules/RulesServices.h"

namespace Tunemoor {

class LocalScriptServer;
class PlayerState;
class ScriptCall;
struct SongWork;

// What a handler works on: the player state, the song in progress, the
// services, and the back end for the rules every group shares (statistics,
// cash, quests, saves).
struct RulesContext {
    LocalScriptServer& rules;
    PlayerState& player;
    SongWork& song;
    const RulesServices& services;
};

// Starter band, tutorial flag, energy poll and the catalogue listings.
void RegisterSetupHandlers(LocalScriptServer& server);
// Queries, pause and "increment_stat".
void RegisterQueryHandlers(LocalScriptServer& server);
// A new song, its settings and its name.
void RegisterSongHandlers(LocalScriptServer& server);
// Recording phases and their completion.
void RegisterRecordingHandlers(LocalScriptServer& server);
// The finished song: buzz, chart debut and fame.
void RegisterSongCompletionHandlers(LocalScriptServer& server);
// Release and the end of sales.
void RegisterReleaseHandlers(LocalScriptServer& server);
// Auditions, the VIP lounge and the basement.
void RegisterMusicianHandlers(LocalScriptServer& server);
// Training and energy drinks.
void RegisterTrainingHandlers(LocalScriptServer& server);
// Gift codes.
void RegisterStoreHandlers(LocalScriptServer& server);

// Every band member's energy values, as "energy_poll" and "pause_game" reply.
void ReplyEnergyValues(RulesContext& context, ScriptCall& call);

}  // namespace Tunemoor
