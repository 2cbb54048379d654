// screen-compiler --data DIR (-o OUT.uiscreen IN.xml | --out-dir DIR IN.xml...)
//
// Compiles screens written in the component XML form into ".uiscreen" files.
// The definition tree is read by the engine's own reader, in a headless UI
// set up as the game's (project "xml/ui", SKU "~iPhone", 960 x 640), so the
// type files under DIR/xml/ui/components decide which properties are read
// and how their values parse.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/definitions/UIScreenFile.h"

namespace {

// Turns each XML screen into a binary file in one pass per input: the text is read whole, parsed,
// read into a definition tree, converted to the file layout, serialised in memory and only then
// written out. The tree reader works against process-wide singletons, so main must register the
// data folder and start the UI before the first input, and shut the UI down after the last. A
// failed input is reported and counted, and the remaining ones are still compiled.
void StartHeadlessUI() {
    // The view size, the SKU entry and the design size all repeat 960 x 640; change them together.
    Gantry::RenderDevice::GetInstance().SetViewSize(960, 640);
    Gantry::NameMap<Gantry::SkuEntry> skus;
    skus["~iPhone"] = Gantry::SkuEntry{"~iPhone", "~iPhone", 960, 640};
    Gantry::UISettings settings;
    settings.projectFolder = "xml/ui";
    settings.baseSku = "~iPhone";
    settings.skus = skus;
    settings.useSpriteBatch = 0;
    settings.loadDefaultTextures = 0;
    settings.designWidth = 960;
    settings.designHeight = 640;
    Gantry::UIManager::GetInstance().Init(settings, "~iPhone");
}

// Writes beside the target and renames at the end, so a failure before the rename leaves an
// existing output as it was.
bool WriteFile(const std::string& path, const uint8_t* bytes, size_t size) {
    const std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes, 1, size, f) == size;
    // The call stands left of && so that it runs even after a failed write; with the operands
    // swapped, the fclose below would be skipped and the file left open.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

bool Compile(const std::string& input, const std::string& output) {
    Gantry::XmlDocument document;
    FILE* f = std::fopen(input.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "screen-compiler: cannot open %s\n", input.c_str());
        return false;
    }
    std::string text;
    char buffer[65536];
    // An empty file gives an empty text and goes on to the parser.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    if (!document.Parse(text.c_str())) {
        std::fprintf(stderr, "%s:%d:%d: %s %s\n", input.c_str(), document.ErrorRow(), document.ErrorCol(),
                     document.ErrorDesc(), document.ErrorDetail().c_str());
        return false;
    }
    const pugi::xml_node element = document.document_element();
    Gantry::ComponentDefinition root;
    if (!root.ReadXml(element, 0)) {
        std::fprintf(stderr, "%s: the root element needs a type\n", input.c_str());
        return false;
    }
    Gantry::UIScreenFile file;
    Gantry::BuildScreenFile(root, file);
    // The whole output is built in memory first, so a screen that fails to parse or read never
    // touches the output path.
    Gantry::BinaryWriter writer(Gantry::kEndianSwapped);
    file.Write(writer);
    if (!WriteFile(output, writer.GetData(), writer.GetSize())) {
        std::fprintf(stderr, "screen-compiler: cannot write %s\n", output.c_str());
        return false;
    }
    return true;
}

std::string BaseName(const std::string& path) {
    // The folder goes first, so a dot in a folder name is not taken for an extension: "v1.2/menu"
    // gives "menu". Only the last extension is cut: "ui/menu.main.xml" gives "menu.main".
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: screen-compiler --data DIR (-o OUT.uiscreen IN.xml | --out-dir DIR IN.xml...)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string data, output, outDir;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that comes last, with no value after it, fails this test and ends in the usage
        // message through the next branch. A repeated option keeps its last value.
        if ((arg == "--data" || arg == "-o" || arg == "--out-dir") && i + 1 < argc) {
            (arg == "--data" ? data : arg == "-o" ? output : outDir) = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            inputs.push_back(arg);
        }
    }
    // The comparison of the two empty() results rejects both cases at once: neither output option
    // given, or both. A single output file also allows exactly one input.
    if (data.empty() || inputs.empty() || output.empty() == outDir.empty() ||
        (!output.empty() && inputs.size() != 1))
        return Usage();

    auto* source = new Gantry::StdioFileSource();
    source->SetBasePath(data.c_str(), true);
    Gantry::FileSystem::GetInstance().AddSource(source, 0, 1);
    StartHeadlessUI();
    int failures = 0;
    for (const std::string& input : inputs) {
        // With --out-dir build, the input ui/menu.xml becomes build/menu.uiscreen.
        const std::string out = output.empty() ? outDir + "/" + BaseName(input) + ".uiscreen" : output;
        if (!Compile(input, out)) ++failures;
    }
    Gantry::UIManager::GetInstance().Shutdown();
    return failures == 0 ? 0 : 1;
}
