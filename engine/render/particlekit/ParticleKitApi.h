// The operation table through which the engine drives a particle kit. The
// engine's own kit (ParticleKit.cpp) fills it; tests install recording fakes.
// Handles are integers (files from 1, emitters from 1, 0 for none); setters
// answer kKitOk or kKitUnknownHandle.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Gantry {

constexpr int kKitOk = -1;
constexpr int kKitUnknownHandle = -2;
// What the "next" operations answer while they delivered something.
constexpr int kKitDelivered = -1;
constexpr int kKitNothing = 0;

struct KitFolderEntry {
    const char* name = nullptr;
    bool isEmitter = false;
};

enum KitAtlasChangeKind : int32_t {
    kAtlasNewPage = 0,
    kAtlasDeletePage = 1,
    kAtlasLoadImage = 2,
    kAtlasClearRect = 3,
};

struct KitAtlasChange {
    int32_t kind = kAtlasNewPage;
    int32_t page = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;  // page size for a new page
    const char* imageName = nullptr;              // a file to load, or null
    const uint8_t* imageData = nullptr;           // an image file in memory, or null
    size_t imageLength = 0;
    const char* pageName = nullptr;
};

struct KitTypeMode {
    int32_t mode = 0;  // 0 to 8; modes 3 and 8 use the values
    float values[3] = {0, 0, 0};
};

struct KitPortion {
    int32_t count = 0;
    int32_t page = 0;
    bool additive = false;
};

// One particle as the kit hands it out: 84 bytes.
struct KitParticle {
    struct Corner {
        float x, y, z, u, v;
    } corners[4];
    uint8_t colour[4];  // blue, green, red, alpha
};
static_assert(sizeof(KitParticle) == 84);

struct ParticleKitApi {
    int (*OpenFile)(const void* data, size_t size);
    void (*CloseFile)(int file);
    void (*SetFolder)(int file, const char* folder);
    bool (*FirstEntry)(int file, KitFolderEntry* entry);
    bool (*NextEntry)(int file, KitFolderEntry* entry);
    int (*LoadEmitter)(int file, const char* name);
    int (*DuplicateEmitter)(int emitter);
    void (*DeleteEmitter)(int emitter);
    void (*SetSwitch)(int value);
    void (*SetSetting)(float value);
    void (*BuildAtlas)(int width, int height, int step, float scale);
    int (*NextAtlasChange)(KitAtlasChange* change);

    int (*SetPosition)(int emitter, const float position[3]);
    int (*GetPosition)(int emitter, float position[3]);
    int (*SetRotation)(int emitter, const float quaternion[4]);
    int (*GetRotation)(int emitter, float quaternion[4]);
    int (*SetScale)(int emitter, float scale);
    float (*GetScale)(int emitter);
    const char* (*GetName)(int emitter);
    int (*SetOption)(int emitter, int option);
    int (*SetRandomMode)(int emitter, int on);
    int (*SetInterrupt)(int emitter, int on);
    int (*IsInterrupted)(int emitter);
    int (*Restart)(int emitter);
    int (*Stop)(int emitter);
    bool (*Update)(int emitter, double milliseconds);
    bool (*StepsWithGivenTime)(int emitter);
    double (*GetFixedStep)(int emitter);
    int (*GetTypeCount)(int emitter);
    float (*GetTypeProperty)(int emitter, int type);
    int (*SetTypeProperty)(int emitter, int type, float value);
    int (*SelectType)(int emitter, int type);
    int (*SetTypeMode)(const KitTypeMode* mode);
    int (*EndTypeSelection)();

    void (*SetDrawMatrix)(const float matrix[16]);
    int (*HasSomethingToDraw)(int emitter);
    int (*BeginVertices)(int emitter, KitPortion* portion);
    int (*NextParticle)(KitParticle* particle);
    int (*NextPortion)(KitPortion* portion);
};

// The table in use: the engine's kit unless a test installed its own.
const ParticleKitApi& ParticleKit();
// Installs a table (null restores the engine's kit); returns the previous one.
const ParticleKitApi* SetParticleKit(const ParticleKitApi* api);
const ParticleKitApi& EngineParticleKit();

}  // namespace Gantry
