/*
 * Stands in for the particle library behind a ParticleKitApi table, so that tests decide what the
 * engine sees and read back what it asked for. Scope makes the one State and installs the table;
 * the entries are lambdas without captures and reach that state through g_state. A test fills in
 * effects, atlas changes and a particle count before the engine calls in, then looks at the
 * recorded calls and the emitters.
 */
#include "tests/engine/render/particles/FakeParticleKit.h"

#include <algorithm>
#include <cstring>

namespace FakeKit {

using namespace Gantry;

namespace {

// Null outside the life of a Scope. Get() and the helpers below dereference it without a check, so
// the Scope has to come first.
State* g_state = nullptr;

void Call(const std::string& text) {
    g_state->calls.push_back(text);
}

Emitter* Find(int h) {
    auto it = g_state->emitters.find(h);
    return it == g_state->emitters.end() ? nullptr : &it->second;
}

// Lists the current folder, true marking an emitter and false a subfolder. With "fx0" and
// "folder/sub/fx1" the root gives (fx0, true) and (folder, false), and "folder" gives (sub,
// false).
std::vector<std::pair<std::string, bool>> List() {
    std::vector<std::pair<std::string, bool>> out;
    // The trailing slash keeps folder "a" from matching "ab/x"; at the root the prefix is empty
    // and matches all paths.
    const std::string prefix = g_state->folder.empty() ? "" : g_state->folder + "/";
    for (const std::string& path : g_state->effects) {
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = path.substr(prefix.size());
        const size_t slash = rest.find('/');
        std::pair<std::string, bool> entry{rest.substr(0, slash), slash == std::string::npos};
        // Two emitters under one subfolder would list it twice, and a walker would then enter it
        // twice.
        if (std::find(out.begin(), out.end(), entry) == out.end()) out.push_back(entry);
    }
    return out;
}

// The cursor is kept per folder path, so a walker can descend, come back and go on with the
// parent's next entry. Past the end the entry is left untouched.
bool Entry(KitFolderEntry* e, bool first) {
    size_t& cursor = g_state->cursors[g_state->folder];
    if (first) cursor = 0;
    const auto list = List();
    if (cursor >= list.size()) return false;
    g_state->entryNames.push_back(list[cursor].first);
    e->name = g_state->entryNames.back().c_str();
    e->isEmitter = list[cursor].second;
    ++cursor;
    return true;
}

// Handles are not reused, so a deleted one finds nothing rather than a newer emitter.
int NewEmitter(const std::string& name) {
    const int h = g_state->nextHandle++;
    g_state->emitters[h].name = name;
    return h;
}

// The entries are matched to the struct's fields by position, so their order must follow
// ParticleKitApi; two swapped entries of one signature would still compile.
const ParticleKitApi kTable = {
    [](const void*, size_t) { return g_state->openFails ? 0 : 1; },
    [](int) {},
    [](int, const char* folder) {
        const std::string f = folder;
        if (f.empty()) {
            g_state->folder.clear();
        } else if (f == "..") {
            // From "folder/sub" this goes to "folder", and from there, with no slash left, to the
            // root.
            const size_t slash = g_state->folder.rfind('/');
            g_state->folder = slash == std::string::npos ? "" : g_state->folder.substr(0, slash);
        } else {
            g_state->folder = g_state->folder.empty() ? f : g_state->folder + "/" + f;
        }
    },
    [](int, KitFolderEntry* e) { return Entry(e, true); },
    [](int, KitFolderEntry* e) { return Entry(e, false); },
    [](int, const char* name) { return NewEmitter(name); },
    [](int h) {
        Emitter* e = Find(h);
        // A clone takes the name alone; position, rotation and scale start at their defaults. The
        // name is a reference into the map that NewEmitter inserts into, which holds because
        // std::map does not move its nodes.
        return e != nullptr ? NewEmitter(e->name) : 0;
    },
    [](int h) {
        Call("Delete(" + std::to_string(h) + ")");
        g_state->emitters.erase(h);
    },
    [](int) {},
    [](float) {},
    [](int, int, int, float) {},
    [](KitAtlasChange* change) {
        if (g_state->nextChange >= g_state->atlasChanges.size()) return kKitNothing;
        *change = g_state->atlasChanges[g_state->nextChange++];
        return kKitDelivered;
    },
    [](int h, const float p[3]) {
        Emitter* e = Find(h);
        if (e == nullptr) return kKitUnknownHandle;
        std::copy(p, p + 3, e->position);
        return kKitOk;
    },
    [](int h, float p[3]) {
        Emitter* e = Find(h);
        if (e == nullptr) return kKitUnknownHandle;
        std::copy(e->position, e->position + 3, p);
        return kKitOk;
    },
    [](int h, const float q[4]) {
        Emitter* e = Find(h);
        if (e == nullptr) return kKitUnknownHandle;
        std::copy(q, q + 4, e->rotation);
        return kKitOk;
    },
    [](int h, float q[4]) {
        Emitter* e = Find(h);
        if (e == nullptr) return kKitUnknownHandle;
        std::copy(e->rotation, e->rotation + 4, q);
        return kKitOk;
    },
    [](int h, float s) {
        Emitter* e = Find(h);
        if (e == nullptr) return kKitUnknownHandle;
        e->scale = s;
        return kKitOk;
    },
    [](int h) {
        Emitter* e = Find(h);
        return e != nullptr ? e->scale : 1.0f;
    },
    [](int h) {
        Emitter* e = Find(h);
        return e != nullptr ? e->name.c_str() : "";
    },
    [](int h, int option) {
        Call("Option(" + std::to_string(h) + "," + std::to_string(option) + ")");
        return kKitOk;
    },
    [](int, int) { return kKitOk; },
    [](int h, int on) {
        Call("Interrupt(" + std::to_string(h) + "," + std::to_string(on) + ")");
        if (Emitter* e = Find(h)) e->interrupted = on != 0;
        return kKitOk;
    },
    [](int h) {
        Emitter* e = Find(h);
        return e != nullptr && e->interrupted ? 1 : 0;
    },
    [](int h) {
        Call("Restart(" + std::to_string(h) + ")");
        return kKitOk;
    },
    [](int h) {
        Call("Stop(" + std::to_string(h) + ")");
        return kKitOk;
    },
    [](int h, double) {
        Emitter* e = Find(h);
        return e != nullptr && e->alive;
    },
    [](int) { return true; },
    [](int) { return 16.0; },
    [](int) { return 1; },
    [](int, int) { return 1.0f; },
    [](int, int, float) { return kKitOk; },
    [](int, int) { return kKitOk; },
    [](const KitTypeMode* mode) {
        Call("TypeMode(" + std::to_string(mode->mode) + ")");
        return kKitOk;
    },
    []() { return kKitOk; },
    [](const float*) {},
    [](int) { return g_state->particleCount > 0 ? 1 : 0; },
    [](int, KitPortion* portion) {
        portion->count = g_state->particleCount;
        portion->page = g_state->page;
        portion->additive = false;
        // Rewinds the particle count, so each BeginVertices delivers the whole portion again.
        g_state->delivered = 0;
        return kKitOk;
    },
    [](KitParticle* particle) {
        if (g_state->delivered >= g_state->particleCount) return kKitNothing;
        ++g_state->delivered;
        std::memset(particle, 0, sizeof(*particle));
        return kKitDelivered;
    },
    [](KitPortion* portion) {
        *portion = {};
        return kKitOk;
    },
};

}  // namespace

size_t State::Count(const std::string& prefix) const {
    return size_t(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
        return c.compare(0, prefix.size(), prefix) == 0;
    }));
}

bool State::Has(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

State& Get() {
    return *g_state;
}

Scope::Scope() {
    g_state = new State();
    previous_ = SetParticleKit(&kTable);
}

// The table goes before the state it uses. Whatever still holds kit handles must be gone by now,
// and Scopes must not overlap, since they share g_state.
Scope::~Scope() {
    SetParticleKit(previous_);
    delete g_state;
    g_state = nullptr;
}

}  // namespace FakeKit
