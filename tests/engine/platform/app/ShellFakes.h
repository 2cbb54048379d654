// Recording stand-ins for the shell's tests: a GL view that logs its
// presents, a renderer that logs the frame's ends, and a game that logs what
// the shell calls, all into one shared log.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/app/GLView.h"
#include "engine/platform/app/GantryGame.h"
#include "engine/platform/app/ViewController.h"

namespace ShellTest {

// The static sits in an inline function, so every source file that includes this header shares one
// log. Nothing here empties it; entries stay until a test clears them.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class RecordingView : public Gantry::GLView {
public:
    bool HasContext() const override { return true; }
    int GetFramebufferWidth() const override { return 960; }
    int GetFramebufferHeight() const override { return 640; }
    void SetFramebuffer() override { Log().push_back("bind"); }
    bool PresentFramebuffer() override {
        Log().push_back("present");
        return true;
    }
};

class RecordingRenderer : public Gantry::FrameRenderer {
public:
    void BeginFrame() override { Log().push_back("begin"); }
    // Leaves no entry, so expected logs have no line between the drawing and the close for it.
    void ResolveFrame() override {}
    void CloseFrame() override { Log().push_back("close"); }
    void EndFrame() override { Log().push_back("end"); }
};

class RecordingGame : public Gantry::GantryGame {
public:
    // Returns a reference to the pointer, so the accessor and the destructor can set it as well as
    // read it.
    static RecordingGame*& Current() {
        static RecordingGame* game = nullptr;
        return game;
    }
    // Creates the game on first use. Once that game is deleted the pointer is null again, and the
    // next call makes a new one.
    static Gantry::GantryGame* Accessor() {
        if (Current() == nullptr) Current() = new RecordingGame;
        return Current();
    }
    ~RecordingGame() override {
        Log().push_back("deleted");
        Current() = nullptr;
    }

    // A null caches path is logged as "(null)", since a null pointer cannot be appended to a
    // string. The other two paths must not be null.
    void MountFileSystems(const char* bundle, const char* documents, const char* caches) override {
        Log().push_back(std::string("mount ") + bundle + " " + documents + " " +
                        (caches ? caches : "(null)"));
    }
    void Initialise(int32_t, int32_t) override { Log().push_back("initialise"); }
    void Start(int32_t, int32_t) override { Log().push_back("start"); }
    void Update(float dt) override {
        Log().push_back("update");
        steps.push_back(dt);
    }
    void Render(float) override { Log().push_back("render"); }
    // Adds to the same steps list as Update; only the log tells which of the two a step came from.
    void BackgroundUpdate(float dt) override {
        Log().push_back("background");
        steps.push_back(dt);
    }
    void Shutdown() override { Log().push_back("shutdown"); }
    // Logged as "pause", so that is the word to look for in the log.
    void GetOnlineUserId() override { Log().push_back("pause"); }
    int32_t RequestStateRefresh() override {
        Log().push_back("refresh");
        return 0;
    }
    // Notes the two texts it was asked about, then leaves the answer to the base class.
    bool IsSlowDevice(const char* deviceName, const char* systemVersion) const override {
        slowDeviceAsked = std::string(deviceName) + " | " + systemVersion;
        return GantryGame::IsSlowDevice(deviceName, systemVersion);
    }
    int32_t GetOrientation() const override { return orientation; }
    bool ShouldPresentFrame() const override { return presentEarly; }
    bool WantsBackgroundFrames() const override { return wantsBackground; }

    // These three are the answers the game gives the shell; a test changes them before driving it.
    bool presentEarly = true;
    bool wantsBackground = false;
    int32_t orientation = 3;
    // Mutable because the const IsSlowDevice writes it.
    mutable std::string slowDeviceAsked;
    std::vector<float> steps;
};

}  // namespace ShellTest
