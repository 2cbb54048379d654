/*
 * Gives the data checks their view of the built bundle: where it lies, how it is mounted, which
 * files start-up names and which string keys its screens show. File contents come through the
 * FileSystem singleton, so MountBundle has to run before a screen is read. The UI manager is a
 * singleton too, and gathering the localised texts starts it and resets it again. The start-up
 * list is built from fixed names, the source tree and the game's own table, not from the bundle,
 * so it can show what the bundle lacks.
 */
#include "BundleSupport.h"

#include <filesystem>
#include <fstream>

#include "app/LoadingSheets.h"
#include "config/Deployment.h"
#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/ZipFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/UIManager.h"

namespace DataChecks {

std::string StageDir() {
    return TUNEMOOR_BUILD_DIR "/bundle/DataIOS";
}

std::string ArchivePath() {
    return TUNEMOOR_BUILD_DIR "/bundle/DataIOS.zip";
}

// Each call adds one more source, so a test clears the FileSystem before the next one mounts. The
// result comes from the zip source itself and not from the FileSystem, so no other source can
// answer for it. The path asked for leaves out "DataIOS/", which is the source's prefix.
bool MountBundle() {
    auto* zip = new Gantry::ZipFileSource;
    zip->OpenArchive(ArchivePath().c_str(), "DataIOS/", Tunemoor::Config::Get("ARCHIVE_PASSWORD").c_str());
    Gantry::FileSystem::GetInstance().AddSource(zip, Gantry::HashName("data"), 6);
    return zip->Exists("xml/Input.conf");
}

namespace {

// Blank lines and lines starting with '#' are skipped; the empty test comes first so that line[0]
// is not read from a blank line. A list that cannot be opened gives no names.
std::vector<std::string> ReadNames(const std::string& path) {
    std::vector<std::string> names;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') names.push_back(line);
    return names;
}

}  // namespace

std::vector<std::string> StartUpFiles() {
    std::vector<std::string> files = {
        "xml/Input.conf",
        "xml/services/ServiceManager.xml",
        "xml/services/Provider_Orbwire.xml",
        "xml/services/Provider_Owui.xml",
        "sfx/info.txt",
        "stringtables/translations_header.str",
        "stringtables/translations_english_us.str",
        "xml/charts/charts_src_local.xml",
        "xml/charts/charts_src_national.xml",
        "xml/charts/charts_src_international.xml",
        "Studios/Studio1_ios_hd.json",
        "Studios/Studio1Nodes_ios_hd.json",
        "fontstruetype/default-font.ttf",
        "fontstruetype/header-font.ttf",
        "textures/loomui/ludefault.tex",
        "textures/loomui/ludefaultbox.tex",
        "xml/ui/screens/loading.uiscreen",
        "xml/ui/screens/ConnectionScreen.uiscreen",
    };
    // The render device's three fixed programs.
    for (const char* program :
         {"gles1_vertex_unlit", "gles1_vertex_unlit_notexture", "gles1_vertex_simple2d"})
        for (const char* stage : {".vs", ".fs"})
            files.push_back(std::string("shaders/gles2/") + program + stage);
    // A type file for every component type the engine registers.
    for (const char* type :
         {"component", "componentvisual", "componenttexture", "componentsprite", "componentwindow",
          "componenttext", "componentbutton", "componentbuttontoggle", "componentbuttonradio",
          "componentmodel", "componentquad", "componentscreen", "componentexpandingitem", "componenttrigger"})
        files.push_back(std::string("xml/ui/components/") + type + ".xml");
    // The folder and the last six characters are dropped and ".bin" is added: "a/b/menu123456"
    // would give "binaries/menu.bin". A path without a slash keeps its whole name, since npos + 1
    // is 0.
    for (const std::string sheet : Tunemoor::kLoadingSpriteSheets) {  // the game's own table
        std::string name = sheet.substr(sheet.find_last_of('/') + 1);
        files.push_back("binaries/" + name.substr(0, name.size() - 6) + ".bin");
    }
    // The audio manager's effects and music tracks.
    for (const std::string& n : ReadNames(TUNEMOOR_SOURCE_DIR "/data/sound/effects.txt"))
        files.push_back("sound/" + n + ".ogg");
    for (const std::string& n : ReadNames(TUNEMOOR_SOURCE_DIR "/data/sound/music.txt"))
        files.push_back("Music/" + n + ".ogg");
    return files;
}

void StartHeadlessUI() {
    Gantry::UIManager::GetInstance().ResetForTests();
    Gantry::RenderDevice::GetInstance().SetViewSize(960, 640);
    Gantry::UISettings settings;
    settings.projectFolder = "xml/ui";
    settings.baseSku = "~iPhone";
    // The map key, the base SKU and the name passed to Init have to be the same string, and the
    // sizes agree with the view size and the design size.
    settings.skus["~iPhone"] = Gantry::SkuEntry{"~iPhone", "~iPhone", 960, 640};
    settings.useSpriteBatch = 0;
    settings.loadDefaultTextures = 0;
    settings.designWidth = 960;
    settings.designHeight = 640;
    Gantry::UIManager::GetInstance().Init(settings, "~iPhone");
}

std::unique_ptr<Gantry::ComponentDefinition> LoadScreenDefinition(const std::string& name) {
    Gantry::File file(("xml/ui/screens/" + name + ".uiscreen").c_str());
    if (!file.ReadAll()) return nullptr;
    auto root = std::make_unique<Gantry::ComponentDefinition>(1u);
    // The reader works on the file's own buffer, so the file stays in scope until the tree is
    // read. Compiled screens are read with swapped byte order.
    Gantry::BinaryReader reader(file.GetData(), file.GetSize(), Gantry::kEndianSwapped);
    root->ReadScreenFile(reader);
    return root;
}

namespace {

// A node counts as localised when at least one SKU sets the flag. Then its texts for all SKUs are
// taken, so a node with the flag on for one SKU and off for another still gives both texts. Keys
// may repeat.
void CollectTexts(const Gantry::ComponentDefinition& node, std::vector<std::string>& keys) {
    const auto* localise = node.FindValues<bool>("localiseText");
    const auto* text = node.FindValues<Gantry::AsciiString>("text");
    bool localised = false;
    if (localise)
        localise->ForEachValue([&](const Gantry::SkuEntry*, bool v) { localised = localised || v; });
    if (localised && text)
        text->ForEachValue(
            [&](const Gantry::SkuEntry*, const Gantry::AsciiString& v) { keys.push_back(v.CStr()); });
    for (const auto& child : node.children) CollectTexts(*child, keys);
}

}  // namespace

// Screen names come from the staging folder, but their contents are read through the FileSystem,
// so the bundle must be mounted first. The UI is reset at the end, which also ends one the caller
// had started.
std::vector<std::string> LocalisedScreenTexts() {
    std::vector<std::string> keys;
    StartHeadlessUI();
    for (const auto& entry : std::filesystem::directory_iterator(StageDir() + "/xml/ui/screens")) {
        if (entry.path().extension() != ".uiscreen") continue;
        if (auto screen = LoadScreenDefinition(entry.path().stem().string())) CollectTexts(*screen, keys);
    }
    Gantry::UIManager::GetInstance().ResetForTests();
    return keys;
}

}  // namespace DataChecks
