/*
 * Runs the debugger's typed lines: each is echoed, split at spaces and dispatched on its first
 * word, and the answers go out through the sink. The console remembers where it is as a path
 * string, not as a component pointer, so the commands that need the component look it up again and
 * can report that it has gone. Relative arguments are joined to that path before the lookup, and
 * "." stands for the root. The watched path is the one piece of state kept outside the console, in
 * a process-wide object; the watch mode and animation name stay with the console.
 */
#include "engine/ui/components/DebuggerConsole.h"

#include <strings.h>
#include <cstdlib>

#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Gantry {

namespace {

// Width of the type column in "ls": "root" gets ten spaces after it, and a type name longer than
// 14 characters loses its tail so the ids still line up.
constexpr size_t kTypeFieldWidth = 14;
// Font sizes at or below this are refused.
constexpr double kMinFontSize = 0.0001;

// Ignores case, so "LS" and "ls" run the same command and "set fontSize" matches "fontsize".
bool SameWord(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

std::string Quoted(const AsciiString& text) {
    return "\"" + std::string(text.CStr()) + "\"";
}

}  // namespace

// Built on the first call and then shared by every console, which is why a reference is handed
// out.
DebuggerWatch& GetDebuggerWatch() {
    static DebuggerWatch watch;
    return watch;
}

// Only the space character separates; a tab stays inside its word. For "cd  a" the first pass
// takes "cd" and moves to index 3, where another space gives an empty span that is skipped, and
// the last pass takes "a". An empty or blank line yields no words.
std::vector<std::string> DebuggerConsole::SplitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::string DebuggerConsole::FitField(const std::string& text, size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}

// The cut comes before the break is added, so the sink still gets a complete line of at most 2048
// characters. Breaks inside the text count towards the limit.
void DebuggerConsole::Line(const std::string& text) {
    sink_(text.substr(0, kMaxLineLength) + "\n");
}

// The echo goes straight to the sink and is not cut to the line limit. A blank line is echoed but
// not run, because Run reads the first word without checking for one.
void DebuggerConsole::RunLine(const std::string& line) {
    sink_("user>" + line + "\n");
    std::vector<std::string> words = SplitWords(line);
    if (!words.empty()) Run(words);
}

// Needs at least one word. The whole list is passed on, so in the handlers index 0 is the command
// itself and arguments start at 1.
void DebuggerConsole::Run(const std::vector<std::string>& words) {
    const std::string& command = words[0];
    if (SameWord(command, "watch")) {
        Watch(words);
    } else if (SameWord(command, "ls")) {
        List();
    } else if (SameWord(command, "cd")) {
        ChangeDirectory(words);
    } else if (SameWord(command, "set")) {
        Set(words);
    } else if (SameWord(command, "profile")) {
        Line("Sorry, profiling is not enabled on this build. Please enable profiling, and try again.");
    } else if (SameWord(command, "fs")) {
        // Prints nothing itself; the change shows only through IsFullScreen.
        fullScreen_ = !fullScreen_;
    } else if (SameWord(command, "help")) {
        Help(words);
    } else {
        Line("Sorry, command not recognized: " + command);
    }
}

// A leading dot marks a path from the root, taken as typed; anything else is appended to the
// current path. From ".Hud", "Score" becomes ".Hud.Score". From "." no second dot is added, so
// "Hud" becomes ".Hud" and not "..Hud".
AsciiString DebuggerConsole::ResolvePath(const std::string& path) const {
    if (SameWord(path, ".")) return currentPath_;
    if (!path.empty() && path[0] == '.') return AsciiString(path.c_str());
    std::string resolved(currentPath_.CStr());
    if (resolved != ".") resolved += ".";
    resolved += path;
    return AsciiString(resolved.c_str());
}

// Null when nothing is found at the current path any more, so callers test the result before using
// it.
Component* DebuggerConsole::CurrentComponent() const {
    UIManager& ui = UIManager::GetInstance();
    if (currentPath_.IsEmpty() || currentPath_ == ".") return ui.GetRoot();
    return ui.FindComponent(currentPath_.CStr());
}

// The options and a path change different things: "-none" empties only the shared path, while
// "-animation" and "-component" change only this console's mode and leave the watched path alone.
void DebuggerConsole::Watch(const std::vector<std::string>& words) {
    DebuggerWatch& watch = GetDebuggerWatch();
    if (words.size() < 2) {
        Line("Sorry, no component appears specified.");
        Line("usage:");
        Line("  watch <componentPath>");
        Line("    componentPath - The path to the component you wish to inspect.");
        Line("");
        return;
    }
    const std::string& argument = words[1];
    if (SameWord(argument, "-none")) {
        watch.path = AsciiString();
        Line("watch cleared.");
    } else if (SameWord(argument, "-animation")) {
        watchMode_ = DebuggerWatch::kAnimation;
        if (words.size() > 2) {
            watchAnimation_ = AsciiString(words[2].c_str());
            Line("watch Animation mode. Animation: " + Quoted(watchAnimation_));
        } else {
            // Without a name, the animation chosen earlier is dropped rather than kept.
            watchAnimation_ = AsciiString();
            Line("watch Animation mode.");
        }
    } else if (SameWord(argument, "-component")) {
        watchMode_ = DebuggerWatch::kComponent;
        Line("watch Component mode.");
    } else {
        AsciiString path = ResolvePath(argument);
        // A path is stored only if it leads to a component now and is shorter than the limit: 1023
        // characters pass, 1024 do not. A refused path leaves the previous watch in place.
        if (!UIManager::GetInstance().FindComponent(path.CStr())) {
            Line("Sorry, could not find component " + Quoted(path));
        } else if (path.Length() >= DebuggerWatch::kMaxPathLength) {
            // The path goes last because this is one printed line: if the line limit cuts it, the
            // tail of the path is lost and both lengths stay readable.
            Line("Sorry, the path exceeds the maximum number of characters. MaxLength: " +
                 std::to_string(DebuggerWatch::kMaxPathLength) +
                 ", Length: " + std::to_string(path.Length()) + "\nPathStr: " + Quoted(path));
        } else {
            watch.path = path;
            Line("Watching component " + std::string(path.CStr()));
        }
    }
}

void DebuggerConsole::List() {
    const std::string current(currentPath_.CStr());
    Line("Current path: " + current);
    Component* component = CurrentComponent();
    if (!component) {
        Line("Sorry, the component at path '" + current + "' no longer exists.");
        return;
    }
    Line("  <" + FitField("root", kTypeFieldWidth) + ">   .");
    Line("  <" + FitField("parent", kTypeFieldWidth) + ">  ..");
    uint32_t count = 0;
    // The count advances together with the sibling step, so it equals the number of rows printed
    // for children.
    for (Component* child = component->GetFirstChild(); child; child = child->GetNextSibling(), ++count)
        Line("  <" + FitField(child->GetTypeInfo().name.CStr(), kTypeFieldWidth) + ">  " +
             child->GetId().CStr());
    Line("Current path: " + current + ", child node count: " + std::to_string(count));
}

void DebuggerConsole::ChangeDirectory(const std::vector<std::string>& words) {
    if (words.size() < 2 || words[1] == ".") {
        Line("Current path: " + std::string(currentPath_.CStr()));
        return;
    }
    const std::string& target = words[1];
    if (target == "..") {
        // At the root, ".." changes nothing and just prints the path.
        if (currentPath_ != "." && !currentPath_.IsEmpty()) {
            Component* component = CurrentComponent();
            if (!component) {
                Line("Sorry, the component '" + std::string(currentPath_.CStr()) + "' no longer exists.");
                return;
            }
            Component* parent = component->GetParent();
            if (!parent) {
                Line("Sorry, the component '" + std::string(currentPath_.CStr()) +
                     "' does not have a parent.");
                return;
            }
            // The root is stored as "." because the other checks here compare against that text to
            // recognise it.
            currentPath_ =
                parent == UIManager::GetInstance().GetRoot() ? AsciiString(".") : parent->GetPath();
        }
        Line("Current path: " + std::string(currentPath_.CStr()));
        return;
    }
    // A single backslash returns to the root without any lookup, so it works even when the current
    // component no longer exists.
    if (target == "\\") {
        currentPath_ = ".";
        Line("Current path: " + std::string(currentPath_.CStr()));
        return;
    }
    AsciiString path = ResolvePath(target);
    Component* component = UIManager::GetInstance().FindComponent(path.CStr());
    if (!component) {
        Line("Sorry, path not found: " + std::string(path.CStr()));
        return;
    }
    // Reached only after a successful lookup, so a failed "cd" keeps the old path. What is kept is
    // the component's own path, not the typed text.
    currentPath_ = component->GetPath();
    Line("cdir to " + std::string(currentPath_.CStr()));
}

void DebuggerConsole::SetUsage() {
    Line("usage: set <property> <value>");
    Line("       eg:");
    Line("       set fontSize 5        Sets the console font size to 5.");
}

void DebuggerConsole::Set(const std::vector<std::string>& words) {
    if (words.size() == 1) {
        Line("set command with no parameters.");
        SetUsage();
        return;
    }
    if (words.size() != 3) {
        SetUsage();
        return;
    }
    const std::string &name = words[1], &value = words[2];
    // Printed before the name and value are checked, so a refusal follows this line.
    Line("set property " + name + " to " + value);
    if (!SameWord(name, "fontsize")) {
        Line("Sorry, unrecognized property '" + name + "'.");
        Line("Available properties:");
        Line("  fontsize");
        SetUsage();
        return;
    }
    char* end = nullptr;
    double size = std::strtod(value.c_str(), &end);
    // Three refusals: nothing numeric at the start ("abc"), something left after the number ("5px"
    // stops at the "p"), and a size not above the minimum. The negated comparison also catches
    // NaN, which a plain "size <= kMinFontSize" would let through.
    if (end == value.c_str() || *end != '\0' || !(size > kMinFontSize)) {
        Line("Sorry, cannot set font size to " + value + ". Value must be numeric and greater than zero.");
        SetUsage();
        return;
    }
    setFontSize_(static_cast<float>(size));
}

void DebuggerConsole::Help(const std::vector<std::string>& words) {
    if (words.size() > 1) {
        Line("Sorry, the documentation for command '" + words[1] + "' has not been written yet.");
        return;
    }
    Line("Available commands:");
    Line("watch  - Watch the specified component in the right-hand window.");
    Line("ls     - List the contents of the current component.");
    Line("cd     - Change directory to the specified component path.");
    Line("set    - Set an environment property.");
    Line("help   - Shows this screen.");
    Line("fs     - Toggles the text output full-screen mode.");
}

}  // namespace Gantry
