// data-lint: build-time refusals of sample data that would drive the game
// into a crash, an endless loop or a hidden player file. Each mode prints
// "file: reason" for every fault and exits 1 when there is one.
//
//   data-lint preload-list SOURCE EFFECTS OUT
//       checks the sound preload list and writes it to OUT without the line
//       end an editor leaves: the game splits it at commas and drops what
//       follows the last one, so every name must end with ',' and no name may
//       hold a blank; every name must be one of EFFECTS.
//   data-lint studio ROOM.json NODES.json
//       every slot is well formed, every activity the game assigns has a
//       location (the room's fallback takes the first of the list without
//       looking), every location sprite names a node of the room, and the
//       room has every node the game dresses (props, microphones, recording
//       sign, speaker wall, visualisers).
//   data-lint animations FILE...
//       every sprite animation has frames, each with a sprite and an end time
//       that never goes back, and a looping one lasts longer than 0 (the
//       player wraps its time by the last end time, forever when that is 0).
//   data-lint stage DIR
//       no file the game writes is shipped (the archive outranks the writable
//       mounts, so a shipped copy would hide the player's own), and every
//       sheet description reads to its end record with frames that have area
//       and a page that exists under the exact name it gives.
#include <json/json.h>
#include <pugixml.hpp>

#include <strings.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/Model/MusicianHandle.h"

using namespace Tunemoor;

namespace {

int g_faults = 0;

void Fault(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), reason.c_str());
    ++g_faults;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::set<std::string> ReadNameList(const std::string& path) {
    std::set<std::string> names;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') names.insert(line);
    return names;
}

int PreloadList(const std::string& source, const std::string& effectsPath, const std::string& out) {
    std::string text;
    if (!ReadFile(source, text)) {
        Fault(source, "cannot read");
        return 1;
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::set<std::string> effects = ReadNameList(effectsPath);
    if (effects.empty()) Fault(effectsPath, "no sound names");
    if (!text.empty() && text.back() != ',')
        Fault(source, "the last name has no comma after it, so the game would never preload it");
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
        const std::string name = text.substr(start, comma - start);
        if (name.empty())
            Fault(source, "an empty name (two commas in a row)");
        else if (name.find_first_of(" \t\r\n") != std::string::npos)
            Fault(source,
                  "\"" + name + "\": names are used as they stand, so they hold no blanks or line ends");
        else if (effects.count(name) == 0)
            Fault(source, "\"" + name + "\" is not a sound of " + effectsPath);
    }
    if (g_faults) return 1;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(out).parent_path(), ec);
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    o << text;
    return o ? 0 : 1;
}

bool ParseJson(const std::string& path, Json::Value& root) {
    std::string text;
    if (!ReadFile(path, text)) {
        Fault(path, "cannot read");
        return false;
    }
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
        Fault(path, "not JSON: " + errors);
        return false;
    }
    return true;
}

void CollectIds(const Json::Value& node, std::set<std::string>& ids) {
    if (!node.isObject()) return;
    if (node["id"].isString()) ids.insert(node["id"].asString());
    for (const Json::Value& child : node["children"]) CollectIds(child, ids);
}

int Studio(const std::string& roomPath, const std::string& nodesPath) {
    // What the studio asks a location for: the musicians' roles, idling,
    // the "any" fallback and the two leisure activities.
    static const char* const kAssigned[] = {"idle",  "write",   "singer",        "guitar", "dj",
                                            "drums", "keys",    "rapper",        "bass",   "polish",
                                            "any",   "rec_spa", "rec_video_game"};
    // Room nodes the game looks up by id; a missing one silently loses its prop.
    static const char* const kDressedNodes[] = {"keys",
                                                "drums",
                                                "cymbal",
                                                "guitar_stand",
                                                "bass_stand",
                                                "horns_stand",
                                                "decks",
                                                "mic",
                                                "mic_bass",
                                                "mic_guitar",
                                                "mic_horns",
                                                "mic_spare",
                                                "cable_spare",
                                                "recording_sign",
                                                "speaker_wall",
                                                "purple_visualiser",
                                                "yellow_visualiser",
                                                "green_visualiser",
                                                "blue_visualiser",
                                                "red_visualiser"};
    Json::Value room, nodes;
    std::set<std::string> ids;
    if (ParseJson(roomPath, room)) {
        if (!room["root_sprite_node"].isObject()) Fault(roomPath, "no \"root_sprite_node\" object");
        CollectIds(room["root_sprite_node"], ids);
        for (const char* id : kDressedNodes)
            if (ids.count(id) == 0) Fault(roomPath, std::string("no node \"") + id + "\"");
    }
    if (!ParseJson(nodesPath, nodes)) return 1;
    const Json::Value& slots = nodes["slots"];
    if (!slots.isObject()) {
        Fault(nodesPath, "no \"slots\" object");
        return 1;
    }
    std::set<uint32_t> located;
    for (const std::string& name : slots.getMemberNames()) {
        const Json::Value& slot = slots[name];
        const std::string where = nodesPath + ": slot \"" + name + "\"";
        const Json::Value& locations = slot["locations"];
        const Json::Value& actions = slot["actions"];
        if (!locations.isArray() || locations.empty()) {
            Fault(where, "has no locations");
            continue;
        }
        for (const Json::Value& l : locations) {
            if (!l["x"].isInt() || !l["y"].isInt() || (!l["z"].isNull() && !l["z"].isInt()))
                Fault(where, "a location needs whole-number \"x\" and \"y\" (and \"z\" when given)");
            if (slot.isMember("requirement") && !slot["requirement"]["value"].isNull() &&
                !slot["requirement"]["value"].isString())
                Fault(where, "a requirement \"value\" is a decimal text");
            if (l["sprite"].isString() && ids.count(l["sprite"].asString()) == 0)
                Fault(where, "sprite \"" + l["sprite"].asString() + "\" is no node of " + roomPath);
        }
        for (const Json::Value& a : actions) {
            if (!a.isString()) {
                Fault(where, "an action that is not a name");
                continue;
            }
            const uint32_t flags = MusicianRoleFlags::Parse(a.asString());
            if (flags == 0 && a.asString() != "idle") Fault(where, "unknown action \"" + a.asString() + "\"");
            located.insert(flags);
        }
    }
    for (const char* activity : kAssigned)
        if (located.count(MusicianRoleFlags::Parse(activity)) == 0)
            Fault(nodesPath, std::string("no location for the activity \"") + activity + "\"");
    return g_faults ? 1 : 0;
}

int Animations(int count, char** files) {
    for (int i = 0; i < count; ++i) {
        const std::string file = files[i];
        pugi::xml_document doc;
        if (!doc.load_file(file.c_str())) {
            Fault(file, "not XML");
            continue;
        }
        const pugi::xml_node root = doc.child("Animations");
        if (!root) Fault(file, "no \"Animations\" root");
        for (pugi::xml_node a = root.first_child(); a; a = a.next_sibling()) {
            if (a.type() != pugi::node_element) continue;
            const std::string where = file + ": animation \"" + a.attribute("name").value() + "\"";
            if (!a.attribute("name")) Fault(file, "an animation without a name");
            // A new animation loops unless told otherwise.
            const pugi::xml_attribute loopAttribute = a.attribute("loop");
            const bool loops = !loopAttribute || strcasecmp(loopAttribute.value(), "true") == 0;
            double last = 0;
            int frames = 0;
            for (pugi::xml_node f = a.first_child(); f; f = f.next_sibling()) {
                if (f.type() != pugi::node_element) continue;
                ++frames;
                if (!f.attribute("sprite") || !*f.attribute("sprite").value())
                    Fault(where, "a frame without a sprite");
                if (!f.attribute("time")) {
                    Fault(where, "a frame without an end time");
                    continue;
                }
                const double time = f.attribute("time").as_double();
                if (time < last) Fault(where, "a frame ends before the one in front of it");
                last = time;
            }
            if (frames == 0)
                Fault(where, "has no frames");
            else if (loops && !(last > 0))
                Fault(where, "loops but lasts no time: it would wrap forever");
        }
    }
    return g_faults ? 1 : 0;
}

struct Reader {
    const std::string& bytes;
    size_t at = 0;
    bool U32(uint32_t& v) {
        if (bytes.size() - at < 4) return false;
        std::memcpy(&v, bytes.data() + at, 4);
        at += 4;
        return true;
    }
    bool F32(float& f) {
        uint32_t v;
        if (!U32(v)) return false;
        std::memcpy(&f, &v, 4);
        return true;
    }
    bool Skip(size_t n) {
        if (bytes.size() - at < n) return false;
        at += n;
        return true;
    }
};

void CheckSheet(const std::filesystem::path& dir, const std::filesystem::path& file) {
    const std::string name = file.lexically_relative(dir).generic_string();
    std::string bytes;
    if (!ReadFile(file.string(), bytes)) {
        Fault(name, "cannot read");
        return;
    }
    Reader r{bytes};
    uint32_t version = 0, nameLength = 0, width = 0, height = 0;
    if (!r.U32(version) || version != 3 || !r.U32(nameLength) || nameLength == 0 || nameLength > 255 ||
        r.bytes.size() - r.at < nameLength) {
        Fault(name, "not a version-3 sheet description");
        return;
    }
    const std::string page = bytes.substr(r.at, nameLength);
    r.Skip(nameLength);
    if (!r.U32(width) || !r.U32(height) || width == 0 || height == 0) {
        Fault(name, "no page size");
        return;
    }
    if (!std::filesystem::is_regular_file(dir / page))
        Fault(name, "its page \"" + page + "\" is not in the bundle under that name");
    for (;;) {
        uint32_t tag = 0, length = 0;
        if (!r.U32(tag)) {
            Fault(name, "ends without its end record");
            return;
        }
        if (tag == 5) break;
        float rect[4], ignored[2], source[4], full[2];
        uint32_t fieldTag = 0, rotated = 0;
        bool ok = r.U32(length) && length < 256 && r.Skip(length) && r.U32(fieldTag);
        for (float& v : rect) ok = ok && r.F32(v);
        ok = ok && r.U32(fieldTag) && r.F32(ignored[0]) && r.F32(ignored[1]) && r.U32(fieldTag) &&
             r.U32(rotated) && r.U32(fieldTag);
        for (float& v : source) ok = ok && r.F32(v);
        ok = ok && r.U32(fieldTag) && r.F32(full[0]) && r.F32(full[1]);
        if (!ok) {
            Fault(name, "a frame record is cut short");
            return;
        }
        if (!(rect[2] > rect[0] && rect[3] > rect[1]) || !(full[0] > 0 && full[1] > 0))
            Fault(name, "a frame without area at offset " + std::to_string(r.at));
        if (rect[2] > static_cast<float>(width) || rect[3] > static_cast<float>(height) || rect[0] < 0 ||
            rect[1] < 0)
            Fault(name, "a frame leaves its page at offset " + std::to_string(r.at));
    }
    if (r.at != bytes.size()) Fault(name, "bytes after the end record");
}

int Stage(const std::string& dirText) {
    const std::filesystem::path dir(dirText);
    // Files the game or its libraries write into the documents and save folders.
    static const std::regex kPlayerFiles(
        "(settings\\.xml|tunemoor[0-9]*\\.xml|UserStore/.*|Users/.*|Game/.*|Tunemoor/.*|caches/.*|"
        "(Local)?KeyStore\\..*\\.txt|kontagent.*|otherlevels_.*\\.dat|save2?)",
        std::regex::icase);
    std::error_code ec;
    std::set<std::string> rootFiles;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string name = it->path().lexically_relative(dir).generic_string();
        if (std::regex_match(name, kPlayerFiles))
            Fault(name, "a file the game writes; shipped, it would hide the player's own");
        if (name.find('/') == std::string::npos) rootFiles.insert(name);
        if (it->path().extension() == ".bin" && name.rfind("binaries/", 0) == 0) CheckSheet(dir, it->path());
    }
    if (ec) Fault(dirText, "cannot read: " + ec.message());
    // The saved remote configuration: "<name>.dat" with "<name>.sig" beside it.
    for (const std::string& f : rootFiles)
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".dat") == 0 &&
            rootFiles.count(f.substr(0, f.size() - 4) + ".sig"))
            Fault(f, "a saved remote configuration; the game keeps its own copy");
    return g_faults ? 1 : 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: data-lint preload-list SOURCE EFFECTS OUT\n"
                 "       data-lint studio ROOM.json NODES.json\n"
                 "       data-lint animations FILE...\n"
                 "       data-lint stage DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "preload-list" && argc == 5) return PreloadList(argv[2], argv[3], argv[4]);
    if (mode == "studio" && argc == 4) return Studio(argv[2], argv[3]);
    if (mode == "animations" && argc >= 3) return Animations(argc - 2, argv + 2);
    if (mode == "stage" && argc == 3) return Stage(argv[2]);
    return Usage();
}
