// A screen element in its XML form compiled to screen-file bytes the way the
// screen compiler does it, for tests that hand screens to the UI in memory.
#pragma once

#include <string>

#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/UISettings.h"
#include "engine/ui/definitions/UIScreenFile.h"

namespace UITest {

// The UI the screen compiler runs, whose SKU holds a compiled screen's
// values: the game's project folder and one SKU "~iPhone", as large as the
// design size.
inline Gantry::UISettings CompilerUISettings(int width = 960, int height = 640) {
    Gantry::UISettings settings;
    settings.projectFolder = "xml/ui";
    settings.baseSku = "~iPhone";
    settings.skus["~iPhone"] = Gantry::SkuEntry{"~iPhone", "~iPhone", width, height};
    settings.designWidth = width;
    settings.designHeight = height;
    return settings;
}

// Empty when the XML does not parse.
inline std::string CompileScreenXml(const std::string& xml) {
    Gantry::XmlDocument doc;
    if (!doc.Parse(xml.c_str())) return {};
    Gantry::ComponentDefinition root;
    root.ReadXml(doc.document_element(), 0);
    Gantry::UIScreenFile file;
    Gantry::BuildScreenFile(root, file);
    Gantry::BinaryWriter writer(Gantry::kEndianSwapped);
    file.Write(writer);
    return std::string(reinterpret_cast<const char*>(writer.GetData()), writer.GetSize());
}

}  // namespace UITest
