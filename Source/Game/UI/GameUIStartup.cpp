/*
 * Brings up the UI in a fixed order and answers questions about the device and screen. InitGameUI
 * runs the sequence through a GameUIStartupSteps object, whose default methods forward to the
 * engine's and the game's singletons. Widget types are registered first, then the UI manager
 * starts, and the screen size is set before the sprite batch and fonts are initialised. The string
 * table loader and the low-end checks work on their own, though the start-up also uses the low-end
 * answer to set up the texture caches.
 */
#include "Source/Game/UI/GameUIStartup.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Scene/ComposedTextureCache.h"
#include "Source/Game/Scene/PointerDispatcher.h"
#include "Source/Game/UI/ComponentParticleEmitter.h"
#include "Source/Game/UI/ComponentRecyclingList.h"
#include "Source/Game/UI/UICallbackRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/text/StringTable.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/render/Font.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureRegistry.h"
#include "engine/render/particles/ParticleEffectManager.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UISettings.h"
#include "engine/ui/components/WidgetRegistration.h"

namespace Tunemoor {

using namespace GameUIStartup;

void GameUIStartupSteps::SeedRandom(uint32_t seconds) {
    std::srand(seconds);
}
void GameUIStartupSteps::RegisterWidgetComponents() {
    Gantry::RegisterWidgetComponents();
}

// The texture budget belongs to this step, so an override that replaces it leaves the budget unset
// too.
void GameUIStartupSteps::InitUIManager(const Gantry::UISettings& settings, const char* activeSku) {
    Gantry::UIManager::GetInstance().Init(settings, activeSku);
    Gantry::TextureRegistry::GetInstance().SetMemoryBudget(kTextureMemoryBudget);
}

void GameUIStartupSteps::SetDefaultFont(const char* path) {
    Gantry::UIManager::GetInstance().SetDefaultFontPath(path);
}

// The particle emitter and the recycling list. The game's component hook
// usually has them in already when the manager starts; the first registration
// wins, so this only fills them in when it has not.
void GameUIStartupSteps::RegisterLateComponentFactories() {
    Gantry::RegisterComponentType<ComponentParticleEmitter>("ComponentParticleEmitter");
    Gantry::RegisterComponentType<ComponentRecyclingList>("ComponentRecyclingList");
}

bool GameUIStartupSteps::IsTablet() {
    return Gantry::IsTabletDevice();
}
Gantry::Vector2 GameUIStartupSteps::GetDisplaySize() {
    return {GetScreenWidth(), GetScreenHeight()};
}

// The UI manager and the render device must agree on the size. GetScreenWidth and GetScreenHeight
// read the render device, so after this call they return the size set here.
void GameUIStartupSteps::SetScreenSize(int32_t width, int32_t height) {
    Gantry::UIManager::GetInstance().SetScreenSize(static_cast<float>(width), static_cast<float>(height));
    Gantry::RenderDevice::GetInstance().SetViewSize(width, height);
}

// The array must hold one capacity for each of the layerCount layers.
void GameUIStartupSteps::InitSpriteBatch(int layerCount, const int* capacities) {
    Gantry::SpriteBatch::GetInstance().Init(layerCount, capacities);
}

void GameUIStartupSteps::InitFonts() {
    // Glyph format 1 (the game's), every page kept.
    Gantry::FontManager::GetInstance().Init(1.0f, 1.0f, 1, false);
}

// Both caches receive the same flag, so plain sprite frames and composed textures follow one
// decision.
void GameUIStartupSteps::SetLowEndDevice(bool lowEnd) {
    Gantry::SpriteFrameCache::GetInstance().SetLowEndDevice(lowEnd);
    Tunemoor::ComposedTextureCache::Instance().SetLowEndDevice(lowEnd);
}
void GameUIStartupSteps::InitParticles() {
    Gantry::ParticleEffectManager::GetInstance().Init();
}
void GameUIStartupSteps::StartUICallbacks() {
    Tunemoor::UICallbackRegistry::GetInstance().Start();
}
void GameUIStartupSteps::StartAnalytics() {
    AnalyticsReporter::GetInstance().EnableSending();
}
void GameUIStartupSteps::BindPointerInput() {
    PointerInputDispatcher::GetInstance().BindInputs();
}

// Runs the start-up with the default steps; the object lives only for this call, so nothing may
// keep a reference to it.
void InitGameUI() {
    GameUIStartupSteps steps;
    InitGameUI(steps);
}

void InitGameUI(GameUIStartupSteps& steps) {
    // The scene's draws are seeded from the engine's clock, so a run with a
    // pinned clock (the play-throughs) draws the same scene every time.
    steps.SeedRandom(static_cast<uint32_t>(Gantry::GetCurrentTime()));
    // The engine's widget types must be known before the UI reads its types.
    steps.RegisterWidgetComponents();
    Gantry::UISettings settings;
    settings.projectFolder = kProjectFolder;
    settings.baseSku = kSku;
    // The same SKU is the base, the only entry and the active one, so the key, the entry and the
    // argument to InitUIManager have to change together.
    settings.skus[kSku] = Gantry::SkuEntry{kSku, kSku, kDesignWidth, kDesignHeight};
    settings.useSpriteBatch = 0;
    settings.designWidth = kDesignWidth;
    settings.designHeight = kDesignHeight;
    steps.InitUIManager(settings, kSku);
    steps.SetDefaultFont(kDefaultFont);
    // Comes after the manager's start so that the game's component hook gets the first chance to
    // register these types.
    steps.RegisterLateComponentFactories();
    // Tablets get a fixed 1024 by 768 whatever their display reports. Other devices keep the view
    // size the render device already has, so that size must be set before this function runs.
    if (steps.IsTablet()) {
        steps.SetScreenSize(kTabletWidth, kTabletHeight);
    } else {
        const Gantry::Vector2 size = steps.GetDisplaySize();
        steps.SetScreenSize(static_cast<int32_t>(size.x), static_cast<int32_t>(size.y));
    }
    const int capacities[kSpriteBatchLayers] = {kSpriteBatchCapacity, kSpriteBatchCapacity};
    steps.InitSpriteBatch(kSpriteBatchLayers, capacities);
    steps.InitFonts();
    // This query is not one of the steps: it reads the device model and BalanceSettings even when
    // the steps are overridden, so both must be usable by now.
    steps.SetLowEndDevice(IsLowEndDevice());
    steps.StartUICallbacks();
    steps.StartAnalytics();
    steps.InitParticles();
    steps.BindPointerInput();
}

// Replaces the table's contents. For the name "ui" it reads "stringtables/ui_header.str" and then
// "stringtables/ui_english_us.str". A null table or name returns before the clear, so an existing
// table keeps its texts.
void StringTables::Initialise(Gantry::StringTable* table, const char* name) {
    if (table == nullptr || name == nullptr) return;
    table->Clear();
    char path[256];
    // A path longer than 255 characters is cut off rather than written past the buffer.
    std::snprintf(path, sizeof(path), "stringtables/%s_header.str", name);
    table->LoadHeader(path);
    std::snprintf(path, sizeof(path), "stringtables/%s_%s.str", name, kStringTableLanguage);
    // A failed read is tried once more.
    if (!table->LoadLanguage(path)) table->LoadLanguage(path);
}

float GetScreenWidth() {
    return static_cast<float>(Gantry::RenderDevice::GetInstance().GetViewWidth());
}
float GetScreenHeight() {
    return static_cast<float>(Gantry::RenderDevice::GetInstance().GetViewHeight());
}

// Compares whole names without regard to case: "ipad" matches, while "iPad 2" does not and falls
// through to the flag. The flag can only add devices; it cannot clear a listed model.
bool IsLowEndModel(const char* marketingName, bool forceLowEnd) {
    static const char* const kLowEndModels[] = {"iPhone 3GS", "iPad", "iPod Touch 4G"};
    // strcasecmp must not be given null, so an unknown model is decided by the flag alone.
    if (marketingName != nullptr) {
        for (const char* model : kLowEndModels) {
            if (strcasecmp(marketingName, model) == 0) return true;
        }
    }
    return forceLowEnd;
}

bool IsLowEndDevice() {
    // The string is kept in a local so that the pointer from CStr stays valid during the
    // comparison.
    const Gantry::AsciiString model = Gantry::UIDeviceHardware().PlatformStringUTF8();
    return IsLowEndModel(model.CStr(), BalanceSettings::GetInstance()->forceLowEndDevice != 0);
}

}  // namespace Tunemoor
