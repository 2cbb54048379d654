// The UI's start-up settings and SKUs, and the text-keyed maps of the UI.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/text/AsciiString.h"

namespace Gantry {

// Maps bucket by the case-insensitive name hash (AsciiStringHash); keys compare exactly.
struct AsciiStringEqual {
    bool operator()(const AsciiString& a, const AsciiString& b) const {
        return a.Equals(b.CStr(), b.Length(), b.GetHash());
    }
};
struct AsciiStringEqualNoCase {
    bool operator()(const AsciiString& a, const AsciiString& b) const {
        return a.EqualsNoCase(b.CStr(), b.Length(), b.GetHash());
    }
};
template <typename V>
using NameMap = std::unordered_map<AsciiString, V, AsciiStringHash, AsciiStringEqual>;
template <typename V>
using NoCaseNameMap = std::unordered_map<AsciiString, V, AsciiStringHash, AsciiStringEqualNoCase>;

// A device variant of the UI whose property values and animations may differ.
struct SkuEntry {
    AsciiString name;
    AsciiString parentName;
    int32_t designWidth = -1;
    int32_t designHeight = -1;
    SkuEntry* parent = nullptr;  // resolved by UIManager::Init
};

struct UISettings {
    AsciiString projectFolder = "UI";
    AsciiString baseSku = "~base";
    NameMap<SkuEntry> skus;
    uint32_t designWidth = 480;
    uint32_t designHeight = 320;
    uint32_t useSpriteBatch = 1;
    uint32_t loadDefaultTextures = 1;
    AsciiString defaultTexturePath = "textures/loomui/ludefault.tex";
    AsciiString defaultBoxTexturePath = "textures/loomui/ludefaultbox.tex";
    NameMap<int32_t> namedValues;
    int32_t startupOption = -1;
    AsciiString defaultFontPath;
    std::vector<AsciiString> fontNames;
    AsciiString stringTableFolder = "stringtables";
    AsciiString defaultStringTableName;
    std::vector<AsciiString> startupStringTables;
    AsciiString fallbackLanguage = "English";
    NameMap<AsciiString> languageNames;
    AsciiString defaultLanguageCode = "en";
    uint32_t spriteBatchLayer = 0;
};

}  // namespace Gantry
