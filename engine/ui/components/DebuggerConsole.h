// The command language of the UI debugger: "watch", "ls", "cd", "set",
// "profile", "fs" and "help" over the live component tree. It prints through
// a sink and keeps the current path, the watch mode and the full-screen flag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

class Component;

// The watched path belongs to the process, not to a debugger screen, so it
// survives the screen being closed and opened again; how it is shown belongs
// to each console.
struct DebuggerWatch {
    static constexpr size_t kMaxPathLength = 1024;
    enum Mode : int32_t { kComponent = 0, kAnimation = 1 };

    AsciiString path;
};
DebuggerWatch& GetDebuggerWatch();

class DebuggerConsole {
public:
    using Sink = Delegate<void(const std::string&)>;
    using FontSizeSetter = Delegate<void(float)>;

    // A printed line is cut to this many characters before its line break.
    static constexpr size_t kMaxLineLength = 2047;

    // Every line printed goes to the sink, line break included.
    DebuggerConsole(const Sink& sink, const FontSizeSetter& setFontSize)
        : sink_(sink), setFontSize_(setFontSize) {}

    // Echoes the line and runs it; runs of spaces separate words.
    void RunLine(const std::string& line);
    void Run(const std::vector<std::string>& words);

    const AsciiString& GetCurrentPath() const { return currentPath_; }
    bool IsFullScreen() const { return fullScreen_; }
    DebuggerWatch::Mode GetWatchMode() const { return watchMode_; }
    const AsciiString& GetWatchAnimation() const { return watchAnimation_; }

    static std::vector<std::string> SplitWords(const std::string& line);
    // Exactly `width` characters: cut, or padded with spaces on the right.
    static std::string FitField(const std::string& text, size_t width);

private:
    void Line(const std::string& text);
    void Watch(const std::vector<std::string>& words);
    void List();
    void ChangeDirectory(const std::vector<std::string>& words);
    void Set(const std::vector<std::string>& words);
    void Help(const std::vector<std::string>& words);
    void SetUsage();
    AsciiString ResolvePath(const std::string& path) const;
    Component* CurrentComponent() const;

    Sink sink_;
    FontSizeSetter setFontSize_;
    AsciiString currentPath_{"."};
    bool fullScreen_ = false;
    DebuggerWatch::Mode watchMode_ = DebuggerWatch::kComponent;
    AsciiString watchAnimation_;
};

}  // namespace Gantry
