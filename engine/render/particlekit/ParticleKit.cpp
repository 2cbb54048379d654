/*
 * Simulates particle effects on the CPU and hands them out as textured quads through a table of
 * plain functions. One static Kit holds the open files, the emitters, the queue of atlas changes
 * and the drawing cursor, and callers reach files and emitters by integer handles. An opened file
 * supplies effect descriptions, and loading one copies it into an emitter that Update then ages,
 * moves and refills. BuildAtlas packs the images of the open files and queues the page changes
 * that NextAtlasChange delivers. It has to run before drawing, because BeginVertices yields an
 * empty portion for an image without a place; after that NextParticle walks the live particles one
 * by one.
 */
#include "engine/render/particlekit/ParticleKit.h"

#include "engine/render/PixelFormat.h"
#include "engine/render/TextureWriter.h"
#include "engine/render/particlekit/PtcFormat.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Gantry {

namespace {

// A fixed seed makes runs repeat: ResetParticleKit seeds the kit's own generator with it again.
constexpr uint32_t kDefaultSeed = 0x5EED1234u;
constexpr double kFixedStepMs = 1000.0 / 60.0;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Position and velocity are final once born: moving, turning or scaling the emitter later leaves
// living particles as they are.
struct KitParticleState {
    float x, y, z;
    float vx, vy, vz;
    float age;
    float size;  // scale at birth
};

// An image's rectangle in page pixels. It stays unplaced until BuildAtlas runs, and also when the
// image is larger than a page.
struct Placement {
    int32_t page = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool placed = false;
};

// Cursors are kept by folder path, so a listing resumes where it stopped after a visit to another
// folder. Placements run parallel to the images of the effects.
struct KitFile {
    PtcFile effects;
    std::string folder;                     // current folder, "" the root
    std::map<std::string, size_t> cursors;  // next entry per folder
    std::vector<Placement> placements;      // per image
};

// The parameters are a copy, so the emitter goes on simulating after its file is closed; drawing
// still needs the file for the image's placement.
struct KitEmitter {
    int file = 0;
    PtcEmitter params;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale = 1.0f;
    int option = 0;
    bool randomMode = false;
    bool interrupted = false;
    bool stopped = false;
    double time = 0;
    // Carries fractions between updates: at a rate of 30 and steps of 1/60 s each update adds 0.5,
    // so one particle is born every second update.
    float pending = 0;  // particles owed to the rate
    float typeProperty = 1.0f;
    KitTypeMode typeMode;
    std::vector<KitParticleState> particles;  // reserved for the most alive
};

// The raw pointers to the drawing and selected emitters point into the emitter map, so whatever
// removes an emitter must clear them first. Handle counters only grow, so a deleted handle is not
// given out again.
struct Kit {
    std::map<int, std::unique_ptr<KitFile>> files;
    std::map<int, std::unique_ptr<KitEmitter>> emitters;
    int nextFile = 1;
    int nextEmitter = 1;
    int switchValue = 0;
    float setting = 1.0f;
    int pageCount = 0;
    std::vector<KitAtlasChange> changes;
    std::vector<std::vector<uint8_t>> changeImages;  // keeps delivered image bytes alive
    std::vector<std::string> pageNames;
    size_t nextChange = 0;
    float drawMatrix[16] = {};
    KitEmitter* drawing = nullptr;
    size_t drawIndex = 0;
    KitEmitter* selected = nullptr;
    int selectedType = -1;
    MersenneTwister ownRandom{kDefaultSeed};
    RandomSource* random = nullptr;
    std::vector<std::string> entryNames;  // storage for the last folder entry
};

Kit& K() {
    static Kit kit;
    return kit;
}

// Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and stays below
// 1; the largest is 16777215/16777216.
float Random01() {
    Kit& kit = K();
    RandomSource& r = kit.random != nullptr ? *kit.random : kit.ownRandom;
    return float(r.NextU32() >> 8) / float(1u << 24);
}

// Handles start at 1, so 0 is not found and gives null like a deleted one.
KitEmitter* Find(int handle) {
    auto it = K().emitters.find(handle);
    return it == K().emitters.end() ? nullptr : it->second.get();
}

KitFile* FindFile(int handle) {
    auto it = K().files.find(handle);
    return it == K().files.end() ? nullptr : it->second.get();
}

// Subfolders directly below `folder` and emitters in it, in file order.
std::vector<KitFolderEntry> ListFolder(KitFile& file, const std::string& folder,
                                       std::vector<std::string>& names) {
    std::vector<KitFolderEntry> entries;
    names.clear();
    std::vector<std::pair<std::string, bool>> found;
    // The trailing slash keeps "fxtra" from counting as a child of "fx". At the root the prefix is
    // empty and matches every folder.
    const std::string prefix = folder.empty() ? "" : folder + "/";
    for (const PtcEmitter& e : file.effects.emitters) {
        if (e.folder == folder) {
            found.emplace_back(e.name, true);
        } else if (e.folder.compare(0, prefix.size(), prefix) == 0 && e.folder.size() > prefix.size()) {
            // Only the next path step counts: below "fx", an emitter in "fx/fire/big" leaves
            // "fire/big" and is listed as the subfolder "fire".
            const std::string rest = e.folder.substr(prefix.size());
            const std::string child = rest.substr(0, rest.find('/'));
            // The flag is part of the comparison, so a subfolder is listed once, yet an emitter of
            // the same name keeps its own entry.
            if (std::find(found.begin(), found.end(), std::make_pair(child, false)) == found.end())
                found.emplace_back(child, false);
        }
    }
    // All names are stored before the first c_str() is taken, since a growing vector would move
    // the strings and leave the entries dangling.
    names.reserve(found.size());
    for (const auto& f : found) names.push_back(f.first);
    for (size_t i = 0; i < found.size(); ++i) entries.push_back({names[i].c_str(), found[i].second});
    return entries;
}

// The name handed out lives in storage shared by all files, so it is valid only until the next
// FirstEntry or NextEntry that finds its file.
bool Entry(int handle, KitFolderEntry* entry, bool first) {
    KitFile* file = FindFile(handle);
    if (file == nullptr || entry == nullptr) return false;
    // A folder seen for the first time gets a cursor at 0, so NextEntry also works without a
    // FirstEntry before it.
    size_t& cursor = file->cursors[file->folder];
    if (first) cursor = 0;
    const std::vector<KitFolderEntry> entries = ListFolder(*file, file->folder, K().entryNames);
    if (cursor >= entries.size()) {
        *entry = {};
        return false;
    }
    *entry = entries[cursor++];
    return true;
}

// Returns 0 when the data is null or cannot be read, and uses up no handle then.
int OpenFile(const void* data, size_t size) {
    auto file = std::make_unique<KitFile>();
    if (data == nullptr || !ReadPtc(static_cast<const uint8_t*>(data), size, &file->effects, nullptr))
        return 0;
    file->placements.resize(file->effects.images.size());
    const int handle = K().nextFile++;
    K().files[handle] = std::move(file);
    return handle;
}

void CloseFile(int handle) {
    K().files.erase(handle);
}

// Null or an empty name goes to the root, ".." goes up one level, and other names are appended:
// "b" inside "a" gives "a/b". The name isn't checked; an unknown folder simply lists nothing.
void SetFolder(int handle, const char* folder) {
    KitFile* file = FindFile(handle);
    if (file == nullptr) return;
    const std::string name = folder != nullptr ? folder : "";
    if (name.empty()) {
        file->folder.clear();
    } else if (name == "..") {
        // Without a slash the folder is directly below the root or the root itself, and both lead
        // to the root.
        const size_t slash = file->folder.rfind('/');
        file->folder = slash == std::string::npos ? "" : file->folder.substr(0, slash);
    } else {
        file->folder = file->folder.empty() ? name : file->folder + "/" + name;
    }
}

bool FirstEntry(int file, KitFolderEntry* entry) {
    return Entry(file, entry, true);
}
bool NextEntry(int file, KitFolderEntry* entry) {
    return Entry(file, entry, false);
}

int AddEmitter(int file, const PtcEmitter& params) {
    auto emitter = std::make_unique<KitEmitter>();
    emitter->file = file;
    emitter->params = params;
    // Update spawns only below this limit, so the list does not reallocate while particles are
    // added.
    emitter->particles.reserve(params.maxParticles);
    const int handle = K().nextEmitter++;
    K().emitters[handle] = std::move(emitter);
    return handle;
}

// Looks only in the file's current folder, so SetFolder comes first. The first of several equal
// names wins, and each call makes an independent emitter.
int LoadEmitter(int handle, const char* name) {
    KitFile* file = FindFile(handle);
    if (file == nullptr || name == nullptr) return 0;
    for (const PtcEmitter& e : file->effects.emitters) {
        if (e.folder == file->folder && e.name == name) return AddEmitter(handle, e);
    }
    return 0;
}

// The copy takes over the placement and type settings but starts with no particles and its clock
// at zero.
int DuplicateEmitter(int handle) {
    KitEmitter* source = Find(handle);
    if (source == nullptr) return 0;
    // The source pointer survives this insertion because the map holds emitters through
    // unique_ptr.
    const int copy = AddEmitter(source->file, source->params);
    KitEmitter* e = Find(copy);
    std::copy(source->position, source->position + 3, e->position);
    std::copy(source->rotation, source->rotation + 4, e->rotation);
    e->scale = source->scale;
    e->option = source->option;
    e->typeProperty = source->typeProperty;
    e->typeMode = source->typeMode;
    return copy;
}

void DeleteEmitter(int handle) {
    // Both pointers must go before the erase, or NextParticle and SetTypeMode would reach a freed
    // emitter.
    if (K().drawing == Find(handle)) K().drawing = nullptr;
    if (K().selected == Find(handle)) K().selected = nullptr;
    K().emitters.erase(handle);
}

void SetSwitch(int value) {
    K().switchValue = value;
}
void SetSetting(float value) {
    K().setting = value;
}

void PushChange(const KitAtlasChange& change) {
    K().changes.push_back(change);
}

// Shelf packing of every image of every open file, `step` pixels apart.
void BuildAtlas(int width, int height, int step, float) {
    Kit& kit = K();
    // This frees the image bytes and page names that delivered changes point to, so the receiver
    // must have used them before the next build.
    kit.changes.clear();
    kit.changeImages.clear();
    kit.nextChange = 0;
    // Deletions of the old pages are queued first, because the new pages reuse the same numbers
    // from 0.
    for (int page = kit.pageCount - 1; page >= 0; --page) {
        KitAtlasChange remove;
        remove.kind = kAtlasDeletePage;
        remove.page = page;
        PushChange(remove);
    }
    kit.pageCount = 0;
    kit.pageNames.clear();
    // With no usable page size only the deletions remain in the queue.
    if (width <= 0 || height <= 0) return;
    const int gap = std::max(step, 0);
    int x = 0, y = 0, shelf = 0, page = -1;
    std::vector<std::pair<KitFile*, size_t>> order;
    // Files come in handle order and images in file order, unsorted, so the same files give the
    // same layout.
    for (auto& f : kit.files) {
        for (size_t i = 0; i < f.second->effects.images.size(); ++i) order.emplace_back(f.second.get(), i);
    }
    kit.pageNames.reserve(order.size() + 1);
    kit.changeImages.reserve(order.size());
    // The size put in here is provisional; the last loop shrinks it once the page's content is
    // known.
    auto newPage = [&] {
        ++page;
        x = y = shelf = 0;
        kit.pageNames.push_back("particles" + std::to_string(page));
        KitAtlasChange add;
        add.kind = kAtlasNewPage;
        add.page = page;
        add.width = width;
        add.height = height;
        PushChange(add);
    };
    for (auto& [file, index] : order) {
        const PtcImage& image = file->effects.images[index];
        Placement& p = file->placements[index];
        // Forgets the place from an earlier build, so an image too large for a page ends up
        // unplaced.
        p = {};
        if (image.width > width || image.height > height) continue;
        if (page < 0) newPage();
        // Starts a new shelf below the tallest image of the current one. With width 64 and gap 1,
        // a 40x10 image sits at (0,0) and leaves x at 41; a 30x20 image would reach 71, so it goes
        // to (0,11).
        if (x + image.width > width) {
            x = 0;
            y += shelf + gap;
            shelf = 0;
        }
        // The image is known to fit an empty page, so one new page is enough.
        if (y + image.height > height) newPage();
        p = {page, x, y, image.width, image.height, true};
        x += image.width + gap;
        shelf = std::max(shelf, int(image.height));

        BufferTextureImage tex;
        tex.Format.pixelFormat = PixelFormats::kRGBA8888;
        tex.Format.width = image.width;
        tex.Format.height = image.height;
        tex.Format.contentWidth = image.width;
        tex.Format.contentHeight = image.height;
        tex.Bytes = image.rgba;
        std::vector<uint8_t> encoded;
        if (!EncodeTextureImage(tex, &encoded)) continue;
        kit.changeImages.push_back(std::move(encoded));
        KitAtlasChange load;
        load.kind = kAtlasLoadImage;
        load.page = page;
        load.x = p.x;
        load.y = p.y;
        load.width = p.width;
        load.height = p.height;
        // Points into the inner vector's heap buffer, which stays put while the outer vector holds
        // it.
        load.imageData = kit.changeImages.back().data();
        load.imageLength = kit.changeImages.back().size();
        PushChange(load);
    }
    kit.pageCount = page + 1;
    // A page is made only as large as what it holds needs (in powers of two,
    // never above the size asked for): the game's few small images would
    // otherwise sit in a mostly empty page of several megabytes. Texture
    // coordinates are worked out from the page's size as made.
    std::vector<std::pair<int, int>> extent(size_t(kit.pageCount), {1, 1});
    // Finds the furthest right and bottom edge used on each page; the gap after the last image
    // doesn't count.
    for (const KitAtlasChange& c : kit.changes) {
        if (c.kind != kAtlasLoadImage) continue;
        auto& [w, h] = extent[size_t(c.page)];
        w = std::max(w, c.x + c.width);
        h = std::max(h, c.y + c.height);
    }
    // Needing 300 of 1024 gives 512. Needing 600 of 700 doubles to 1024 and is cut to 700, so a
    // capped side need not be a power of two.
    const auto fit = [](int needed, int asked) {
        int side = 1;
        while (side < needed && side < asked) side *= 2;
        return std::min(side, asked);
    };
    for (KitAtlasChange& c : kit.changes) {
        if (c.kind != kAtlasNewPage) continue;
        // Taken only now that no more names are added, so the pointer holds until the next build
        // or reset.
        c.pageName = kit.pageNames[size_t(c.page)].c_str();
        c.width = fit(extent[size_t(c.page)].first, width);
        c.height = fit(extent[size_t(c.page)].second, height);
    }
}

// Delivers each change once, in order, until kKitNothing. Delivered changes stay in the list
// because NextParticle reads page sizes from them.
int NextAtlasChange(KitAtlasChange* change) {
    Kit& kit = K();
    if (change == nullptr || kit.nextChange >= kit.changes.size()) return kKitNothing;
    *change = kit.changes[kit.nextChange++];
    return kKitDelivered;
}

// Declares e and may return from the enclosing function, so it fits only functions returning a kit
// status and can't be the body of an unbraced if.
#define KIT_EMITTER_OR_FAIL(handle) \
    KitEmitter* e = Find(handle);   \
    if (e == nullptr) return kKitUnknownHandle

int SetPosition(int h, const float p[3]) {
    KIT_EMITTER_OR_FAIL(h);
    std::copy(p, p + 3, e->position);
    return kKitOk;
}
int GetPosition(int h, float p[3]) {
    KIT_EMITTER_OR_FAIL(h);
    std::copy(e->position, e->position + 3, p);
    return kKitOk;
}
// Stored as x, y, z, w without normalising; Rotate expects unit length.
int SetRotation(int h, const float q[4]) {
    KIT_EMITTER_OR_FAIL(h);
    std::copy(q, q + 4, e->rotation);
    return kKitOk;
}
int GetRotation(int h, float q[4]) {
    KIT_EMITTER_OR_FAIL(h);
    std::copy(e->rotation, e->rotation + 4, q);
    return kKitOk;
}
int SetScale(int h, float scale) {
    KIT_EMITTER_OR_FAIL(h);
    e->scale = scale;
    return kKitOk;
}
float GetScale(int h) {
    KitEmitter* e = Find(h);
    return e != nullptr ? e->scale : 1.0f;
}
// The pointer belongs to the emitter and ends with DeleteEmitter.
const char* GetName(int h) {
    KitEmitter* e = Find(h);
    return e != nullptr ? e->params.name.c_str() : "";
}
int SetOption(int h, int option) {
    KIT_EMITTER_OR_FAIL(h);
    e->option = option;
    return kKitOk;
}
int SetRandomMode(int h, int on) {
    KIT_EMITTER_OR_FAIL(h);
    e->randomMode = on != 0;
    return kKitOk;
}
// Halts births only: living particles age and fade out, and the emitter's clock runs on. Stop
// instead removes them at once.
int SetInterrupt(int h, int on) {
    KIT_EMITTER_OR_FAIL(h);
    e->interrupted = on != 0;
    return kKitOk;
}
int IsInterrupted(int h) {
    KitEmitter* e = Find(h);
    return e != nullptr && e->interrupted ? 1 : 0;
}
// Clears the run state but keeps position, rotation, scale and type settings. It is also the way
// back after Stop.
int Restart(int h) {
    KIT_EMITTER_OR_FAIL(h);
    e->particles.clear();
    e->time = 0;
    e->pending = 0;
    e->stopped = false;
    e->interrupted = false;
    return kKitOk;
}
int Stop(int h) {
    KIT_EMITTER_OR_FAIL(h);
    e->particles.clear();
    e->stopped = true;
    return kKitOk;
}

// Turns (x, y, z) by the unit quaternion q.
void Rotate(const float q[4], float v[3]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // With q's vector part called u, t = 2(u x v) and the result is v + w t + u x t, which avoids
    // building a matrix. A quarter turn about z takes (1,0,0) to (0,1,0).
    const float tx = 2 * (y * v[2] - z * v[1]);
    const float ty = 2 * (z * v[0] - x * v[2]);
    const float tz = 2 * (x * v[1] - y * v[0]);
    const float rx = v[0] + w * tx + (y * tz - z * ty);
    const float ry = v[1] + w * ty + (z * tx - x * tz);
    const float rz = v[2] + w * tz + (x * ty - y * tx);
    // Written back only after all three are computed, since each needs the old values.
    v[0] = rx, v[1] = ry, v[2] = rz;
}

void Spawn(KitEmitter& e) {
    const PtcEmitter& p = e.params;
    // The spread is the full width of the fan: direction 90 and spread 40 give angles from 70 up
    // to 110 degrees. The angle draws its random number before the speed does; swapping them
    // changes every seeded run.
    const float angle = (p.direction + p.spread * (Random01() - 0.5f)) * kDegreesToRadians;
    const float speed = (p.speedMin + (p.speedMax - p.speedMin) * Random01()) * e.scale;
    float v[3] = {std::cos(angle) * speed, std::sin(angle) * speed, 0};
    // The fan lies in the XY plane until the emitter's rotation tilts it.
    Rotate(e.rotation, v);
    e.particles.push_back({e.position[0], e.position[1], e.position[2], v[0], v[1], v[2], 0, e.scale});
}

// Returns whether the emitter still has something to do; false means unknown, stopped, or past its
// duration with no particle left.
bool Update(int h, double ms) {
    KitEmitter* e = Find(h);
    if (e == nullptr || e->stopped) return false;
    const float dt = float(ms / 1000.0);
    const PtcEmitter& p = e->params;
    e->time += dt;
    auto& ps = e->particles;
    for (size_t i = 0; i < ps.size();) {
        KitParticleState& s = ps[i];
        s.age += dt;
        if (s.age >= p.lifetime) {
            // The last particle fills the gap and i stays, so the moved one is handled in this
            // same pass. This is cheap but changes the drawing order.
            s = ps.back();
            ps.pop_back();
            continue;
        }
        // Velocity changes before position, so gravity acts within the same step. It pulls along y
        // whatever the emitter's rotation, and scales with the birth size as the speed does.
        s.vy += p.gravity * s.size * dt;
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        s.z += s.vz * dt;
        ++i;
    }
    // A duration of zero or less emits without end.
    const bool emitting = !e->interrupted && (p.duration <= 0 || e->time <= p.duration);
    if (emitting) {
        // Never owe more than the emitter can hold: a long step must not spin.
        e->pending = std::min(e->pending + p.rate * dt, float(p.maxParticles) + 1.0f);
        // The debt is paid even when the emitter is full, so no burst follows later. With room for
        // 10, rate 100 and a 1 s step, 11 are owed: an empty emitter spawns ten and drops one.
        while (e->pending >= 1.0f) {
            e->pending -= 1.0f;
            if (ps.size() < p.maxParticles) Spawn(*e);
        }
    }
    // An interrupted emitter answers true even when empty, so a pause isn't mistaken for its end.
    return emitting || !ps.empty() || e->interrupted;
}

bool StepsWithGivenTime(int) {
    return true;
}
double GetFixedStep(int) {
    return kFixedStepMs;
}
// Each emitter has a single type, index 0; the other type operations accept different indices but
// store nothing for them.
int GetTypeCount(int h) {
    return Find(h) != nullptr ? 1 : 0;
}
float GetTypeProperty(int h, int type) {
    KitEmitter* e = Find(h);
    return e != nullptr && type == 0 ? e->typeProperty : 1.0f;
}
int SetTypeProperty(int h, int type, float value) {
    KIT_EMITTER_OR_FAIL(h);
    if (type == 0) e->typeProperty = value;
    return kKitOk;
}
// Opens a selection that SetTypeMode writes to until EndTypeSelection; a later SelectType replaces
// it.
int SelectType(int h, int type) {
    KIT_EMITTER_OR_FAIL(h);
    K().selected = e;
    K().selectedType = type;
    return kKitOk;
}
int SetTypeMode(const KitTypeMode* mode) {
    if (K().selected == nullptr || mode == nullptr) return kKitUnknownHandle;
    if (K().selectedType == 0) K().selected->typeMode = *mode;
    return kKitOk;
}
int EndTypeSelection() {
    K().selected = nullptr;
    K().selectedType = -1;
    return kKitOk;
}

void SetDrawMatrix(const float m[16]) {
    std::copy(m, m + 16, K().drawMatrix);
}

// Looks only at living particles, so it can answer 1 while BeginVertices gives a count of 0.
int HasSomethingToDraw(int h) {
    KitEmitter* e = Find(h);
    return e != nullptr && !e->particles.empty() ? 1 : 0;
}

int BeginVertices(int h, KitPortion* portion) {
    Kit& kit = K();
    KitEmitter* e = Find(h);
    *portion = {};
    // Cleared before any early return, so NextParticle delivers nothing after a failed or empty
    // start.
    kit.drawing = nullptr;
    if (e == nullptr) return kKitUnknownHandle;
    KitFile* file = FindFile(e->file);
    // A closed file or an unplaced image is no error: the portion just stays empty.
    if (file == nullptr || !file->placements[e->params.image].placed) return kKitOk;
    kit.drawing = e;
    kit.drawIndex = 0;
    // Counted once here, while NextParticle reads the live list, so don't call Update between the
    // two.
    portion->count = int32_t(e->particles.size());
    portion->page = file->placements[e->params.image].page;
    portion->additive = e->params.additive;
    return kKitOk;
}

int NextParticle(KitParticle* out) {
    Kit& kit = K();
    KitEmitter* e = kit.drawing;
    if (e == nullptr || kit.drawIndex >= e->particles.size()) return kKitNothing;
    const KitParticleState& s = e->particles[kit.drawIndex++];
    const PtcEmitter& p = e->params;
    const float t = std::min(s.age / p.lifetime, 1.0f);
    // Interpolates the size over life, then halves it: from 10 to 20 at half life with birth scale
    // 2 is 15 * 2 / 2 = 15 either side of the centre.
    const float half = (p.sizeStart + (p.sizeEnd - p.sizeStart) * t) * s.size * 0.5f;
    KitFile* file = FindFile(e->file);
    const Placement& place = file->placements[p.image];
    // Page size from the new-page change of this page.
    float pw = 1, ph = 1;
    // Uses the size the page was really made with, which may be smaller than the size asked of
    // BuildAtlas.
    for (const KitAtlasChange& c : kit.changes) {
        if (c.kind == kAtlasNewPage && c.page == place.page) pw = float(c.width), ph = float(c.height);
    }
    // On a page 256 wide, an image 32 wide at x 64 spans u from 0.25 to 0.375.
    const float u0 = float(place.x) / pw, v0 = float(place.y) / ph;
    const float u1 = float(place.x + place.width) / pw, v1 = float(place.y + place.height) / ph;
    // Corners run round the quad from (-half, -half), with v0 on the low y side. The quad stays
    // parallel to the XY plane; the emitter's rotation only steers velocities.
    const float xs[4] = {-half, half, half, -half}, ys[4] = {-half, -half, half, half};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int c = 0; c < 4; ++c) out->corners[c] = {s.x + xs[c], s.y + ys[c], s.z, us[c], vs[c]};
    uint8_t rgba[4];
    for (int k = 0; k < 4; ++k)
        rgba[k] =
            uint8_t(std::lround(p.colourStart[k] + (float(p.colourEnd[k]) - float(p.colourStart[k])) * t));
    // The description holds red first, while the particle wants blue first, so the two swap
    // places.
    out->colour[0] = rgba[2];
    out->colour[1] = rgba[1];
    out->colour[2] = rgba[0];
    out->colour[3] = rgba[3];
    return kKitDelivered;
}

// An emitter uses one image and so fills one portion; this ends the drawing and reports an empty
// one.
int NextPortion(KitPortion* portion) {
    *portion = {};
    K().drawing = nullptr;
    return kKitOk;
}

// Filled by position, so the order must match ParticleKitApi. Swapping two entries of equal
// signature, such as SetOption and SetRandomMode, would still compile.
const ParticleKitApi kEngineKit = {
    OpenFile,
    CloseFile,
    SetFolder,
    FirstEntry,
    NextEntry,
    LoadEmitter,
    DuplicateEmitter,
    DeleteEmitter,
    SetSwitch,
    SetSetting,
    BuildAtlas,
    NextAtlasChange,
    SetPosition,
    GetPosition,
    SetRotation,
    GetRotation,
    SetScale,
    GetScale,
    GetName,
    SetOption,
    SetRandomMode,
    SetInterrupt,
    IsInterrupted,
    Restart,
    Stop,
    Update,
    StepsWithGivenTime,
    GetFixedStep,
    GetTypeCount,
    GetTypeProperty,
    SetTypeProperty,
    SelectType,
    SetTypeMode,
    EndTypeSelection,
    SetDrawMatrix,
    HasSomethingToDraw,
    BeginVertices,
    NextParticle,
    NextPortion,
};

// Never null, because SetParticleKit puts the engine's table in place of null.
const ParticleKitApi* g_kit = &kEngineKit;

}  // namespace

const ParticleKitApi& ParticleKit() {
    return *g_kit;
}

// Only the pointer is kept, so the table must outlive its use. Passing the returned pointer back
// restores the earlier table.
const ParticleKitApi* SetParticleKit(const ParticleKitApi* api) {
    const ParticleKitApi* previous = g_kit;
    g_kit = api != nullptr ? api : &kEngineKit;
    return previous;
}

// Gives the engine's table even while another is installed.
const ParticleKitApi& EngineParticleKit() {
    return kEngineKit;
}

// The source is borrowed, not owned: it must live until it is replaced or set to null.
void SetParticleKitRandom(RandomSource* random) {
    K().random = random;
}

// The handle counters are not rewound, so handles from before the reset stay unknown. The
// installed random source is kept too.
void ResetParticleKit() {
    Kit& kit = K();
    RandomSource* random = kit.random;
    kit.files.clear();
    kit.emitters.clear();
    kit.changes.clear();
    kit.changeImages.clear();
    kit.pageNames.clear();
    kit.nextChange = 0;
    // With the count at zero the next BuildAtlas queues no deletions, so whoever holds the old
    // pages must drop them itself.
    kit.pageCount = 0;
    kit.drawing = nullptr;
    kit.selected = nullptr;
    kit.ownRandom.Seed(kDefaultSeed);
    kit.random = random;
}

}  // namespace Gantry
