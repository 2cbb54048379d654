// Bringing up the engine's UI for the game's screens, and the device queries
// the UI and texture code ask.
#pragma once

#include <cstdint>

#include "engine/core/math/Vector.h"

namespace Gantry {
class StringTable;
struct UISettings;
}  // namespace Gantry

namespace Tunemoor {

// Each start-up step behind one operation, so that tests can record the
// order; the defaults call the engine and the game core.
class GameUIStartupSteps {
public:
    virtual ~GameUIStartupSteps() = default;
    virtual void SeedRandom(uint32_t seconds);
    virtual void RegisterWidgetComponents();
    virtual void InitUIManager(const Gantry::UISettings& settings, const char* activeSku);
    virtual void SetDefaultFont(const char* path);
    virtual void RegisterLateComponentFactories();
    virtual bool IsTablet();
    virtual Gantry::Vector2 GetDisplaySize();
    virtual void SetScreenSize(int32_t width, int32_t height);
    virtual void InitSpriteBatch(int layerCount, const int* capacities);
    virtual void InitFonts();
    virtual void SetLowEndDevice(bool lowEnd);
    virtual void StartUICallbacks();
    virtual void StartAnalytics();
    virtual void InitParticles();
    virtual void BindPointerInput();
};

namespace GameUIStartup {
constexpr const char* kSku = "~iPhone";
constexpr const char* kProjectFolder = "xml/ui";
constexpr const char* kDefaultFont = "fontstruetype/default-font.ttf";
constexpr int32_t kDesignWidth = 960;
constexpr int32_t kDesignHeight = 640;
// The texture budget the UI start-up hands the texture registry (bytes).
constexpr uint32_t kTextureMemoryBudget = 1024000;
constexpr int32_t kTabletWidth = 1024;
constexpr int32_t kTabletHeight = 768;
constexpr int kSpriteBatchLayers = 2;
constexpr int kSpriteBatchCapacity = 2000;
constexpr const char* kStringTableLanguage = "english_us";
}  // namespace GameUIStartup

void InitGameUI();
void InitGameUI(GameUIStartupSteps& steps);

namespace StringTables {
// Loads the named table of the game's own texts for "english_us": its header
// and its language file from "stringtables". Nothing for a null table.
void Initialise(Gantry::StringTable* table, const char* name);
}  // namespace StringTables

float GetScreenWidth();
float GetScreenHeight();

// "iPhone 3GS", "iPad" or "iPod Touch 4G" in any case, or the tuning flag.
bool IsLowEndModel(const char* marketingName, bool forceLowEnd);
bool IsLowEndDevice();

}  // namespace Tunemoor
