#include "scene_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "progress_bar.h"
#include "scene_error.h"

namespace em8run {

namespace {

constexpr size_t kMaxSceneBytes = size_t{1} << 28;
constexpr size_t kMaxLineBytes = size_t{1} << 24;

struct Line {
    size_t number;  // of its first physical line
    std::string text;
};

// Physical lines joined where one ends in a backslash.
std::vector<Line> logicalLines(std::string_view text, const std::string &name) {
    std::vector<Line> lines;
    size_t number = 0, pos = 0;
    Line current{0, {}};
    bool continuing = false;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        if (!continuing) current = Line{number, {}};
        bool more = !raw.empty() && raw.back() == '\\';
        if (more) raw.remove_suffix(1);
        if (continuing) current.text += ' ';
        current.text += raw;
        if (current.text.size() > kMaxLineBytes)
            throw SceneError(name + ":" + std::to_string(current.number) + ": line too long");
        continuing = more;
        if (!continuing) lines.push_back(std::move(current));
    }
    if (continuing) lines.push_back(std::move(current));
    return lines;
}

}  // namespace

void replayScene(Scene &scene, std::string_view text, const std::string &name, bool progress,
                 RunStats *stats) {
    std::vector<Line> lines = logicalLines(text, name);
    ProgressBar bar(lines.size(), progress);
    for (size_t i = 0; i < lines.size(); ++i) {
        try {
            std::vector<Word> words = splitLine(lines[i].text);
            if (!words.empty()) {
                SceneArgs args(std::move(words));
                scene.run(args);
            }
        } catch (const RunError &e) {
            bar.finish();
            throw SceneError(name + ":" + std::to_string(lines[i].number) + ": " + e.what());
        }
        if (stats) stats->sample();
        bar.update(i + 1);
    }
}

std::string readSceneFile(const std::string &path) {
    std::string text;
    if (path == "-") {
        std::ostringstream s;
        s << std::cin.rdbuf();
        text = s.str();
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw RunError("cannot open scene " + path + ": " + strerror(errno));
        in.seekg(0, std::ios::end);
        std::streamoff size = in.tellg();
        if (size < 0) throw RunError("cannot read scene " + path);
        if (static_cast<uint64_t>(size) > kMaxSceneBytes) throw RunError("scene " + path + " is too large");
        in.seekg(0);
        text.assign(static_cast<size_t>(size), '\0');
        if (!in.read(text.data(), size)) throw RunError("cannot read scene " + path);
    }
    if (text.size() > kMaxSceneBytes) throw RunError("scene " + path + " is too large");
    return text;
}

}  // namespace em8run
