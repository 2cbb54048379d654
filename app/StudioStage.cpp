/*
 * Builds the studio in two steps, first the room from its files, then the scene over that room,
 * and passes each update and draw on to the scene. CreateScene does nothing until CreateLayout has
 * made the room. The destructor takes the studio out of the shared objects before freeing what
 * they point at.
 */
#include "app/StudioStage.h"

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"

namespace Tunemoor {

StudioStage::~StudioStage() {
    if (input_) PointerInputDispatcher::GetInstance().RemoveListener(input_.get());
    BandModelSeams seams = BandModel::GetInstance()->GetSeams();
    // Cleared only while the seam still holds this stage's scene; a scene plugged in later stays.
    if (scene_ && seams.studio == scene_.Get()) {
        seams.studio = nullptr;
        BandModel::GetInstance()->SetSeams(seams);
    }
    ComponentGameLayerSprite::SetCamera(nullptr);
    SetHubSeams(nullptr, nullptr);
    // Users go before what they use: the input refers to the scene, and the scene was given a
    // plain pointer to the room.
    input_.reset();
    scene_ = nullptr;
    room_.reset();
}

void StudioStage::CreateLayout(const char* layoutFile, const char* nodesFile) {
    if (!room_) room_ = std::make_unique<StudioRoom>(layoutFile, nodesFile);
}

void StudioStage::CreateScene() {
    if (scene_ || !room_) return;
    scene_ = new StudioScene();
    scene_->SetRoom(room_.get());
    scene_->SetCamera(camera_);
    scene_->SetHud(hud_);
    scene_->SetHintMarkers(markers_);
    scene_->Load();
    input_ = std::make_unique<StudioPointerInput>(*scene_, camera_);
    PointerInputDispatcher::GetInstance().AddListener(input_.get());
    ComponentGameLayerSprite::SetCamera(camera_);
    BandModelSeams seams = BandModel::GetInstance()->GetSeams();
    seams.studio = scene_.Get();
    BandModel::GetInstance()->SetSeams(seams);
    // The hub's first HUD entrance waits for the room it slides in over.
    BandModel::GetInstance()->SetStudioSetUp(true);
}

void StudioStage::SetHubSeams(IStudioHud* hud, IHintMarkers* markers) {
    hud_ = hud;
    markers_ = markers;
    if (!scene_) return;
    scene_->SetHud(hud);
    scene_->SetHintMarkers(markers);
}

void StudioStage::Update(float dt) {
    if (scene_) scene_->Update(dt);
}

void StudioStage::Render() {
    if (scene_) scene_->Draw();
}

}  // namespace Tunemoor
