// One studio frame with five musicians recording: cable glows in flight,
// inspirado pickups, the crowd at its top level. The scene sits over the test
// room and the real model on the scene tests' recording fakes.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/StudioRoom.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SongRecord.h"
#include "bench/BenchRenderer.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "tests/Source/Game/ModelFakes.h"
#include "tests/Source/Game/Scene/RecordingSoundOutput.h"
#include "tests/Source/Game/Scene/StudioSceneParts.h"

namespace Tunemoor {
namespace {

// Times the update and the draw of a studio scene whose five musicians are recording. StudioBench
// joins a model, a room and a scene, then plays the band into the recording phase before any
// timing starts. Both benchmarks step it with Frame and call RestartRecording when CycleDone
// reports that the work cycle is about to wrap. The frame cache, animation manager and action
// manager are shared singletons that the bench clears as it starts and ends, so two benches must
// not be alive together.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMusicians = 5;
constexpr int32_t kTopFame = 6000000;
// A fresh pair of pickups this often keeps some in flight.
constexpr int kPickupEveryFrames = 30;
// Work progress goes round in this many frames, so glows keep leaving.
constexpr int kWorkCycleFrames = 600;

// Keeps the song that AddSong hands to its completion; song stays null until the callback runs, so
// it is checked before use.
struct SongCatcher {
    SongRecord* song = nullptr;
    void On(intptr_t, SongRecord* s, BandModel*, int) { song = s; }
};

class StudioBench {
public:
    // With a texture, the frames draw from it instead of a size-only stand-in.
    explicit StudioBench(Gantry::Texture* texture = nullptr) {
        if (texture != nullptr) texture_ = texture;
        // Google Benchmark may call a benchmark function several times with growing iteration
        // counts, each building a new bench, so the shared tables are emptied before the frames
        // are added again.
        Gantry::SpriteFrameCache::GetInstance().Clear();
        AnimationManager::GetInstance().Clear();
        ActionManager::GetInstance().Reset();
        ResetStudioSceneTables();
        AddStudioSceneFrames(texture_.Get());
        room_ = StudioRoom::FromTexts(ReadStudioFixture("scene_room.json"),
                                      ReadStudioFixture("scene_nodes.json"), &roomModel_);
        menu_.available = false;
        scene_ = MakeStudioScene(room_.get(), &hud_, &menu_, &markers_);
        // The seams are read, changed and set back as a whole, so the fixture's other seams keep
        // their values.
        BandModelSeams seams = f_.model->GetSeams();
        seams.studio = scene_.Get();
        f_.model->SetSeams(seams);

        SongCatcher catcher;
        f_.model->AddSong(BandModel::SongCompletion(&catcher, &SongCatcher::On));
        const uint32_t roles[kMusicians] = {kRoleSinger, kRoleGuitar, kRoleDrums, kRoleKeys, kRoleBass};
        if (catcher.song != nullptr)
            for (uint32_t role : roles) catcher.song->phaseAttributes[role] = {30, 30, 30, 30, 30};
        const char* names[kMusicians] = {"Tiny Huge", "Ada Vox", "Bo Riff", "Cy Keys", "Di Low"};
        for (int i = 0; i < kMusicians; ++i) {
            MusicianRecord* record = NewMusicianRecord(names[i]);
            record->energy = 7.0f;
            record->spriteId = i + 1;  // the model keys its band by id
            f_.server->GetPlayer().band.push_back(record);
            // Handles are stored in the order of names, and RestartRecording pairs members_[i]
            // with roles[i], so the lists must stay in step: members_[2], Bo Riff, gets the drums.
            members_[i] = BandModelTestAccess::AddBandHandle(*f_.model, names[i], record->spriteId);
            scene_->RebuildActors(f_.model->GetBand(), f_.model, 0);
        }
        for (MusicianHandle* h : members_) f_.model->SetMusicianState(h, kRoleIdle);
        // At 1/60 of a second a frame, 120 frames give the idle band two seconds to settle. The
        // 120 after the restart add two seconds of recording, so timing starts at frame 121 with
        // four pickups already spawned.
        Frames(120);
        scene_->UpdateCrowd(kTopFame);
        RestartRecording();
        Frames(120);
    }
    // The band takes its places again for a fresh recording phase, whose
    // points have not been released yet.
    void RestartRecording() {
        const uint32_t roles[kMusicians] = {kRoleSinger, kRoleGuitar, kRoleDrums, kRoleKeys, kRoleBass};
        // Every musician goes idle before the phases change and takes a role only once the
        // recording phase is set; frame_ then returns to 0 so that work progress starts afresh
        // with the phase.
        for (MusicianHandle* h : members_) f_.model->SetMusicianState(h, kRoleIdle);
        f_.model->SetPhase(kPhaseAssignRecording);
        f_.model->SetPhase(kPhaseRecording);
        for (int i = 0; i < kMusicians; ++i) f_.model->SetMusicianState(members_[i], roles[i]);
        frame_ = 0;
    }
    // True at frame 599, since the next Frame would compute 600 % 600 and drop the progress from
    // 599/600 to 0 in the middle of a phase.
    bool CycleDone() const { return frame_ + 1 >= kWorkCycleFrames; }
    ~StudioBench() {
        // The model lives in f_, which outlasts the scene, so its pointer to the scene is cleared
        // first. The scene is let go before the room it was built on, and the shared managers are
        // emptied last.
        BandModelSeams seams = f_.model->GetSeams();
        seams.studio = nullptr;
        f_.model->SetSeams(seams);
        scene_ = nullptr;
        ResetStudioSceneTables();
        room_.reset();
        ActionManager::GetInstance().Reset();
        AnimationManager::GetInstance().Clear();
        Gantry::SpriteFrameCache::GetInstance().Clear();
    }

    void Frame() {
        ++frame_;
        if (frame_ % kPickupEveryFrames == 0) {
            // Pickups go round the band: frame 90 gives 90 / 30 = 3 and so members_[3], and frame
            // 150 gives 5 % 5, back to members_[0].
            MusicianHandle* h = members_[(frame_ / kPickupEveryFrames) % kMusicians];
            h->counter = 2;
            scene_->SpawnInspiradoPickup(h);
        }
        // The cast keeps the division in floating point: frame 300 gives 0.5, where integers would
        // give 0.
        scene_->UpdateWork(kFrame, static_cast<float>(frame_ % kWorkCycleFrames) / kWorkCycleFrames);
        ActionManager::GetInstance().Update(kFrame);
        EventBus::GetInstance()->UpdateDelayed(kFrame);
        scene_->Update(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    StudioScene& Scene() { return *scene_; }
    int32_t CrowdLevel() const { return scene_->GetCrowdLevel(); }
    size_t Actors() const { return scene_->GetActors().size(); }

private:
    ModelTesting::ModelFixture f_;
    BandModelRoomModel roomModel_;
    RecordingSoundOutput sound_;
    RecordingStudioHud hud_;
    RecordingContextualMenu menu_;
    RecordingHintMarkers markers_;
    Gantry::SmartPtr<Gantry::Texture> texture_{new SizedTexture()};
    std::unique_ptr<StudioRoom> room_;
    Gantry::SmartPtr<StudioScene> scene_;
    MusicianHandle* members_[kMusicians] = {};
    int frame_ = 0;
};

void BM_StudioUpdateFiveRecording(benchmark::State& state) {
    StudioBench bench;
    if (bench.Actors() != kMusicians) {
        state.SkipWithError(
            ("the band did not come up: " + std::to_string(bench.Actors()) + " actors").c_str());
        return;
    }
    // The pool size counts idle glows, so its lowest value after a frame marks the most in flight:
    // a pool that dips 3 below kGlowPoolSize reports 3.
    size_t fewestIdleGlows = bench.Scene().GetGlowPoolSize();
    for (auto _ : state) {
        if (bench.CycleDone()) {
            state.PauseTiming();
            bench.RestartRecording();
            state.ResumeTiming();
        }
        bench.Frame();
        fewestIdleGlows = std::min(fewestIdleGlows, bench.Scene().GetGlowPoolSize());
    }
    state.counters["glows_in_flight_max"] = static_cast<double>(kGlowPoolSize - fewestIdleGlows);
    state.counters["crowd"] = static_cast<double>(bench.CrowdLevel());
    state.counters["actors"] = static_cast<double>(bench.Actors());
    state.counters["workers"] = static_cast<double>(bench.Scene().GetWorkRecords().size());
}
BENCHMARK(BM_StudioUpdateFiveRecording)->Unit(benchmark::kMicrosecond);

constexpr int kViewWidth = 1024;
constexpr int kViewHeight = 768;
constexpr int kTextureSide = 64;
constexpr int kBatchLayers = 2;
constexpr int kBatchSprites = 4096;

// The scene's draw on the headless GL, the frames on one small white texture;
// the update between draws is not timed.
void BM_StudioDrawFiveRecording(benchmark::State& state) {
    // Declared first so that it is destroyed last: the bench and the texture go while their GL
    // context still exists.
    BenchEglContext egl(kViewWidth, kViewHeight);
    if (!StartBenchRenderer(egl, kViewWidth, kViewHeight)) {
        state.SkipWithError("no GL context or shaders");
        return;
    }
    std::vector<uint8_t> white(kTextureSide * kTextureSide * 4, 0xff);
    Gantry::TextureFormat format;
    format.pixelFormat = Gantry::PixelFormats::kRGBA8888;
    format.width = format.height = kTextureSide;
    Gantry::SmartPtr<Gantry::TextureSource> source(
        new Gantry::MemoryBlockTextureSource(format, white.data(), white.size()));
    Gantry::SmartPtr<Gantry::Texture> texture = Gantry::Texture2D::Create(source.Get(), 0, 1);
    if (!texture || texture->GetGLName() == 0) {
        state.SkipWithError("texture not made");
        return;
    }
    const int capacities[kBatchLayers] = {kBatchSprites, kBatchSprites};
    Gantry::SpriteBatch& batch = Gantry::SpriteBatch::GetInstance();
    batch.Init(kBatchLayers, capacities);
    float ortho[16];
    Gantry::BuildOrthoMatrix(kViewHeight, 0, 0, kViewWidth, -1, 1, ortho);
    StudioBench bench(texture.Get());
    Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
    for (auto _ : state) {
        state.PauseTiming();
        if (bench.CycleDone()) bench.RestartRecording();
        bench.Frame();
        state.ResumeTiming();
        device.BeginFrame();
        device.SetDepthTestEnabled(0);
        device.SetDepthWrite(0);
        batch.Begin();
        batch.SetLayerTransform(0, ortho);
        batch.SetCurrentLayer(0);
        bench.Scene().Draw();
        batch.Flush(Gantry::kFlushInSubmissionOrder, nullptr);
        device.FinishFrame();
        device.EndFrame();
        uint8_t pixel[4];
        // Reading a pixel forces the queued drawing to finish inside the timed part; without it
        // the loop could measure little more than issuing the commands.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel[0]);
    }
    // Share of the last frame's pixels the scene covered, to show it drew.
    std::vector<uint8_t> frame(static_cast<size_t>(kViewWidth) * kViewHeight * 4);
    glReadPixels(0, 0, kViewWidth, kViewHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    size_t lit = 0;
    // A pixel is lit when red, green or blue is nonzero; alpha is left out. Of 1024 x 768 = 786432
    // pixels, 196608 lit ones give a share of 0.25.
    for (size_t i = 0; i < frame.size(); i += 4) lit += (frame[i] | frame[i + 1] | frame[i + 2]) != 0 ? 1 : 0;
    state.counters["lit_share"] = static_cast<double>(lit) / (kViewWidth * kViewHeight);
}
// Wall-clock time is used because a software GL may draw on its own threads, which the CPU time of
// the benchmark's thread would miss.
BENCHMARK(BM_StudioDrawFiveRecording)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace Tunemoor

BENCHMARK_MAIN();
