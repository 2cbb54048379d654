/*
 * Owns the single back-end instance and takes a script call from its name to its reply. The
 * constructor makes its player state the active one, initialises it and lets each handler group
 * fill the table; Initialise then sets up timed sales and the inventory subscription. RunScript
 * finds the handler and gives it a ScriptCall with a parse buffer for the nesting level, and any
 * reply is delivered before RunScript returns. Update runs the countdowns and pending pack
 * unlocks. The save operations share a flag that holds back saving once the loaded slot has been
 * deleted.
 */
#include "Source/Game/Rules/LocalScriptServer.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Source/Game/EventBus.h"
#include "engine/core/Debug.h"
#include "engine/core/io/XmlDocument.h"

namespace Tunemoor {

namespace {

std::unique_ptr<LocalScriptServer>& ScriptServerSlot() {
    static std::unique_ptr<LocalScriptServer> instance;
    return instance;
}

const char kSaleSuffix[] = "_sale";

}  // namespace

// ---------------------------------------------------------------------------
// ScriptCall

namespace {

// The flags the engine's XML documents parse text with.
constexpr unsigned kReplyParseFlags = pugi::parse_default | pugi::parse_comments | pugi::parse_declaration |
                                      pugi::parse_doctype | pugi::parse_pi | pugi::parse_trim_pcdata;

}  // namespace

void ScriptCall::Reply(const std::string& text) {
    if (replied_) return;
    // Set before the delegate runs, so a second Reply on this call from inside the delegate is
    // ignored as well.
    replied_ = true;
    // The text stays as sent, for the logs; the parser works in place on a
    // copy in the buffer this call was given.
    std::string ownBuffer;
    std::string& buffer = parseBuffer_ ? *parseBuffer_ : ownBuffer;
    buffer.assign(text);
    Gantry::XmlDocument document;
    document.load_buffer_inplace(buffer.data(), buffer.size(), kReplyParseFlags, pugi::encoding_utf8);
    ScriptReply reply;
    // The document is a local and its nodes point into the buffer, so a delegate must copy
    // whatever it wants to keep after Invoke returns.
    reply.document = &document;
    reply.text = text.c_str();
    reply.subject = target_.subject;
    reply.completion = target_.completion;
    target_.delegate.Invoke(reply);
}

// ---------------------------------------------------------------------------
// Object

LocalScriptServer* LocalScriptServer::GetInstance() {
    std::unique_ptr<LocalScriptServer>& slot = ScriptServerSlot();
    // The slot is filled after the constructor has returned, so nothing the constructor calls may
    // come back through GetInstance: it would find the slot empty and start building another back
    // end.
    if (!slot) slot = std::make_unique<LocalScriptServer>();
    return slot.get();
}

void LocalScriptServer::ResetForTests() {
    // Cleared first so that the old back end is destroyed before the new one is built; assigning
    // alone would have both alive for a moment. Pointers into the old instance are invalid
    // afterwards.
    ScriptServerSlot().reset();
    ScriptServerSlot() = std::make_unique<LocalScriptServer>();
}

LocalScriptServer::LocalScriptServer() {
    services_.store = &ownStore_;
    song_.Reset();
    // The active pointer and the rules link are both set before the player state is initialised,
    // so code reached from there can already use them.
    PlayerState::SetActive(&player_);
    player_.rules = this;
    // Ratings, challenges, default statistics, the log-in day and the seed of
    // the rules' draws from the clock.
    player_.Initialise();
    RegisterSetupHandlers(*this);
    RegisterQueryHandlers(*this);
    RegisterMusicianHandlers(*this);
    RegisterTrainingHandlers(*this);
    RegisterSongHandlers(*this);
    RegisterRecordingHandlers(*this);
    RegisterSongCompletionHandlers(*this);
    RegisterReleaseHandlers(*this);
    RegisterStoreHandlers(*this);
}

void LocalScriptServer::SetServices(const RulesServices& services) {
    services_ = services;
    if (services_.store == nullptr) services_.store = &ownStore_;
}

LocalScriptServer::~LocalScriptServer() {
    // Cleared only while it still points here, so a player state that has been made active since
    // stays active.
    if (PlayerState::GetActive() == &player_) PlayerState::SetActive(nullptr);
    // The song is destroyed before the player state frees its records.
    player_.rules = nullptr;
    UnsubscribeFromInventory();
}

void LocalScriptServer::ReleaseOnlineServices() {
    UnsubscribeFromInventory();
}

void LocalScriptServer::Initialise() {
    reservedCounters_[0] = reservedCounters_[1] = reservedCounters_[2] = 0;
    royaltiesActive_ = false;
    SetPendingRoyalties(-1);
    player_.RestorePendingRoyalties();
    finishedImport_ = nullptr;
    pendingPackName_.clear();
    restoringPurchases_ = false;
    RegisterTimedStats();
    SubscribeToInventory();
}

void LocalScriptServer::RegisterTimedStats() {
    timedStats_.push_back("inap_drinks_01_sale");
    GetTimedSaleStats() = timedStats_;
}

void LocalScriptServer::Update(float dt) {
    clock_ += dt;
    // A gift-code answer lands before the timed rules run.
    if (services_.giftCodes) services_.giftCodes->Update();
    ApplyTimedRules(dt);
    if (inventoryChanged_) {
        // Cleared before the unlock, so a change signalled while packs are being unlocked is kept
        // for the next update.
        inventoryChanged_ = false;
        UnlockCharacterPacks();
    }
}

void LocalScriptServer::ApplyTimedRules(float dt) {
    // The sale statistics hold whole milliseconds: a step of 0.0167 s takes off 16.
    const int32_t ms = static_cast<int32_t>(dt * 1000.0f);
    for (const std::string& name : timedStats_) {
        int32_t v = GetStat(name);
        if (v <= 0) continue;
        int32_t n = v - ms;
        if (n < 0) n = 0;
        SetStat(name, n);
        // Ten minutes is 600000 ms.
        if (v >= 600000 && n <= 599999) {
            // Entered once as a countdown crosses the mark: 600010 less 16 gives 599994 and warns,
            // while the next step already starts below 600000. A sale that starts under ten
            // minutes gives no warning.
            std::string item = name;
            // "inap_drinks_01_sale" becomes "inap_drinks_01". The size test keeps the unsigned
            // subtraction from wrapping on a name shorter than the suffix.
            if (item.size() >= sizeof(kSaleSuffix) - 1) item.resize(item.size() - (sizeof(kSaleSuffix) - 1));
            // The item is stored before the event is posted, so a listener that asks the hints
            // finds the right one.
            if (services_.hints) services_.hints->SetOfferWarning(item);
            EventBus::GetInstance()->Post("SpecialWarning", 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Dispatch

void LocalScriptServer::AddHandler(const char* name, Handler handler, uint32_t flags) {
    // The lookup returns the first match, so a second entry under the same name, in whatever case,
    // could never be reached.
    GANTRY_ASSERT(name != nullptr && !HasHandler(name));
    handlers_.push_back({name, handler, flags});
}

bool LocalScriptServer::HasHandler(const char* name) const {
    return FindHandler(name) != nullptr;
}

const LocalScriptServer::HandlerEntry* LocalScriptServer::FindHandler(const char* name) const {
    if (name == nullptr) return nullptr;
    const size_t length = std::strlen(name);
    for (const HandlerEntry& entry : handlers_) {
        // The lengths are compared first because strncasecmp looks at just that many characters
        // and would otherwise accept a longer entry that begins with the name.
        if (entry.name.size() == length && strncasecmp(entry.name.c_str(), name, length) == 0) return &entry;
    }
    return nullptr;
}

bool LocalScriptServer::RunScript(const char* name, const char* argumentText,
                                  const ScriptReplyTarget& reply) {
    // The level's buffer is found before the call runs: a nested call adds
    // its own level behind it.
    if (replyBuffers_.size() <= callDepth_) replyBuffers_.emplace_back();
    std::string& buffer = replyBuffers_[callDepth_];
    // Restores the depth on each way out, including the early returns below; a missed decrement
    // would leave later calls using ever deeper buffers.
    struct DepthGuard {
        size_t& depth;
        explicit DepthGuard(size_t& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(callDepth_);
    const HandlerEntry* entry = FindHandler(name);
    const ScriptReplyTarget none;
    // With kWithoutDelegate the call gets an empty target, so the handler may still call Reply but
    // the caller's delegate doesn't hear it.
    ScriptCall call(name ? name : "", entry && (entry->flags & kWithoutDelegate) ? none : reply, &buffer);
    if (entry == nullptr) {
        // No reply: the caller goes on without one.
        std::printf("Unhandled script call: %s\n", name ? name : "(null)");
        std::fflush(stdout);
        return false;
    }
    // The handler of such an entry isn't run at all: the name is merely accepted, and true tells
    // the caller it was known.
    if (entry->flags & kNoReply) return true;
    // A text that does not parse leaves every member at its default.
    if (entry->flags & kTakesArgs) call.Args().Parse(argumentText);
    // A handler that stops without answering sends no reply at all.
    entry->handler(context_, call);
    return true;
}

// ---------------------------------------------------------------------------
// Direct operations of the object

void LocalScriptServer::LoadGame(const char* fileName) {
    stateDropped_ = false;
    if (!services_.store) return;
    // A file that is already loaded isn't read again, so the game in memory keeps its progress;
    // the tutorial state is restored in both cases.
    if (!player_.IsLoadedFrom(fileName ? fileName : "")) services_.store->LoadGame(fileName);
    services_.store->RestoreTutorialState();
}

void LocalScriptServer::GetUserValues(const UserValuesDelegate& delegate) {
    UserValues values;
    // The longest value, -2147483648, needs 12 bytes with its terminator.
    char number[16];
    for (const auto& stat : player_.stats) {
        std::snprintf(number, sizeof(number), "%i", stat.second);
        values[stat.first]["value"] = number;
    }
    // Written after the statistics, so these two names win over a statistic called the same. The
    // "@" is added for the reader alone and isn't part of the stored nickname.
    values["band_name"]["value"] = player_.bandName;
    values["nickname"]["value"] = "@" + player_.nickname;
    delegate.Invoke(values);
}

void LocalScriptServer::SetUserValue(const char* key, const char* value,
                                     const SetUserValueDelegate& delegate) {
    const std::string k = key ? key : "";
    if (k == "nickname") {
        player_.nickname = value ? value : "";
    } else if (k == "band_name") {
        player_.bandName = value ? value : "";
    }
    delegate.Invoke(true);
}

void LocalScriptServer::FireMusician(const char* idText, const FireDelegate& delegate) {
    const int32_t id = std::atoi(idText ? idText : "");
    for (size_t i = 0; i < player_.band.size(); ++i) {
        MusicianRecord* m = player_.band[i];
        if (m->spriteId != id) continue;
        m->viewed = 0;
        // The record moves between lists and isn't freed, so pointers to it stay valid and it can
        // still be found by id.
        player_.firedMusicians.push_back(m);
        player_.band.erase(player_.band.begin() + static_cast<std::ptrdiff_t>(i));
        // Runs once the musician has left the band, so ChooseQuest works from the new line-up when
        // it replaces a quest tied to that name.
        for (int slot = 0; slot < 3; ++slot) {
            if (GetActiveQuestMusicianName(slot) == m->name) player_.ChooseQuest(slot);
        }
        break;
    }
    // The delegate runs before the save, so changes it makes to the player state are saved too.
    delegate.Invoke(true, idText ? idText : "");
    Save(false);
}

// ---------------------------------------------------------------------------
// Save slots and the state as a whole

std::string LocalScriptServer::SaveSlotFileName(int slot) {
    char name[32];
    // Slot 2 gives "tunemoor2.xml"; even the longest int fits the 32 bytes.
    std::snprintf(name, sizeof(name), "tunemoor%d.xml", slot);
    return name;
}

std::string LocalScriptServer::GetSaveSlotBandName(int slot) const {
    if (!services_.store) return std::string();
    return services_.store->ReadBandName(SaveSlotFileName(slot).c_str());
}

bool LocalScriptServer::SaveSlotExists(int slot) const {
    return services_.store && services_.store->SaveFileExists(SaveSlotFileName(slot).c_str());
}

std::string LocalScriptServer::RefuseDamagedSaveSlot(int slot) const {
    if (!services_.store) return std::string();
    return services_.store->RefuseDamagedSave(SaveSlotFileName(slot).c_str());
}

bool LocalScriptServer::IsSaveSlotLoaded(int slot) const {
    return player_.IsLoadedFrom(SaveSlotFileName(slot));
}

int LocalScriptServer::FindLoadedSaveSlot() const {
    // Slots count from 1, which leaves 0 free to mean that none is loaded.
    for (int slot = 1; slot <= 3; ++slot) {
        if (IsSaveSlotLoaded(slot)) return slot;
    }
    return 0;
}

bool LocalScriptServer::IsAnySaveSlotLoaded() const {
    return FindLoadedSaveSlot() != 0;
}

void LocalScriptServer::DeleteSaveSlot(int slot) {
    if (!SaveSlotExists(slot)) return;
    // Read before the deletion, because deleting the current file makes the player state forget
    // its name and the slot would then no longer count as loaded.
    const bool loaded = IsSaveSlotLoaded(slot);
    services_.store->DeleteSaveFile(SaveSlotFileName(slot).c_str());
    if (!loaded) return;
    // The band read from that file goes with it: a later save would write it
    // back (into slot 1, the name of a state with no file), so nothing is
    // saved until a slot is loaded or a new game starts.
    player_.Reset();
    stateDropped_ = true;
}

void LocalScriptServer::Save(bool force) {
    if (stateDropped_) return;
    if (services_.store) services_.store->Save(force, nullptr);
}

void LocalScriptServer::SaveNow() {
    Save(true);
}

void LocalScriptServer::SaveAs(const char* fileName) {
    // Saving under a given name lifts the block left by a deleted slot, so ordinary saves work
    // again afterwards.
    stateDropped_ = false;
    if (services_.store) services_.store->Save(true, fileName);
}

void LocalScriptServer::StampTime() {
    if (services_.store) services_.store->StampTime();
}

void LocalScriptServer::CatchUpElapsedTime() {
    if (services_.store) services_.store->CatchUpElapsedTime();
}

void LocalScriptServer::StartFreshGame() {
    stateDropped_ = false;
    if (services_.store) services_.store->StartFreshGame();
}

void LocalScriptServer::SyncWithCloud() {
    if (services_.store) services_.store->SyncWithCloud();
}

}  // namespace Tunemoor
