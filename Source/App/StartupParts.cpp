#include "Source/App/StartupParts.h"

#include "Source/App/TunemoorGame.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/render/Font.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/WidgetRegistration.h"

namespace {
constexpr const char* kSku = "~iPhone";
constexpr uint32_t kDesignWidth = 960;
constexpr uint32_t kDesignHeight = 640;
constexpr const char* kLanguage = "english_us";
constexpr const char* kDefaultFont = "fontstruetype/default-font.ttf";
constexpr int kSpriteBatchLayers = 2;

void RegisterGameComponents() {
    if (TunemoorGame* game = TunemoorGame::GetCurrent()) game->RegisterComponentTypes();
}
}  // namespace

void StartupParts::InitGameUI() {
    Gantry::SpriteBatch::GetInstance().Init(kSpriteBatchLayers, nullptr);
    Gantry::RegisterWidgetComponents();
    Gantry::FontManager::GetInstance().Init(1.0f, 1.0f, 1, false);
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    ui.SetGameComponentRegistration(Gantry::Delegate<void()>(&RegisterGameComponents));
    Gantry::UISettings settings;
    settings.projectFolder = "xml/ui";
    settings.baseSku = kSku;
    settings.skus[kSku] = Gantry::SkuEntry{kSku, kSku, kDesignWidth, kDesignHeight};
    settings.designWidth = kDesignWidth;
    settings.designHeight = kDesignHeight;
    settings.useSpriteBatch = 0;
    settings.loadDefaultTextures = 1;
    // The sample strings name their language "english_us"; English is the
    // only one shipped, so every device language reads it.
    settings.fallbackLanguage = kLanguage;
    settings.languageNames[settings.defaultLanguageCode] = kLanguage;
    ui.Init(settings, kSku);
    // Texts without a font of their own use this one; without it they draw nothing.
    ui.SetDefaultFontPath(kDefaultFont);
    if (TunemoorGame* game = TunemoorGame::GetCurrent()) {
        Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
        game->SetUIScreenSize(device.GetViewWidth(), device.GetViewHeight());
    }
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
