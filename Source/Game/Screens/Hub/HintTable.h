// The assistant's hints: one constant row per hint, in the order that gives
// the first rows their analytics numbers and lets a row named like its
// predecessor plus "C" follow it onto the queue. A hint's name is at once the
// event that asks for it and the key of its text in the translations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tunemoor {

struct HintDefinition {
    const char* name;
    // "ass_" + mood + ".png" is the assistant's picture; a mood that names a
    // ".png" is the picture itself.
    const char* mood;
    // What the hint points at after its main button, "GameLayer" for the
    // studio; null when it points at nothing.
    const char* targetPath;
    // Sprite frame shown as the panel's first image, or null.
    const char* image;
    // 1: shown at most once between two resets of the hint controller.
    uint8_t oneShot;
    // Seconds before the appearance sounds when the panel slides in.
    float delay;
};

// Where the hub's hints point.
inline constexpr const char* kTargetRecordButton =
    ".mainscreen@GameControls.RecordSongButtonSlot.Slider.RecordButton";
inline constexpr const char* kTargetQuestsButton =
    ".mainscreen@GameControls.QuestsButtonSlot.Slider.InfoButton";
inline constexpr const char* kTargetStoreButton =
    ".mainscreen@GameControls.StoreButtonSlot.Slider.StoreButton";
inline constexpr const char* kTargetGameLayer = "GameLayer";

// Rows that carry an analytics number ("billy_bark_" + index).
inline constexpr size_t kAnalyticsHintRows = 35;

size_t GetHintCount();
const HintDefinition& GetHint(size_t index);
// The first row of that name, or null.
const HintDefinition* FindHint(const char* name);
// Index of the first row of that name, or -1.
int32_t FindHintIndex(const char* name);

// Hints that lay out several images: JSON written with single quotes, an
// object whose "images" array holds {"img", "x", "y"} entries. Null when the
// hint has no layout.
const char* FindHintImageLayout(const char* name);

}  // namespace Tunemoor
