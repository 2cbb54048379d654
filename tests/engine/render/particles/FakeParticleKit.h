// A recording particle kit: a file of named emitters in folders, emitter
// handles from 1, calls kept as text, atlas changes and particle portions
// that a test sets up. Install it with FakeKit::Scope.
#pragma once

#include "engine/render/particlekit/ParticleKitApi.h"

#include <map>
#include <string>
#include <vector>

namespace FakeKit {

struct Emitter {
    std::string name;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale = 1.0f;
    bool interrupted = false;
    bool alive = true;
};

struct State {
    std::vector<std::string> calls;
    // "folder/sub/name" paths of the file's emitters.
    std::vector<std::string> effects;
    bool openFails = false;
    std::vector<Gantry::KitAtlasChange> atlasChanges;
    size_t nextChange = 0;
    std::map<int, Emitter> emitters;
    int nextHandle = 1;
    int particleCount = 0;  // particles in the one portion every emitter draws
    int page = 0;
    int delivered = 0;
    std::string folder;
    std::map<std::string, size_t> cursors;
    std::vector<std::string> entryNames;

    size_t Count(const std::string& prefix) const;
    bool Has(const std::string& call) const;
};

State& Get();

class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    State& state() { return Get(); }

private:
    const Gantry::ParticleKitApi* previous_;
};

}  // namespace FakeKit
