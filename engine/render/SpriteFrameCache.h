// Named images cut from sprite sheets, kept process-wide by the hash of the
// frame name. Sheets come from binary sheet descriptions (".bin"), single
// texture files, and flipped or doubled copies asked for with "@" modifiers.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"
#include "engine/render/Texture.h"

namespace Gantry {

class SpriteFrame : public virtual RefCountedBase {
public:
    SpriteFrame() = default;
    void Init(Texture* frameTexture, const float* coords) {
        texture = frameTexture;
        for (int i = 0; i < 4; ++i) texCoords[i] = coords[i];
    }

    float texCoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // s0, t0, s1, t1
    SmartPtr<Texture> texture;
    bool rotated = false;
    float fullSize[2] = {0.0f, 0.0f};
    float textureSize[2] = {0.0f, 0.0f};
    float sourceRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // x0, y0, x1, y1 in pixels
    float offset[2] = {0.0f, 0.0f};
    AsciiString name;
    uint32_t sheetKey = 0;
};

class SpriteFrameCache {
public:
    static constexpr uint32_t kSheetVersion = 3;
    static constexpr uint32_t kEndTag = 5;

    static SpriteFrameCache& GetInstance();

    // A ".plist" name is read from "binaries/<name>.bin" (the tablet variant
    // "~iPad.bin" when there is one). Returns the sheet key, 0 when nothing
    // was loaded.
    uint32_t AddSpriteFramesWithFile(const char* sheetName, Texture* texture, const char* prefix);
    // A sheet is read once per file and prefix. A malformed file registers
    // nothing and is reported with its name and the offset of the fault.
    uint32_t readSpriteFramesFromBinaryFile(const char* fileName, uint32_t expectedVersion, Texture* texture,
                                            const char* prefix);
    // The same over a description already in memory, named by its file.
    uint32_t ReadSpriteFramesFromData(const char* fileName, const uint8_t* data, uint32_t size,
                                      uint32_t expectedVersion, Texture* texture, const char* prefix);
    SmartPtr<SpriteFrame> GetSpriteFrame(const char* name);
    // Told every name GetSpriteFrame finds no frame for (a check of what a
    // run draws that no loaded sheet holds). Kept across Clear().
    using MissHook = void (*)(const char* name);
    void SetMissHook(MissHook hook) { missHook_ = hook; }
    uint32_t AddTextureFile(const char* textureFileName);
    uint32_t AddSingleTextureFrame(Texture* texture, const char* name);
    void RemoveSpriteFramesFromSheet(uint32_t sheetKey);

    bool HasSheet(uint32_t sheetKey) const { return sheets.count(sheetKey) != 0; }
    size_t GetFrameCount() const { return frames.size(); }

    // Device answers the loader asks; the game sets the low-end flag from its
    // settings. A tablet override of -1 asks the platform.
    void SetLowEndDevice(bool lowEnd) { m_lowEnd = lowEnd; }
    void SetTabletOverride(int tablet) { m_tabletOverride = tablet; }
    // Forgets every frame and sheet and the device answers (tests).
    void Clear();

    // Fired after each sheet file is read, with that file's name.
    Event<Delegate<void(const std::vector<AsciiString>&)>> sheetLoaded;

    std::map<uint32_t, SmartPtr<SpriteFrame>> frames;
    std::map<uint32_t, SmartPtr<Texture>> sheets;

private:
    SpriteFrameCache() = default;
    bool IsTablet() const;
    SmartPtr<SpriteFrame> Missed(const char* name) const {
        if (missHook_ != nullptr) missHook_(name);
        return nullptr;
    }

    MissHook missHook_ = nullptr;

    bool m_lowEnd = false;
    int m_tabletOverride = -1;
};

}  // namespace Gantry
