// The engine's application object. The platform shell knows the game only
// through this class: it creates the one game object, hands it the version,
// device name, language and folders, and drives it with initialise, start,
// update, render, background-update and shutdown. The game derives from it
// and overrides what it needs; every other operation keeps the default here.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"

namespace Gantry {

// States of SetState.
enum GameState : int32_t {
    kGameStateNone = 0,
    kGameStateFirst = 1,
    kGameStateOther = 2,
};

class GantryGame {
public:
    // The longest version text, device name and language code kept; longer
    // ones are cut.
    static constexpr size_t kVersionLength = 63;
    static constexpr size_t kDeviceNameLength = 63;
    static constexpr size_t kLanguageLength = 31;

    // The one game, created by the installed accessor on first call.
    static GantryGame* GetInstance();
    static GantryGame* GetCurrent() { return GetInstance(); }
    using Accessor = GantryGame* (*)();
    // The game layer installs its accessor before the shell starts.
    static void SetAccessor(Accessor accessor);

    GantryGame();
    virtual ~GantryGame();
    GantryGame(const GantryGame&) = delete;
    GantryGame& operator=(const GantryGame&) = delete;

    virtual const char* GetVersionText() const { return versionText_.c_str(); }
    virtual bool IsFastHardware() const { return fastHardware_; }
    virtual bool IsVersionSet() const { return versionSet_; }
    virtual bool IsSlowDevice(const char* deviceName, const char* systemVersion) const;
    virtual float GetContentScale() const { return 1.0f; }
    // True: the frame loop presents the previous frame before updating.
    virtual bool ShouldPresentFrame() const { return true; }
    virtual double GetFrameRate() const { return 60.0; }
    // cachesPath may be null.
    virtual void MountFileSystems(const char* bundlePath, const char* documentsPath, const char* cachesPath) {
        (void)bundlePath, (void)documentsPath, (void)cachesPath;
    }
    virtual void Update(float dt) { (void)dt; }
    virtual void BackgroundUpdate(float dt) { (void)dt; }
    // dt: the whole frame's time.
    virtual void Render(float dt) { (void)dt; }
    virtual void Initialise(int32_t a, int32_t b) = 0;
    virtual void Start(int32_t a, int32_t b) = 0;
    virtual void Shutdown() {}
    // Called each time the frame loop stops while the game is initialised.
    virtual void GetOnlineUserId() {}
    // Called each time the frame loop starts while the game is initialised;
    // 1 when a refresh was flagged.
    virtual int32_t RequestStateRefresh() { return 0; }
    virtual const char* GetVersionString() const { return "1.0.0"; }
    virtual void SetState(int32_t request);
    virtual int32_t GetState() const { return state_; }
    // Keeps at most kLanguageLength characters.
    virtual void SetLanguage(const char* language);
    virtual int32_t GetOrientation() const { return 3; }
    // The launch image's texture. Kept by its reference-counted base so the
    // shell does not depend on the renderer; the renderer's texture type.
    virtual void SetTexture(const SmartPtr<RefCountedBase>& texture) { texture_ = texture; }
    virtual SmartPtr<RefCountedBase> GetTexture() const { return texture_; }
    virtual bool WantsBackgroundFrames() const { return false; }
    virtual void RegisterComponentTypes() {}

    // "1.2.3" reads as major 1, minor 20, patch 30: a one-digit minor or
    // patch counts in tenths. Nothing compares these numbers; a comparison
    // would have to compare the text's parts instead.
    void SetVersion(const char* text);
    void SetDeviceName(const char* name, bool fastHardware);

    const std::string& GetFormattedVersion() const { return formattedVersion_; }
    int32_t GetVersionNumber() const { return versionNumber_; }
    int32_t GetMajor() const { return major_; }
    int32_t GetMinor() const { return minor_; }
    int32_t GetPatch() const { return patch_; }
    const std::string& GetDeviceName() const { return deviceName_; }
    const std::string& GetLanguage() const { return language_; }

private:
    std::string versionText_;
    std::string formattedVersion_;
    std::string language_;
    int32_t versionNumber_ = 0;
    int32_t major_ = 0;
    int32_t minor_ = 0;
    int32_t patch_ = 0;
    std::string deviceName_;
    bool fastHardware_ = false;
    int32_t state_ = kGameStateNone;
    SmartPtr<RefCountedBase> texture_;
    bool versionSet_ = false;
};

}  // namespace Gantry
