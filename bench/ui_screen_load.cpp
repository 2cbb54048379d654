// Loading a compiled screen (read, definitions, build, finish loading) next
// to pugixml parsing the same screen's XML source, at 30, 300 and 3,000
// components so that the growth shows. Counters give the time per component.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstring>
#include <map>
#include <string>

#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Component.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/definitions/UIScreenFile.h"
#include "tests/engine/ui/ScreenFileSupport.h"

namespace {

// Splits the cost of turning a compiled screen into components by timing its stages separately.
// The first benchmark to run builds one shared setup, which generates the XML for each size,
// compiles it and stores the bytes in a file source held in memory. The full load asks the UI
// manager for the screen by name, while the reading benchmarks take the sample's bytes directly.
// Each benchmark looks its sample up by its argument, so an Arg value that is not in this list
// makes the lookup throw.
constexpr int kSizes[] = {30, 300, 3000};

// Until the widget library registers the real screen class.
class BenchScreen : public Gantry::Component {
public:
    // The static inside gives the type one object with a fixed address, which the constructor
    // hands to the base class. The type name is the same one that Setup registers the factory
    // under.
    static const Gantry::ComponentTypeInfo& StaticTypeInfo() {
        static const Gantry::ComponentTypeInfo info{"ComponentScreen", Gantry::kComponentScreenTypeId,
                                                    &Gantry::Component::StaticTypeInfo()};
        return info;
    }
    BenchScreen() : Gantry::Component(StaticTypeInfo()) {}
};

// Serves whole files out of the map, keyed by path. An absent path gives -1 as its size and false
// from a read; streams and deletion are refused for every path.
class MemorySource : public Gantry::FileSource {
public:
    std::map<std::string, std::string> files;
    bool Exists(const char* path) override { return files.count(path) != 0; }
    int64_t GetFileSize(const char* path) override {
        auto it = files.find(path);
        return it == files.end() ? -1 : static_cast<int64_t>(it->second.size());
    }
    bool ReadWholeFile(const char* path, Gantry::FileBlock& block) override {
        auto it = files.find(path);
        // The block must arrive empty: one that already holds data is refused just like an unknown
        // path, and nothing is copied.
        if (it == files.end() || block.GetData() != nullptr) return false;
        uint8_t* data = block.Prepare(static_cast<uint32_t>(it->second.size()));
        std::memcpy(data, it->second.data(), block.GetSize());
        return true;
    }
    Gantry::FileStream* OpenStream(const char*, int) override { return nullptr; }
    bool DeleteFile(const char*) override { return false; }
};

// A screen of panels, each with a caption, a picture and two buttons:
// five components per panel, with per-SKU values, animations and events.
std::string SampleXml(int components) {
    std::string xml = "<screen Id='bench" + std::to_string(components) +
                      "' version='1.0.0'><property name='screenPriority' value='1'/>";
    // The screen itself is the first component, and each further element is added only while the
    // count is short, so the total is exact for any size from 1 up. For 30 there are five full
    // panels (1 + 5 * 5 = 26), then a sixth with its caption, its picture and one button.
    int made = 1;
    for (int p = 0; made < components; ++p) {
        const std::string n = std::to_string(p);
        // The SKU value uses the name the manager is started with in Setup. Panel 3 gets 30,20,0
        // as its plain position and 36,24,0 for ~iPhone. Only panel ids are numbered through the
        // screen; the ids of the children repeat from panel to panel.
        xml += "<component type='ComponentVisual' Id='panel" + n + "'><property name='position' value='" +
               std::to_string(p * 10) + ",20,0'><v sku='~iPhone' value='" + std::to_string(p * 12) +
               ",24,0'/></property><property name='width' value='300'/><property name='height' value='200'/>";
        ++made;
        if (made < components) {
            xml += "<component type='ComponentText' Id='caption'><property name='text' value='Panel " + n +
                   "'/><property name='fontSize' value='24'/><property name='alignment' value='centre'/>"
                   "</component>";
            ++made;
        }
        if (made < components) {
            xml +=
                "<component type='ComponentTexture' Id='picture'><property name='texture' "
                "value='textures/p" +
                n +
                ".png'/><property name='colour' value='255,200,100,255'/>"
                "<animation name='pulse' loop='forever'><keyframe time='0'><keyframeValue "
                "property='scale' value='1,1,1'/></keyframe><keyframe time='0.5'><keyframeValue "
                "property='scale' value='1.1,1.1,1' interpolation='EaseInOutSine'/></keyframe></animation>"
                "</component>";
            ++made;
        }
        // The count goes up in the loop header together with b, so the size can also be reached
        // between the two buttons, as happens for 30, 300 and 3,000.
        for (int b = 0; b < 2 && made < components; ++b, ++made) {
            xml += "<component type='ComponentButton' Id='button" + std::to_string(b) +
                   "'><property name='text' value='Go'/><property name='position' value='0," +
                   std::to_string(b * 60) +
                   ",0'/><event name='OnTouchUpEvent'><command name='DisplayScreen'>"
                   "<parameter value='next'/></command></event></component>";
        }
        // Closes the panel even when the size was reached partway through its children, which
        // keeps the XML well formed.
        xml += "</component>";
    }
    return xml + "</screen>";
}

struct Sample {
    std::string xml;
    std::string compiled;
};

// Changes process-wide singletons, so it must run only once; World sees to that.
struct Setup {
    std::map<int, Sample> samples;
    // Kept so that compiled screens can still be put into the source after the file system has
    // been given it.
    MemorySource* memory = nullptr;

    Setup() {
        auto* data = new Gantry::StdioFileSource();
        data->SetBasePath(TUNEMOOR_SOURCE_DIR "/data", true);
        Gantry::FileSystem::GetInstance().AddSource(data, 0, 1);
        memory = new MemorySource();
        Gantry::FileSystem::GetInstance().AddSource(memory, 0, 2);
        // Static, so that the factory outlives this constructor; the benchmarks create screens
        // long after it has returned.
        static Gantry::ComponentFactoryFor<BenchScreen> screens("ComponentScreen");
        Gantry::RenderDevice::GetInstance().SetViewSize(960, 640);
        Gantry::UISettings settings = UITest::CompilerUISettings();
        settings.useSpriteBatch = 0;
        settings.loadDefaultTextures = 0;
        Gantry::UIManager::GetInstance().Init(settings, "~iPhone");

        for (int size : kSizes) {
            Sample& sample = samples[size];
            sample.xml = SampleXml(size);
            sample.compiled = UITest::CompileScreenXml(sample.xml);
            // The stored name and the one passed to LoadScreen must change together: size 300 is
            // stored as bench300.uiscreen and loaded as "bench300".
            memory->files["xml/ui/screens/bench" + std::to_string(size) + ".uiscreen"] = sample.compiled;
        }
    }
};

// Builds the setup on the first call, which the benchmarks make before their timed loops. The
// library may call a benchmark function several times to settle the iteration count, and later
// calls get the same object.
Setup& World() {
    static Setup setup;
    return setup;
}

// Rate and invert together turn the count into seconds per component: 100 iterations of 300
// components in 0.03 s make 1,000,000 components a second, reported as one microsecond each.
void PerComponent(benchmark::State& state) {
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times the load, a walk that counts the components, and the removal. The count starts afresh in
// each iteration, so the counter describes one screen and can be checked against the argument.
void BM_LoadCompiledScreen(benchmark::State& state) {
    const Sample& sample = World().samples.at(static_cast<int>(state.range(0)));
    const std::string name = "bench" + std::to_string(state.range(0));
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    int built = 0;
    for (auto _ : state) {
        Gantry::Component* screen = ui.LoadScreen(name.c_str());
        built = 0;
        // Pre-order walk without recursion: go down to the first child if there is one, else climb
        // until a component has a next sibling. A null screen counts as 0.
        for (Gantry::Component* c = screen; c;) {
            ++built;
            if (c->GetFirstChild()) {
                c = c->GetFirstChild();
                continue;
            }
            while (c && c != screen && !c->GetNextSibling()) c = c->GetParent();
            // After the last button of the last panel the climb ends at the screen, so c becomes
            // null and the walk stops without straying to the screen's own siblings.
            c = (c && c != screen) ? c->GetNextSibling() : nullptr;
        }
        ui.RemoveScreen(name.c_str());
    }
    state.counters["components"] = built;
    state.counters["file_bytes"] = static_cast<double>(sample.compiled.size());
    PerComponent(state);
}
BENCHMARK(BM_LoadCompiledScreen)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// Goes from bytes to definitions without building components. The reader and the root are made
// anew for each pass, so the time includes freeing the definitions.
void BM_ReadAndDefinitions(benchmark::State& state) {
    const Sample& world = World().samples.at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Gantry::BinaryReader reader(world.compiled.data(), static_cast<uint32_t>(world.compiled.size()),
                                    Gantry::kEndianSwapped);
        Gantry::ComponentDefinition root(1u);
        root.ReadScreenFile(reader);
        benchmark::DoNotOptimize(root.children.size());
    }
    PerComponent(state);
}
BENCHMARK(BM_ReadAndDefinitions)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The same through the whole record tree, as tools read a file.
void BM_ReadRecordsThenDefinitions(benchmark::State& state) {
    const Sample& world = World().samples.at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Gantry::UIScreenFile file;
        Gantry::BinaryReader reader(world.compiled.data(), static_cast<uint32_t>(world.compiled.size()),
                                    Gantry::kEndianSwapped);
        file.Read(reader);
        // The second step, from records to definitions, costs roughly this benchmark's time less
        // that of BM_ReadRecords.
        Gantry::ComponentDefinition root(1u);
        root.BuildFromScreenFile(file);
        benchmark::DoNotOptimize(root.children.size());
    }
    PerComponent(state);
}
BENCHMARK(BM_ReadRecordsThenDefinitions)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// Bytes to records alone.
void BM_ReadRecords(benchmark::State& state) {
    const Sample& world = World().samples.at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Gantry::UIScreenFile file;
        Gantry::BinaryReader reader(world.compiled.data(), static_cast<uint32_t>(world.compiled.size()),
                                    Gantry::kEndianSwapped);
        file.Read(reader);
        benchmark::DoNotOptimize(file.components.size());
    }
    PerComponent(state);
}
BENCHMARK(BM_ReadRecords)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_PugixmlParseOfTheSource(benchmark::State& state) {
    const Sample& world = World().samples.at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        // load_buffer parses a copy of its own, unlike load_buffer_inplace, so the text stays
        // intact for the next iteration and the copying is part of the time.
        doc.load_buffer(world.xml.data(), world.xml.size());
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.counters["xml_bytes"] = static_cast<double>(world.xml.size());
    PerComponent(state);
}
BENCHMARK(BM_PugixmlParseOfTheSource)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
