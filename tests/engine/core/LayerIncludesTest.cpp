// Dependencies point down only. The include paths cannot enforce it (every
// layer sees the whole source root), so this reads every product source's
// includes as text and refuses one that reaches a higher layer. Inside the
// game core and inside the screens, each one library, the folders keep an
// order of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layer graph of the design: each layer with the layers right below it.
// A layer may include itself and everything reachable downwards. It is a
// graph, not a chain: the services and the drawing both stand on the
// platform, the online library on the core alone, the game's rules on the
// services; the game meets the UI first in its studio scene. The platform's
// folders are layers of their own: the services take the system, the
// network and the application's events, not the SDL shell, its sound or
// its input, which the drawing stands on.
const std::map<std::string, std::vector<std::string>>& DesignOrder() {
    static const std::map<std::string, std::vector<std::string>> order = {
        {"engine/core", {}},
        {"engine/platform/os", {"engine/core"}},
        {"engine/platform/net", {"engine/core"}},
        {"engine/platform/events", {"engine/core"}},
        {"engine/platform/audio", {"engine/platform/os"}},
        {"engine/platform/input", {"engine/core"}},
        {"engine/platform/app",
         {"engine/platform/os", "engine/platform/events", "engine/platform/audio", "engine/platform/input"}},
        {"engine/services", {"engine/platform/os", "engine/platform/net", "engine/platform/events"}},
        {"engine/render", {"engine/platform/os", "engine/platform/app"}},
        {"engine/ui", {"engine/render"}},
        {"engine/ui/components", {"engine/ui"}},
        {"OrbwireAPI", {"engine/core"}},
        {"Source/Game", {"engine/services"}},
        {"Source/Game/Scene", {"Source/Game", "engine/ui/components"}},
        {"Source/Game/UI", {"Source/Game/Scene"}},
        {"Source/Game/Screens", {"Source/Game/UI"}},
        {"providers", {"Source/Game", "OrbwireAPI", "engine/platform/input"}},
        {"app", {"Source/Game/Screens", "providers"}},
    };
    return order;
}

// The game core's floors, each with the floors right below it: the content
// tables, the player state, the analytics reporter that reads it, the rules
// back end, and the game model on top. The core's other top-level files
// (events, text formats, script names, the login seam) are the ground
// under every floor. A place is a folder, or a file named without its
// extension (its header and source together).
const std::map<std::string, std::vector<std::string>>& GameCoreOrder() {
    static const std::map<std::string, std::vector<std::string>> order = {
        {"Source/Game", {}},
        {"Source/Game/Content", {"Source/Game"}},
        {"Source/Game/State", {"Source/Game/Content"}},
        {"Source/Game/AnalyticsReporter", {"Source/Game/State"}},
        {"Source/Game/Rules", {"Source/Game/AnalyticsReporter"}},
        {"Source/Game/Model", {"Source/Game/Rules"}},
    };
    return order;
}

const char* const kGameCore = "Source/Game";

// The screens' families, each with the families right below it: what they
// share at the ground, then the hub, which opens every other family's
// screens through the seams of Common/ (it holds them by id and casts them
// to the interfaces there), then the families it opens: the front end, one
// song's screens, the store, the band's screens (which open the store and
// offer its drinks) and the progress screens (the quests' hire route opens
// the band manager). The files at the root (HubScreens, the table of the
// hub's children) name a screen of every family and stand on top.
const std::map<std::string, std::vector<std::string>>& ScreensOrder() {
    static const std::map<std::string, std::vector<std::string>> order = {
        {"Source/Game/Screens",
         {"Source/Game/Screens/FrontEnd", "Source/Game/Screens/Song", "Source/Game/Screens/Progress"}},
        {"Source/Game/Screens/Common", {}},
        {"Source/Game/Screens/Hub", {"Source/Game/Screens/Common"}},
        {"Source/Game/Screens/FrontEnd", {"Source/Game/Screens/Hub"}},
        {"Source/Game/Screens/Song", {"Source/Game/Screens/Hub"}},
        {"Source/Game/Screens/Store", {"Source/Game/Screens/Hub"}},
        {"Source/Game/Screens/Band", {"Source/Game/Screens/Store"}},
        {"Source/Game/Screens/Progress", {"Source/Game/Screens/Band"}},
    };
    return order;
}

const char* const kScreens = "Source/Game/Screens";

// Folders of product code; tools/ are build-time programs of their own.
const char* const kProductFolders[] = {"engine", "Source", "OrbwireAPI", "providers", "app"};

class LayerGraph {
public:
    explicit LayerGraph(std::map<std::string, std::vector<std::string>> below) : below_(std::move(below)) {}

    // The layer a root-relative path lies in: the longest layer folder
    // holding it, or the layer named by the path without its extension.
    // Empty for paths outside every layer (config/, third party).
    std::string LayerOf(const std::string& path) const {
        std::string best;
        for (const auto& [place, unused] : below_) {
            const bool inFolder = path.compare(0, place.size() + 1, place + "/") == 0;
            const bool isFile = path.compare(0, place.size() + 1, place + ".") == 0 &&
                                path.find('/', place.size()) == std::string::npos;
            if ((inFolder || isFile) && place.size() > best.size()) best = place;
        }
        return best;
    }

    bool MayInclude(const std::string& from, const std::string& to) const {
        if (from == to) return true;
        std::vector<std::string> pending{from};
        std::set<std::string> seen;
        while (!pending.empty()) {
            std::string layer = pending.back();
            pending.pop_back();
            auto it = below_.find(layer);
            if (it == below_.end()) continue;
            for (const std::string& next : it->second) {
                if (next == to) return true;
                if (seen.insert(next).second) pending.push_back(next);
            }
        }
        return false;
    }

private:
    std::map<std::string, std::vector<std::string>> below_;
};

struct CmakeLayer {
    std::string name;
    std::string dir;
    std::vector<std::string> deps;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// tunemoor_layer(<name> <dir> LABEL <label> DEPS <dep>...)
std::vector<CmakeLayer> ReadCmakeLayers(const std::string& cmake) {
    std::vector<CmakeLayer> layers;
    static const std::regex call(R"(^\s*tunemoor_layer\(([^)]*)\))");
    std::istringstream lines(cmake);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, call)) continue;
        std::istringstream words(m[1].str());
        CmakeLayer layer;
        words >> layer.name >> layer.dir;
        std::string word;
        bool inDeps = false;
        while (words >> word) {
            if (word == "LABEL") {
                words >> word;
                inDeps = false;
            } else if (word == "DEPS") {
                inDeps = true;
            } else if (inDeps) {
                layer.deps.push_back(word);
            }
        }
        layers.push_back(layer);
    }
    return layers;
}

bool IsSourceFile(const fs::path& path) {
    static const std::set<std::string> kinds = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"};
    return kinds.count(path.extension().string()) != 0;
}

struct QuotedInclude {
    std::string file;  // root-relative
    int line = 0;
    std::string target;  // root-relative
};

// The quoted includes of every product source. Quoted includes are
// root-relative; one that only exists under engine/ (the second include
// root) is read as such.
std::vector<QuotedInclude> ReadProductIncludes(const fs::path& root) {
    static const std::regex include(R"(^\s*#\s*include\s*\"([^\"]+)\")");
    std::vector<QuotedInclude> includes;
    for (const char* folder : kProductFolders) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || !IsSourceFile(entry.path())) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::istringstream lines(ReadText(entry.path()));
            std::string line;
            for (int number = 1; std::getline(lines, line); ++number) {
                // The regex is slow in a sanitised build: only lines that
                // can be includes reach it.
                if (line.find("include") == std::string::npos) continue;
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                std::string target = m[1].str();
                if (!fs::exists(root / target) && fs::exists(root / "engine" / target))
                    target = "engine/" + target;
                includes.push_back({file, number, target});
            }
        }
    }
    return includes;
}

// "file:line: includes X, a header of layer A, from layer B" for each include
// that reaches upwards.
std::vector<std::string> FindUpwardIncludes(const fs::path& root, const LayerGraph& graph) {
    std::vector<std::string> found;
    for (const QuotedInclude& inc : ReadProductIncludes(root)) {
        const std::string fromLayer = graph.LayerOf(inc.file);
        if (fromLayer.empty()) continue;
        const std::string toLayer = graph.LayerOf(inc.target);
        if (toLayer.empty() || graph.MayInclude(fromLayer, toLayer)) continue;
        found.push_back(inc.file + ":" + std::to_string(inc.line) + ": includes " + inc.target +
                        ", a header of " + toLayer + ", from " + fromLayer);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The same inside one layer with floors of its own: includes between two
// of its files that reach a higher floor. `whose` names the layer in the
// message ("the core's").
std::vector<std::string> FindUpwardFloorIncludes(const fs::path& root, const std::string& layer,
                                                 const LayerGraph& floors, const std::string& whose) {
    const LayerGraph layers(DesignOrder());
    std::vector<std::string> found;
    for (const QuotedInclude& inc : ReadProductIncludes(root)) {
        if (layers.LayerOf(inc.file) != layer || layers.LayerOf(inc.target) != layer) continue;
        const std::string fromFloor = floors.LayerOf(inc.file);
        const std::string toFloor = floors.LayerOf(inc.target);
        if (floors.MayInclude(fromFloor, toFloor)) continue;
        found.push_back(inc.file + ":" + std::to_string(inc.line) + ": includes " + inc.target +
                        ", a header of " + whose + " " + toFloor + ", from " + fromFloor);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> FindUpwardCoreIncludes(const fs::path& root) {
    return FindUpwardFloorIncludes(root, kGameCore, LayerGraph(GameCoreOrder()), "the core's");
}

std::vector<std::string> FindUpwardScreenIncludes(const fs::path& root) {
    return FindUpwardFloorIncludes(root, kScreens, LayerGraph(ScreensOrder()), "the screens'");
}

// The rules back end's header. The scene, the game's widgets and the screens
// reach the player's progress through the game model's door
// (Source/Game/Model/PlayerProgress.h), never the back end itself.
const char* const kRulesBackEnd = "Source/Game/Rules/LocalScriptServer.h";
const char* const kBehindTheModel[] = {"Source/Game/Scene", "Source/Game/UI", "Source/Game/Screens"};

std::vector<std::string> FindRulesBackEndIncludes(const fs::path& root) {
    const LayerGraph layers(DesignOrder());
    std::vector<std::string> found;
    for (const QuotedInclude& inc : ReadProductIncludes(root)) {
        if (inc.target != kRulesBackEnd) continue;
        const std::string layer = layers.LayerOf(inc.file);
        if (std::find(std::begin(kBehindTheModel), std::end(kBehindTheModel), layer) ==
            std::end(kBehindTheModel))
            continue;
        found.push_back(inc.file + ":" + std::to_string(inc.line) + ": includes the rules back end from " +
                        layer);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

TEST(LayerIncludes, DesignOrderCoversEveryLayerOfTheBuild) {
    const std::vector<CmakeLayer> layers =
        ReadCmakeLayers(ReadText(fs::path(TUNEMOOR_SOURCE_DIR) / "CMakeLists.txt"));
    ASSERT_FALSE(layers.empty());
    std::map<std::string, std::string> dirOfName;
    std::set<std::string> dirs;
    for (const CmakeLayer& l : layers) {
        dirOfName[l.name] = l.dir;
        dirs.insert(l.dir);
        EXPECT_EQ(DesignOrder().count(l.dir), 1u)
            << l.dir << " is a layer of the build but has no place in the order";
    }
    for (const auto& [dir, unused] : DesignOrder())
        EXPECT_EQ(dirs.count(dir), 1u) << dir << " is in the order but not a layer of the build";

    // The libraries link downwards only, too.
    LayerGraph graph(DesignOrder());
    for (const CmakeLayer& l : layers)
        for (const std::string& dep : l.deps) {
            ASSERT_EQ(dirOfName.count(dep), 1u) << l.name << " links " << dep << ", which is not a layer";
            EXPECT_TRUE(graph.MayInclude(l.dir, dirOfName[dep]))
                << l.name << " links " << dep << ", a higher layer";
        }
}

// A layer builds the sources under its folder: a file outside every layer
// folder (one left at engine/platform/'s root, say) is built by none.
TEST(LayerIncludes, EveryProductSourceLiesInALayer) {
    const fs::path root = TUNEMOOR_SOURCE_DIR;
    const LayerGraph graph(DesignOrder());
    std::vector<std::string> outside;
    for (const char* folder : kProductFolders) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || !IsSourceFile(entry.path())) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            if (graph.LayerOf(file).empty()) outside.push_back(file);
        }
    }
    std::sort(outside.begin(), outside.end());
    EXPECT_TRUE(outside.empty()) << "No layer builds these; move them into a layer's folder:\n"
                                 << Lines(outside);
}

TEST(LayerIncludes, NoProductSourceIncludesAHigherLayer) {
    LayerGraph graph(DesignOrder());
    const std::vector<std::string> upward = FindUpwardIncludes(TUNEMOOR_SOURCE_DIR, graph);
    EXPECT_TRUE(upward.empty())
        << "Lower layers reach higher ones only through an interface or hook the higher "
           "layer installs:\n"
        << Lines(upward);
}

TEST(LayerIncludes, GameCoreOrderCoversEveryFolderOfTheCore) {
    const fs::path root = TUNEMOOR_SOURCE_DIR;
    const LayerGraph layers(DesignOrder());
    for (const auto& entry : fs::directory_iterator(root / kGameCore)) {
        if (!entry.is_directory()) continue;
        const std::string dir = fs::relative(entry.path(), root).generic_string();
        if (DesignOrder().count(dir) != 0) continue;  // a layer of its own
        EXPECT_EQ(GameCoreOrder().count(dir), 1u)
            << dir << " folds into the game core but has no floor in its order";
    }
    for (const auto& [place, unused] : GameCoreOrder())
        EXPECT_TRUE(fs::is_directory(root / place) || fs::exists(root / (place + ".h")))
            << place << " is in the game core's order but is neither a folder nor a header";
}

TEST(LayerIncludes, NoGameCoreFileIncludesAHigherFloor) {
    const std::vector<std::string> upward = FindUpwardCoreIncludes(TUNEMOOR_SOURCE_DIR);
    EXPECT_TRUE(upward.empty())
        << "The game core's folders point one way; move the shared record or id down, or let the "
           "higher floor install an interface:\n"
        << Lines(upward);
}

TEST(LayerIncludes, ScreensOrderCoversEveryFamilyFolder) {
    const fs::path root = TUNEMOOR_SOURCE_DIR;
    for (const auto& entry : fs::directory_iterator(root / kScreens)) {
        if (!entry.is_directory()) continue;
        const std::string dir = fs::relative(entry.path(), root).generic_string();
        EXPECT_EQ(ScreensOrder().count(dir), 1u)
            << dir << " is a family of screens but has no place in their order";
    }
    for (const auto& [place, unused] : ScreensOrder())
        EXPECT_TRUE(fs::is_directory(root / place)) << place << " is in the screens' order but is no folder";
}

TEST(LayerIncludes, NoScreenFileIncludesAHigherFamily) {
    const std::vector<std::string> upward = FindUpwardScreenIncludes(TUNEMOOR_SOURCE_DIR);
    EXPECT_TRUE(upward.empty())
        << "The screens' families point one way: a lower family reaches a higher one through an "
           "interface of Common/ that the higher one implements (Common/HubChildSeams.h):\n"
        << Lines(upward);
}

TEST(LayerIncludes, NoSceneWidgetOrScreenIncludesTheRulesBackEnd) {
    const std::vector<std::string> found = FindRulesBackEndIncludes(TUNEMOOR_SOURCE_DIR);
    EXPECT_TRUE(found.empty())
        << "The scene, the game's widgets and the screens reach the player's progress through "
           "BandModel::Progress, Economy and Account (Source/Game/Model/PlayerProgress.h):\n"
        << Lines(found);
}

// The back end's scan on a small tree: the scene, a widget and a screen are
// refused; the model and the app, which wire the back end, pass.
TEST(LayerIncludes, RulesBackEndScanFindsPlantedIncludes) {
    const fs::path root = fs::temp_directory_path() / ("rules-includes-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto write = [&](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    const std::string include = "#include \"" + std::string(kRulesBackEnd) + "\"\n";
    write(kRulesBackEnd, "#pragma once\n");
    write("Source/Game/Rules/RulesStatistics.cpp", include);
    write("Source/Game/Model/BandModel.cpp", include);
    write("app/StartupParts.cpp", include);
    write("Source/Game/Scene/StudioScene.cpp", include);
    write("Source/Game/UI/ComponentButton.cpp", "#include <vector>\n" + include);
    write("Source/Game/Screens/Hub/HubButtons.h", "#pragma once\n" + include);
    write("Source/Game/Screens/Hub/HubButtons.cpp", "#include \"Source/Game/Rules/ScriptReply.h\"\n");

    const std::vector<std::string> found = FindRulesBackEndIncludes(root);
    fs::remove_all(root);
    const std::vector<std::string> expected = {
        "Source/Game/Scene/StudioScene.cpp:1: includes the rules back end from Source/Game/Scene",
        "Source/Game/Screens/Hub/HubButtons.h:2: includes the rules back end from Source/Game/Screens",
        "Source/Game/UI/ComponentButton.cpp:2: includes the rules back end from Source/Game/UI",
    };
    EXPECT_EQ(found, expected) << Lines(found);
}

// The screens' scan on a small tree: the hub may not name a screen of the
// families it opens, nor the store the band's, nor the shared steps the
// hub; the families above reach down, and the root reaches everything.
TEST(LayerIncludes, ScreensScanFindsPlantedBackArrows) {
    const fs::path root = fs::temp_directory_path() / ("screen-includes-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto write = [&](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    const std::string screens = "Source/Game/Screens/";
    for (const char* header : {"Common/Steps.h", "Hub/Hub.h", "Store/Shop.h", "Band/Solo.h",
                               "Progress/Quests.h", "FrontEnd/Start.h", "Song/Charts.h"})
        write(screens + header, "#pragma once\n");
    write("Source/Game/UI/Widget.h", "#pragma once\n");
    write(screens + "Common/Steps.cpp", "#include \"Source/Game/Screens/Hub/Hub.h\"\n");
    write(screens + "Hub/Hub.cpp",
          "#include \"Source/Game/Screens/Common/Steps.h\"\n#include \"Source/Game/Screens/Band/Solo.h\"\n");
    write(screens + "Store/Shop.cpp",
          "#include \"Source/Game/Screens/Hub/Hub.h\"\n#include \"Source/Game/Screens/Band/Solo.h\"\n");
    write(screens + "Band/Solo.cpp",
          "#include \"Source/Game/Screens/Store/Shop.h\"\n#include \"Source/Game/UI/Widget.h\"\n");
    write(screens + "Song/Charts.cpp", "#include \"Source/Game/Screens/FrontEnd/Start.h\"\n");
    write(screens + "Progress/Quests.cpp", "#include \"Source/Game/Screens/Band/Solo.h\"\n");
    write(screens + "HubScreens.cpp",
          "#include \"Source/Game/Screens/Progress/Quests.h\"\n"
          "#include \"Source/Game/Screens/Song/Charts.h\"\n"
          "#include \"Source/Game/Screens/FrontEnd/Start.h\"\n"
          "#include \"Source/Game/Screens/Common/Steps.h\"\n");

    const std::vector<std::string> upward = FindUpwardScreenIncludes(root);
    fs::remove_all(root);
    const std::vector<std::string> expected = {
        "Source/Game/Screens/Common/Steps.cpp:1: includes Source/Game/Screens/Hub/Hub.h, a header of the "
        "screens' Source/Game/Screens/Hub, from Source/Game/Screens/Common",
        "Source/Game/Screens/Hub/Hub.cpp:2: includes Source/Game/Screens/Band/Solo.h, a header of the "
        "screens' Source/Game/Screens/Band, from Source/Game/Screens/Hub",
        "Source/Game/Screens/Song/Charts.cpp:1: includes Source/Game/Screens/FrontEnd/Start.h, a header of "
        "the screens' Source/Game/Screens/FrontEnd, from Source/Game/Screens/Song",
        "Source/Game/Screens/Store/Shop.cpp:2: includes Source/Game/Screens/Band/Solo.h, a header of the "
        "screens' Source/Game/Screens/Band, from Source/Game/Screens/Store",
    };
    EXPECT_EQ(upward, expected) << Lines(upward);
}

// The scan itself, on a small tree: it must see an upward include, also one
// written relative to engine/, and pass everything else.
TEST(LayerIncludes, ScanFindsAPlantedUpwardInclude) {
    const fs::path root = fs::temp_directory_path() / ("layer-includes-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto write = [&](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    write("engine/ui/Widget.h", "#pragma once\n");
    write("engine/core/Thing.h", "#pragma once\n");
    write("Source/Game/Model.h", "#pragma once\n");
    write("engine/core/Thing.cpp",
          "#include \"engine/core/Thing.h\"\n#include <vector>\n#include \"config/Deployment.h\"\n");
    write("engine/render/Draw.cpp", "#include \"engine/core/Thing.h\"\n  #  include \"ui/Widget.h\"\n");
    write("engine/ui/Widget.cpp", "#include \"engine/ui/Widget.h\"\n#include \"Source/Game/Model.h\"\n");
    write("Source/Game/Model.cpp", "#include \"engine/core/Thing.h\"\n");
    write("tools/packer/main.cpp", "#include \"Source/Game/Model.h\"\n");

    const std::vector<std::string> upward = FindUpwardIncludes(root, LayerGraph(DesignOrder()));
    fs::remove_all(root);
    const std::vector<std::string> expected = {
        "engine/render/Draw.cpp:2: includes engine/ui/Widget.h, a header of engine/ui, from engine/render",
        "engine/ui/Widget.cpp:2: includes Source/Game/Model.h, a header of Source/Game, from engine/ui",
    };
    EXPECT_EQ(upward, expected) << Lines(upward);
}

// Each edge the old single chain allowed and the graph does not: a planted
// include along it is refused by the scan.
TEST(LayerIncludes, ScanRefusesEdgesOutsideTheGraph) {
    struct Edge {
        const char* from;
        const char* header;
    };
    const Edge refused[] = {
        {"engine/render/Draw.cpp", "engine/services/Http.h"},
        {"engine/ui/Screen.cpp", "engine/services/Http.h"},
        {"OrbwireAPI/Source/Client.cpp", "engine/services/Http.h"},
        {"OrbwireAPI/Source/Client.cpp", "engine/platform/os/Clock.h"},
        {"engine/platform/os/Thread.cpp", "engine/platform/audio/Mixer.h"},
        {"engine/platform/os/Device.cpp", "engine/platform/app/Window.h"},
        {"engine/platform/audio/Mixer.cpp", "engine/platform/input/Keys.h"},
        {"engine/platform/net/Http.cpp", "engine/platform/events/Dialog.h"},
        {"engine/platform/events/Dialog.cpp", "engine/platform/app/Window.h"},
        {"engine/platform/input/Keys.cpp", "engine/platform/app/Window.h"},
        {"engine/services/Update.cpp", "engine/platform/app/Window.h"},
        {"engine/services/Update.cpp", "engine/platform/audio/Mixer.h"},
        {"Source/Game/State/Cloud.cpp", "engine/platform/app/Window.h"},
        {"Source/Game/Model/Band.cpp", "engine/platform/input/Keys.h"},
        {"Source/Game/Rules/Server.cpp", "engine/ui/components/Button.h"},
        {"Source/Game/Rules/Server.cpp", "engine/render/Texture.h"},
        {"Source/Game/Model/Band.cpp", "OrbwireAPI/Public/Client.h"},
        {"Source/Game/State/Player.cpp", "engine/ui/Screen.h"},
    };
    const fs::path root = fs::temp_directory_path() / ("layer-graph-" + std::to_string(::getpid()));
    for (const Edge& edge : refused) {
        fs::remove_all(root);
        for (const std::string& path : {std::string(edge.from), std::string(edge.header)}) {
            fs::create_directories((root / path).parent_path());
            std::ofstream(root / path)
                << (path == edge.from ? "#include \"" + std::string(edge.header) + "\"\n"
                                      : std::string("#pragma once\n"));
        }
        const std::vector<std::string> upward = FindUpwardIncludes(root, LayerGraph(DesignOrder()));
        EXPECT_EQ(upward.size(), 1u) << edge.from << " -> " << edge.header << " passed the scan";
    }
    fs::remove_all(root);
}

// The core's scan on a small tree: floors of the core are held to their
// order, the layers above the core are not its business.
TEST(LayerIncludes, CoreScanFindsAPlantedUpwardInclude) {
    const fs::path root = fs::temp_directory_path() / ("core-includes-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto write = [&](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    write("Source/Game/EventBus.h", "#pragma once\n");
    write("Source/Game/EventBus.cpp", "#include \"Source/Game/Content/Table.h\"\n");
    write("Source/Game/AnalyticsReporter.h", "#pragma once\n");
    write("Source/Game/AnalyticsReporter.cpp", "#include \"Source/Game/State/Player.h\"\n");
    write("Source/Game/Content/Table.h", "#include \"Source/Game/EventBus.h\"\n");
    write("Source/Game/State/Player.h", "#include \"Source/Game/Content/Table.h\"\n");
    write("Source/Game/State/Player.cpp",
          "#include \"Source/Game/Rules/Server.h\"\n#include \"Source/Game/AnalyticsReporter.h\"\n");
    write("Source/Game/Rules/Server.h",
          "#include \"Source/Game/State/Player.h\"\n#include \"Source/Game/AnalyticsReporter.h\"\n");
    write("Source/Game/Model/Band.cpp", "#include \"Source/Game/Rules/Server.h\"\n");
    write("Source/Game/Scene/Studio.cpp", "#include \"Source/Game/Model/Band.h\"\n");

    const std::vector<std::string> upward = FindUpwardCoreIncludes(root);
    fs::remove_all(root);
    const std::vector<std::string> expected = {
        "Source/Game/EventBus.cpp:1: includes Source/Game/Content/Table.h, a header of the core's "
        "Source/Game/Content, from Source/Game",
        "Source/Game/State/Player.cpp:1: includes Source/Game/Rules/Server.h, a header of the core's "
        "Source/Game/Rules, from Source/Game/State",
        "Source/Game/State/Player.cpp:2: includes Source/Game/AnalyticsReporter.h, a header of the core's "
        "Source/Game/AnalyticsReporter, from Source/Game/State",
    };
    EXPECT_EQ(upward, expected) << Lines(upward);
}

TEST(LayerIncludes, OrderAllowsOnlyDownwardSteps) {
    LayerGraph graph(DesignOrder());
    EXPECT_TRUE(graph.MayInclude("app", "engine/core"));
    EXPECT_TRUE(graph.MayInclude("providers", "OrbwireAPI"));
    EXPECT_FALSE(graph.MayInclude("Source/Game", "OrbwireAPI"));
    EXPECT_FALSE(graph.MayInclude("OrbwireAPI", "engine/render"));
    EXPECT_FALSE(graph.MayInclude("providers", "Source/Game/Screens"));
    EXPECT_FALSE(graph.MayInclude("Source/Game/Scene", "Source/Game/UI"));
    EXPECT_FALSE(graph.MayInclude("engine/ui", "engine/ui/components"));
    EXPECT_FALSE(graph.MayInclude("engine/render", "engine/services"));
    EXPECT_TRUE(graph.MayInclude("engine/render", "engine/platform/audio"));
    EXPECT_TRUE(graph.MayInclude("engine/platform/app", "engine/core"));
    EXPECT_FALSE(graph.MayInclude("engine/platform/os", "engine/platform/app"));
    EXPECT_FALSE(graph.MayInclude("engine/services", "engine/platform/input"));
    EXPECT_EQ(graph.LayerOf("engine/platform/net/Http.h"), "engine/platform/net");
    EXPECT_EQ(graph.LayerOf("engine/platform/Stray.h"), "");
    EXPECT_FALSE(graph.MayInclude("Source/Game", "engine/render"));
    EXPECT_TRUE(graph.MayInclude("Source/Game/Scene", "engine/ui/components"));
    EXPECT_TRUE(graph.MayInclude("Source/Game/Scene", "engine/services"));
    EXPECT_EQ(graph.LayerOf("engine/ui/components/ComponentText.h"), "engine/ui/components");
    EXPECT_EQ(graph.LayerOf("engine/core/io/JsonReader.h"), "engine/core");
    EXPECT_EQ(graph.LayerOf("config/Deployment.h"), "");

    LayerGraph core(GameCoreOrder());
    EXPECT_TRUE(core.MayInclude("Source/Game/Model", "Source/Game/Content"));
    EXPECT_TRUE(core.MayInclude("Source/Game/State", "Source/Game"));
    EXPECT_FALSE(core.MayInclude("Source/Game/State", "Source/Game/Rules"));
    EXPECT_FALSE(core.MayInclude("Source/Game/Content", "Source/Game/State"));
    EXPECT_FALSE(core.MayInclude("Source/Game/Rules", "Source/Game/Model"));
    EXPECT_EQ(core.LayerOf("Source/Game/AnalyticsReporter.cpp"), "Source/Game/AnalyticsReporter");
    EXPECT_EQ(core.LayerOf("Source/Game/AnalyticsReporterTest.h"), "Source/Game");
    EXPECT_EQ(core.LayerOf("Source/Game/State/SongRecord.h"), "Source/Game/State");
    EXPECT_EQ(core.LayerOf("Source/Game/EventBus.h"), "Source/Game");
}

}  // namespace
