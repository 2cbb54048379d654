// The parts the binary plugs into the game object: the scene's actions, the
// UI sequences and the audio manager are the real ones; the UI start-up
// brings up the sample screens (design 960 x 640, SKU "~iPhone", the widget
// library's component types and the game's). The studio, the hub and the
// particles keep GameParts' empty defaults until their own parts are built.
#pragma once

#include "Source/App/GameParts.h"

class StartupParts : public GameParts {
public:
    // Not yet the game UI start-up of Source/Game/UI: that one lacks the
    // sample strings' language, the default textures and the game's component
    // registration, and its default font changes how the screens draw.
    void InitGameUI() override;

    void CreateAudioManager() override;
    void DestroyAudioManager() override;
    void UpdateAudioManager(float dt) override;
    void MuteMusic() override;
    void UnmuteMusic() override;
    IGameAudio* GetGameAudio() override;

    void UpdateActions(float dt) override;
    void UpdateUISequences(float dt) override;

private:
    // The manager exists between Create and Destroy; updates outside that
    // span must not bring it back.
    bool audioCreated_ = false;
};
