/*
 * Carries the game object's start-up, per-frame and hub calls to the shared managers and to the
 * hub and studio held here. A hub call made before CreateMainGameScreen has run is dropped or
 * answered with false. CreateMainGameScreen and CreateStudioScene both end by trying to link the
 * two, so the link is made when the second of them appears. The model, the hint controller and the
 * contextual menu are shared instances that are handed raw pointers to the hub or the link, so the
 * destructor has to take these back.
 */
#include "app/StartupParts.h"

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Screens/Band/ContextualMenuOptions.h"
#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/HubStudioLink.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/Screens/HubScreens.h"
#include "Source/Game/State/PlayerCloudSync.h"
#include "Source/Game/UI/UISequence.h"
#include "app/AppGameUIStartup.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/particles/ParticleEffectManager.h"

namespace Tunemoor {

StartupParts::StartupParts(GameCamera* camera) : studio_(camera) {}

// The unlinking comes first, while the hub, the link and the studio scene all still stand: it
// calls into each of them. Without a hub nothing was plugged into the shared instances, so the
// rest is skipped.
StartupParts::~StartupParts() {
    LinkHubAndStudio(false);
    if (!hub_) return;
    BandModelSeams seams = BandModel::GetInstance()->GetSeams();
    // Cleared only while the model still points at this hub; a hub that another owner has put
    // there since stays plugged.
    if (seams.hub == hub_.get()) {
        seams.hub = nullptr;
        BandModel::GetInstance()->SetSeams(seams);
    }
    PlugContextualMenu(false);
    PlugHintController(false);
}

void StartupParts::InitGameUI() {
    AppGameUIStartup steps;
    Tunemoor::InitGameUI(steps);
}

void StartupParts::AddSpriteFramesWithFile(const char* name) {
    if (name == nullptr) return;
    // A missing sheet leaves its frames blank; the game still loads.
    if (Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(name, nullptr, "") == 0)
        Gantry::WarningPrint("tunemoor: the sprite sheet %s could not be loaded\n", name);
}

void StartupParts::CreateAudioManager() {
    AudioManager::GetInstance();
    audioCreated_ = true;
}

void StartupParts::DestroyAudioManager() {
    AudioManager::DestroyInstance();
    audioCreated_ = false;
}

void StartupParts::UpdateAudioManager(float dt) {
    if (audioCreated_) AudioManager::GetInstance().Update(dt);
}

void StartupParts::MuteMusic() {
    AudioManager::GetInstance().MuteMusic();
}

void StartupParts::UnmuteMusic() {
    AudioManager::GetInstance().UnmuteMusic();
}

IGameAudio* StartupParts::GetGameAudio() {
    return &AudioManager::GetGameAudio();
}

void StartupParts::UpdateActions(float dt) {
    ActionManager::GetInstance().Update(dt);
}

void StartupParts::UpdateUISequences(float dt) {
    UISequenceRegistry::GetInstance().UpdateAll(dt);
}

void StartupParts::UpdateParticles(float dt) {
    Gantry::ParticleEffectManager::GetInstance().Update(dt);
    // The studio camera follows the hub's slider once the particles have moved.
    if (hub_) hub_->GetWidgets().FollowSliderWithCamera();
}

void StartupParts::DrawParticles(int32_t layer) {
    Gantry::ParticleEffectManager::GetInstance().Draw(layer);
}

void StartupParts::ReleaseSceneNodes() {
    ActionManager::GetInstance().Reset();
    UISequenceRegistry::GetInstance().ClearAll();
}

void StartupParts::CreateMainGameScreen() {
    if (hub_) return;
    ScreenSeams seams;
    seams.audio = &GetLiveScreenAudio();
    seams.effects = &GetLiveScreenEffects();
    seams.sharing = &sharing_;
    hub_ = std::make_unique<MainGameScreen>(seams, GetHubChildMakers());
    // The seams are read, changed in one field and written back whole, so what others plugged into
    // the model is kept.
    BandModelSeams modelSeams = BandModel::GetInstance()->GetSeams();
    modelSeams.hub = hub_.get();
    BandModel::GetInstance()->SetSeams(modelSeams);
    // The hints go in before the menu. PlugHintController hands the hub a null menu with the
    // hints, and PlugContextualMenu then hands it both; the other way round the hub would end up
    // without its menu.
    PlugHintController(true);
    PlugContextualMenu(true);
    LinkHubAndStudio(true);
}

// The contextual menu opens under the hub beside the hint controller, and
// the studio asks it whether a tapped musician has an option.
void StartupParts::PlugContextualMenu(bool plugged) {
    StudioScene* scene = studio_.GetScene();
    if (!plugged) {
        if (scene != nullptr) scene->SetContextualMenu(nullptr);
        ContextualMenu::Instance().SetHub(nullptr);
        return;
    }
    if (!hub_) return;
    // On the way from CreateMainGameScreen the link does not exist yet, so the menu starts with a
    // null studio and gets the real one from LinkHubAndStudio.
    ContextualMenu& menu = Tunemoor::PlugContextualMenu(hub_.get(), link_.get());
    hub_->SetUnownedControllers(&menu, &HintController::GetInstance());
    if (scene != nullptr) scene->SetContextualMenu(&menu);
}

// The hint singleton opens under the hub, and the game model and the rules
// back end tell it of musicians, texts and sales.
void StartupParts::PlugHintController(bool plugged) {
    HintController& hints = HintController::GetInstance();
    hints.SetHub(plugged ? hub_.get() : nullptr);
    if (plugged && hub_) hub_->SetUnownedControllers(nullptr, &hints);
    BandModelSeams modelSeams = BandModel::GetInstance()->GetSeams();
    RulesServices rules = LocalScriptServer::GetInstance()->GetServices();
    // Plugging overwrites whatever is there, while unplugging clears a field only if it still
    // holds this controller. The model and the rules are tested apart, so one can be cleared while
    // the other keeps a different receiver.
    if (plugged || modelSeams.hints == &hints) modelSeams.hints = plugged ? &hints : nullptr;
    if (plugged || rules.hints == &hints) rules.hints = plugged ? &hints : nullptr;
    BandModel::GetInstance()->SetSeams(modelSeams);
    LocalScriptServer::GetInstance()->SetServices(rules);
}

void StartupParts::CreateStudioScene() {
    studio_.CreateScene();
    LinkHubAndStudio(true);
}

void StartupParts::LinkHubAndStudio(bool linked) {
    StudioScene* scene = studio_.GetScene();
    // Linking needs both sides and quietly waits for the missing one. Unlinking goes on with
    // either side absent, since the destructor calls it in any state.
    if (linked && (!hub_ || scene == nullptr)) return;
    ContextualMenu& menu = ContextualMenu::Instance();
    if (!linked) {
        studio_.SetHubSeams(nullptr, nullptr);
        // The menu is shared, so its studio is taken away only if it is this link.
        if (link_ && menu.GetStudio() == link_.get()) menu.SetStudio(nullptr);
    } else {
        // A link made earlier is used again, so creating the studio scene a second time points the
        // same link at the new scene.
        if (!link_) link_ = std::make_unique<HubStudioLink>(*hub_);
        studio_.SetHubSeams(link_.get(), link_.get());
        scene->SetContextualMenu(&menu);
        // Taps in the room open the menu; the menu asks the room back.
        link_->SetScene(scene);
        menu.SetStudio(link_.get());
    }
    if (hub_) {
        // Only the studio field changes; the audio, effects and sharing given at creation go back
        // as they were.
        ScreenSeams seams = hub_->GetSeams();
        seams.studio = linked ? scene : nullptr;
        hub_->SetSeams(seams);
    }
    // The link goes last, after the studio and the menu have let go of it; freed earlier, it would
    // leave them with dangling pointers.
    if (!linked) link_.reset();
}

void StartupParts::PauseMainGameScreen(bool refreshPending) {
    // The flag is turned round on the way: a pending refresh (true) reaches the hub as false.
    if (hub_) hub_->OnEnterBackground(!refreshPending);
}

void StartupParts::ResumeMainGameScreen() {
    if (hub_) hub_->CancelLocalNotifications();
}

void StartupParts::SetDeepLinkTarget(const char* screen, const char* highlightItem) {
    if (hub_) hub_->QueueSpecialItemHint(screen, highlightItem);
}

void StartupParts::PrebuildScreen(int32_t index) {
    if (hub_) hub_->PrebuildScreen(index);
}

void StartupParts::BuildMainGameScreen() {
    if (hub_) hub_->EnsureBuilt();
}

void StartupParts::StartMainGameScreen() {
    if (hub_) hub_->OnOpened();
}

void StartupParts::CloseFrontEnd() {
    if (hub_) hub_->CloseFrontEnd();
}

bool StartupParts::IsStartScreenOpen() const {
    return hub_ && hub_->IsStartScreenOpen();
}

// Having no hub counts as not settled, so a caller that waits for the start screen keeps waiting
// while the hub is not there.
bool StartupParts::IsStartScreenSettled() const {
    return hub_ && hub_->IsStartScreenSettled();
}

void StartupParts::ClearQueuedHints() {
    if (hub_) hub_->ClearQueuedHints();
}

void StartupParts::UpdateMainGameScreen(float dt) {
    if (hub_) hub_->Update(dt);
}

void StartupParts::RefreshStartScreen() {
    if (hub_) hub_->RefreshStartScreen();
}

bool StartupParts::ContinueSavedBand(std::string* why) {
    if (!hub_) {
        *why = "there is no hub";
        return false;
    }
    return hub_->ContinueSavedBand(why);
}

void StartupParts::CloseAccountsPopup() {
    if (hub_) hub_->CloseAccountsPopup();
}

void StartupParts::ShowAccountConflict(const std::string& first, const std::string& second) {
    if (!hub_) {
        Gantry::WarningPrint("tunemoor: no main screen to ask about the account conflict\n");
        return;
    }
    hub_->ShowAccountConflict(first, second);
}

void StartupParts::CloseWaitingIndicator() {
    if (hub_) hub_->CloseWaitingIndicator();
}

void StartupParts::ForgetSalesTickers() {
    if (!hub_) return;
    // The hub may have no tickers to give, and then there is nothing to forget.
    if (IHubTickers* tickers = hub_->GetTickers()) tickers->ForgetTickers();
}

void StartupParts::SyncWithCloud() {
    LocalScriptServer::GetInstance()->GetCloudSync().SyncWithCloud();
}

}  // namespace Tunemoor
