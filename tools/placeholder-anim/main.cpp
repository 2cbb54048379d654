// placeholder-anim: "Animations" XML files for the sample data.
//
//   placeholder-anim LIST.txt OUT_DIR
//
// The list names the files and the animations in them:
//   file PATH                          starts the file OUT_DIR/PATH
//   NAME loop|once SECONDS FRAME...    one animation, each frame SECONDS long
// '#' starts a comment line. Frame names are sprite-frame names (they may carry
// "@" modifiers). Times are written as cumulative end times, the way the
// animation manager reads them. Any fault names its line and writes nothing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct AnimationLine {
    std::string name;
    bool loop = true;
    double seconds = 0;
    std::vector<std::string> frames;
};

struct AnimationFile {
    std::string path;
    std::vector<AnimationLine> animations;
};

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
    return false;
}

bool ReadList(const std::string& listPath, std::vector<AnimationFile>& files) {
    std::ifstream in(listPath);
    if (!in) return Fail(listPath, "cannot be read");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = listPath + ":" + std::to_string(number);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        if (first == "file") {
            AnimationFile file;
            if (!(words >> file.path)) return Fail(where, "a file without a path");
            if (file.path.find("..") != std::string::npos || file.path[0] == '/')
                return Fail(where, "the path leaves the bundle");
            files.push_back(file);
            continue;
        }
        if (files.empty()) return Fail(where, "an animation before any file");
        AnimationLine animation;
        animation.name = first;
        std::string mode;
        if (!(words >> mode) || (mode != "loop" && mode != "once"))
            return Fail(where, "expected loop or once");
        animation.loop = mode == "loop";
        if (!(words >> animation.seconds) || !(animation.seconds > 0))
            return Fail(where, "a frame must last more than 0 seconds");
        std::string frame;
        while (words >> frame) animation.frames.push_back(frame);
        if (animation.frames.empty()) return Fail(where, "an animation without frames");
        files.back().animations.push_back(animation);
    }
    return true;
}

std::string Document(const AnimationFile& file) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Animations version=\"1\">\n";
    for (const AnimationLine& a : file.animations) {
        xml += "  <Animation name=\"" + Escape(a.name) + "\" loop=\"" + (a.loop ? "true" : "false") + "\">\n";
        for (size_t i = 0; i < a.frames.size(); ++i) {
            char time[32];
            std::snprintf(time, sizeof(time), "%g", a.seconds * static_cast<double>(i + 1));
            xml += "    <Frame sprite=\"" + Escape(a.frames[i]) + "\" time=\"" + time + "\"/>\n";
        }
        xml += "  </Animation>\n";
    }
    xml += "</Animations>\n";
    return xml;
}

// Through a temporary file and one rename, so a failed run leaves no half file.
bool Write(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        if (!out.flush()) return Fail(temporary.string(), "cannot be written");
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) return Fail(path.string(), "cannot be written");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: placeholder-anim LIST.txt OUT_DIR\n", stderr);
        return 2;
    }
    std::vector<AnimationFile> files;
    if (!ReadList(argv[1], files)) return 1;
    for (const AnimationFile& file : files) {
        if (!Write(std::filesystem::path(argv[2]) / file.path, Document(file))) return 1;
    }
    return 0;
}
