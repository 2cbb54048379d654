// libFuzzer target: screen files read, turned into definitions (both ways,
// which must agree) and built below the UI root, as LoadScreen does, then
// removed again. The same bytes are also read as the component XML form.
//   make fuzz FUZZ_TARGETS=ui_screen FUZZ_SECONDS=120
#include <cstdint>
#include <string>

#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Component.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/definitions/UIScreenFile.h"

namespace {

// Until the widget library registers the real screen class.
class FuzzScreen : public Gantry::Component {
public:
    static const Gantry::ComponentTypeInfo& StaticTypeInfo() {
        static const Gantry::ComponentTypeInfo info{"ComponentScreen", Gantry::kComponentScreenTypeId,
                                                    &Gantry::Component::StaticTypeInfo()};
        return info;
    }
    FuzzScreen() : Gantry::Component(StaticTypeInfo()) {}
};

void StartUI() {
    static Gantry::ComponentFactoryFor<FuzzScreen> screens("ComponentScreen");
    Gantry::RenderDevice::GetInstance().SetViewSize(960, 640);
    Gantry::UISettings settings;
    settings.projectFolder = "xml/ui";
    settings.baseSku = "~iPhone";
    settings.skus["~iPhone"] = Gantry::SkuEntry{"~iPhone", "~iPhone", 960, 640};
    settings.skus["~iPad"] = Gantry::SkuEntry{"~iPad", "~iPhone", 1024, 768};
    settings.useSpriteBatch = 0;
    settings.loadDefaultTextures = 0;
    Gantry::UIManager::GetInstance().Init(settings, "~iPad");
}

// Ids, types, entry names and counts, depth first: what must agree between
// the two ways of reading.
std::string Shape(const Gantry::ComponentDefinition& node) {
    std::string s = node.typeName.ToStdString() + ":" + node.id.ToStdString() + "[";
    for (const Gantry::PropertyEntry& e : node.properties) s += e.name.ToStdString() + ",";
    s += "]" + std::to_string(node.animations.size()) + "/" + std::to_string(node.events.size()) + "(";
    for (const auto& child : node.children) s += Shape(*child);
    return s + ")";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    // A fresh manager each time: type names from the input fill its tables.
    ui.Shutdown();
    StartUI();

    // As screens load: straight from the bytes.
    Gantry::BinaryReader reader(data, static_cast<uint32_t>(size), Gantry::kEndianSwapped);
    Gantry::ComponentDefinition root(1u);
    root.ReadScreenFile(reader);
    // As tools read: through the records. Both must make the same tree.
    Gantry::UIScreenFile file;
    Gantry::BinaryReader again(data, static_cast<uint32_t>(size), Gantry::kEndianSwapped);
    file.Read(again);
    Gantry::ComponentDefinition fromRecords(1u);
    fromRecords.BuildFromScreenFile(file);
    if (Shape(root) != Shape(fromRecords)) __builtin_trap();
    if (Gantry::Component* screen = ui.BuildScreen(ui.GetRoot(), root)) {
        screen->FinishLoading();
        screen->RunPendingUpdateEvents();
        Gantry::Component* copy = screen->Clone();
        delete copy;
        ui.RemoveScreen(screen->GetId().CStr());
        if (screen == ui.GetRoot()->GetFirstChild()) ui.DestroyComponent(screen);
    }

    Gantry::XmlDocument doc;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (doc.Parse(text.c_str())) {
        Gantry::ComponentDefinition fromXml;
        fromXml.ReadXml(doc.document_element(), 0);
        Gantry::UIScreenFile written;
        Gantry::BuildScreenFile(fromXml, written);
    }
    return 0;
}
