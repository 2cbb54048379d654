// The studio scene over a small test room, the real game model and rules back
// end (rand seeded), recording sounds and recording stand-ins for the screens
// above it; frames are stepped at 1/60 s as the game does.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "RecordingSoundOutput.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/ParticleEffectPool.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/State/PlayerState.h"
#include "StudioRoomFixture.h"
#include "tests/Source/Game/ModelFakes.h"

namespace Tunemoor {

class StudioSceneTest : public StudioRoomTestBase {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        StudioRoomTestBase::SetUp();
        ResetStudioSceneTables();
        AddStudioSceneFrames(FrameTexture());
        room = StudioRoom::FromTexts(ReadStudioFixture("scene_room.json"),
                                     ReadStudioFixture("scene_nodes.json"), &roomModel);
        scene = MakeStudioScene(room.get(), &hud, &menu, &markers);
        BandModelSeams seams = f.model->GetSeams();
        seams.studio = scene.Get();
        f.model->SetSeams(seams);
    }
    void TearDown() override {
        BandModelSeams seams = f.model->GetSeams();
        seams.studio = nullptr;
        f.model->SetSeams(seams);
        scene = nullptr;
        ResetStudioSceneTables();
        StudioRoomTestBase::TearDown();
    }

    // A band member with a player record; its actor appears with the band list.
    MusicianHandle* AddMember(const char* name, float energy = 7.0f) {
        MusicianRecord* record = NewMusicianRecord(name);
        record->energy = energy;
        f.server->GetPlayer().band.push_back(record);
        MusicianHandle* h = BandModelTestAccess::AddBandHandle(*f.model, name, record->spriteId);
        scene->RebuildActors(f.model->GetBand(), f.model, 0);
        return h;
    }
    // Adds the member and lets it drop into place idle.
    MusicianHandle* PlaceMember(const char* name, float energy = 7.0f) {
        MusicianHandle* h = AddMember(name, energy);
        f.model->SetMusicianState(h, kRoleIdle);
        Frames(120);
        return h;
    }
    // A member polishing in the idle studio, where a bark's bubble has its
    // fixed place.
    MusicianHandle* PlacePolisher(const char* name) {
        MusicianHandle* h = PlaceMember(name);
        f.model->SetPhase(kPhaseIdle);
        h->stateCode = kRolePolish;
        return h;
    }
    void Frame() {
        ActionManager::GetInstance().Update(kFrame);
        EventBus::GetInstance()->UpdateDelayed(kFrame);
        scene->Update(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // A touch at a room point (no camera: screen and room points agree).
    static TouchList Touch(float x, float y, float dx = 0.0f) { return {TouchPoint{{x, y}, {dx, 0.0f}}}; }
    Gantry::Vector2 WorldOf(MusicianHandle* h) {
        return {scene->FindMusicianActor(h)->GetPosition().x,
                scene->FindMusicianActor(h)->GetPosition().y + scene->GetRoomRoot()->GetPosition().y};
    }

    ModelTesting::ModelFixture f;
    BandModelRoomModel roomModel;
    RecordingSoundOutput sound;
    RecordingStudioHud hud;
    RecordingContextualMenu menu;
    RecordingHintMarkers markers;
    Gantry::SmartPtr<StudioScene> scene;
};

}  // namespace Tunemoor
