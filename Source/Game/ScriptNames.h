// The names both sides of a script call agree on: the scripts the game model
// sends and the rules back end handles, and the reply attributes the model
// reads. The texts travel as they are; never change one.
#pragma once

namespace Tunemoor {

namespace ScriptNames {

// Content lists and setup.
inline constexpr char kListGenres[] = "list_genres";
inline constexpr char kListLyricalStyles[] = "list_lyrical_styles";
inline constexpr char kListRecordLabels[] = "list_record_labels";
inline constexpr char kListTrainingTypes[] = "list_training_types";
inline constexpr char kEnergyPoll[] = "energy_poll";
inline constexpr char kGetStarterCandidates[] = "get_starter_candidates";
inline constexpr char kChooseStarterBand[] = "choose_starter_band";
inline constexpr char kSetTutorialFlag[] = "set_tutorial_flag";
// Queries, pause and statistics.
inline constexpr char kListSongs[] = "list_songs";
inline constexpr char kPauseGame[] = "pause_game";
inline constexpr char kUnpauseGame[] = "unpause_game";
inline constexpr char kPublicCheck[] = "public_check";
inline constexpr char kGetPurchases[] = "get_purchases";
inline constexpr char kGetMusoInfo[] = "get_muso_info";
inline constexpr char kGetPlayerInfo[] = "get_player_info";
inline constexpr char kIncrementStat[] = "increment_stat";
// Songs.
inline constexpr char kGetRandomSongName[] = "get_random_song_name";
inline constexpr char kAddSong[] = "add_song";
inline constexpr char kSetSongSettings[] = "set_song_settings";
inline constexpr char kSetSongName[] = "set_song_name";
inline constexpr char kSongRecordPhases[] = "song_record_phases";
inline constexpr char kSongCompletePhases[] = "song_complete_phases";
inline constexpr char kSongCompleteRecording[] = "song_complete_recording";
inline constexpr char kSongCompletePost[] = "song_complete_post";
inline constexpr char kSongReleased[] = "song_released";
inline constexpr char kSongSalesFinished[] = "song_sales_finished";
// Musicians.
inline constexpr char kTrain[] = "train";
inline constexpr char kEnergyDrink[] = "energy_drink";
inline constexpr char kStartAudition[] = "start_audition";
inline constexpr char kHurryAudition[] = "hurry_audition";
inline constexpr char kUpgradeVipLounge[] = "upgrade_vip_lounge";
inline constexpr char kSetBasementViewed[] = "set_basement_viewed";
// Store.
inline constexpr char kUseGiftCode[] = "use_gift_code";
// Sent by the model for its pending rewards; this back end has no refunds,
// so nothing answers it.
inline constexpr char kCheckForRefund[] = "check_for_refund";

// Every script the game model sends.
inline constexpr const char* kModelScripts[] = {
    kListGenres,
    kListLyricalStyles,
    kListRecordLabels,
    kListTrainingTypes,
    kEnergyPoll,
    kGetStarterCandidates,
    kListSongs,
    kPauseGame,
    kUnpauseGame,
    kIncrementStat,
    kAddSong,
    kSetSongSettings,
    kSetSongName,
    kSongRecordPhases,
    kSongCompletePhases,
    kSongCompletePost,
    kSongReleased,
    kSongSalesFinished,
    kTrain,
    kEnergyDrink,
    kStartAudition,
    kHurryAudition,
    kUpgradeVipLounge,
    kSetBasementViewed,
    kCheckForRefund,
};

// Scripts the model sends that no handler answers, on purpose.
inline constexpr const char* kUnansweredScripts[] = {kCheckForRefund};

}  // namespace ScriptNames

// Attributes of reply elements the game model reads.
namespace ReplyFields {

inline constexpr char kId[] = "id";
inline constexpr char kName[] = "name";
inline constexpr char kError[] = "error";
// Energy values ("energy_poll", "energy_drink"): energy and the state that
// goes with it.
inline constexpr char kEnergy[] = "en";
inline constexpr char kState[] = "st";
inline constexpr char kDrink[] = "drink";
// Attribute gains, in training types and in song phases.
inline constexpr char kCreativity[] = "cr";
inline constexpr char kLyrics[] = "ly";
inline constexpr char kMelody[] = "me";
inline constexpr char kRhythm[] = "rh";
inline constexpr char kPolish[] = "po";
inline constexpr char kStartEnergy[] = "start_energy";
// Song results.
inline constexpr char kGenreStyleMatch[] = "glmatch";
inline constexpr char kCritical[] = "crit";
inline constexpr char kFame[] = "fame";
inline constexpr char kChartType[] = "chart_type";

}  // namespace ReplyFields

}  // namespace Tunemoor
