// Shared pieces of the studio room tests: a fake of what the room reads of
// the band model, a recording dresser, sprite frames in the cache and a
// capture of the debug log.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/RoomGlow.h"
#include "Source/Game/Scene/StudioRoom.h"
#include "engine/core/Debug.h"
#include "engine/core/text/HashName.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "tests/Source/Game/Scene/StudioSceneParts.h"

namespace Tunemoor {

// Each getter answers from the public fields below, so a test sets up a situation by assigning
// them, with no real band or song behind it.
class FakeRoomModel : public IStudioRoomModel {
public:
    uint32_t GetPhase() const override { return phase; }
    int32_t GetStat(const std::string& name) const override {
        // Looked up with find because the method is const, and so that a stat the test never set
        // reads as 0 without being added to the map.
        auto it = stats.find(name);
        return it != stats.end() ? it->second : 0;
    }
    std::vector<MusicianHandle*> GetBand() const override { return band; }
    int32_t GetRecordedActivity(const MusicianHandle& member) const override {
        // Keyed by the handle's address: another MusicianHandle with equal contents still reads 0.
        auto it = recorded.find(&member);
        return it != recorded.end() ? it->second : 0;
    }
    bool GetSongRatings(int32_t out[5]) const override {
        // Without a song the caller's array is left as it was, whatever ratings holds.
        if (!hasSong) return false;
        for (int i = 0; i < 5; ++i) out[i] = ratings[i];
        return true;
    }

    uint32_t phase = 0;
    std::map<std::string, int32_t> stats;
    std::vector<MusicianHandle*> band;
    std::map<const MusicianHandle*, int32_t> recorded;
    bool hasSong = false;
    int32_t ratings[5] = {};
};

class RecordingDresser : public IMusicianDresser {
public:
    void DressForActivity(MusicianHandle* member, uint32_t activity) override {
        // Calls are kept in order, repeats included, and the member itself is not changed.
        dressed.emplace_back(member, activity);
    }
    std::vector<std::pair<MusicianHandle*, uint32_t>> dressed;
};

inline std::vector<std::string>& CapturedDebug() {
    // One list for the whole test program, outliving each test, which is why SetUp empties it.
    static std::vector<std::string> lines;
    return lines;
}
inline void CaptureDebugLine(const char* text) {
    CapturedDebug().emplace_back(text);
}

class StudioRoomTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        Gantry::SpriteFrameCache::GetInstance().Clear();
        AnimationManager::GetInstance().Clear();
        ActionManager::GetInstance().Reset();
        CapturedDebug().clear();
        // Installed after the resets above, so whatever they log is not captured for the test.
        previousSink_ = Gantry::SetDebugSink(&CaptureDebugLine);
    }
    void TearDown() override {
        Gantry::SetDebugSink(previousSink_);
        // The room goes while the actions, animations and frames it may use are still there; the
        // managers are emptied after it.
        room.reset();
        ActionManager::GetInstance().Reset();
        AnimationManager::GetInstance().Clear();
        Gantry::SpriteFrameCache::GetInstance().Clear();
    }

    // A frame of the given size in the cache, drawn from a texture of the same size.
    void AddFrame(const std::string& name, float width = 20, float height = 10) {
        AddSizedFrame(texture_.Get(), name, width, height);
    }

    // Frames added from now on draw from `texture` (a size-only stand-in by default).
    void UseTexture(Gantry::Texture* texture) { texture_ = texture; }
    Gantry::Texture* FrameTexture() { return texture_.Get(); }

    void Load(const std::string& roomText, const std::string& nodesText) {
        room = StudioRoom::FromTexts(roomText, nodesText, &model);
        // Set once the room is built, so dressing done inside FromTexts cannot reach this
        // recorder.
        room->SetDresser(&dresser);
    }

    bool Logged(const std::string& part) const {
        // Matches a part of any line captured since SetUp, not only the latest.
        for (const std::string& line : CapturedDebug())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    FakeRoomModel model;
    RecordingDresser dresser;
    // Declared after model and dresser, so it is destroyed before them even when TearDown has not
    // reset it.
    std::unique_ptr<StudioRoom> room;

private:
    // Made with the fixture and not touched by SetUp, so a derived fixture may call UseTexture
    // before the base SetUp.
    Gantry::SmartPtr<Gantry::Texture> texture_{new SizedTexture()};
    Gantry::DebugSink previousSink_ = nullptr;
};

}  // namespace Tunemoor
