#include "scene_file.h"

#include <algorithm>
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

// Walks a scene text one logical line at a time (physical lines joined
// where one ends in a backslash), keeping only the line being read: the
// cost of a scene is its longest line, whatever its number of lines.
class LogicalLines {
public:
    LogicalLines(std::string_view text, const std::string &name) : text_(text), name_(name) {}

    // The next logical line, or false at the end of the text.
    bool next() {
        if (pos_ >= text_.size()) return false;
        first_ = physical_ + 1;
        current_.clear();
        bool continuing = true;
        while (continuing && pos_ < text_.size()) {
            size_t end = text_.find('\n', pos_);
            if (end == std::string_view::npos) end = text_.size();
            std::string_view raw = text_.substr(pos_, end - pos_);
            pos_ = end + 1;
            ++physical_;
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            continuing = !raw.empty() && raw.back() == '\\';
            if (continuing) raw.remove_suffix(1);
            if (physical_ > first_) current_ += ' ';
            current_ += raw;
            if (current_.size() > kMaxLineBytes)
                throw SceneError(name_ + ":" + std::to_string(first_) + ": line too long");
        }
        return true;
    }
    std::string_view text() const { return current_; }
    size_t number() const { return first_; }      // of its first physical line
    size_t linesRead() const { return physical_; }  // physical lines so far

private:
    std::string_view text_;
    const std::string &name_;
    size_t pos_ = 0, physical_ = 0, first_ = 0;
    std::string current_;
};

std::string tooLarge(const std::string &what) {
    return what + " is too large (the limit is " + std::to_string(kMaxSceneBytes >> 20) + " MiB)";
}

size_t physicalLineCount(std::string_view text) {
    size_t n = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    return n + (!text.empty() && text.back() != '\n');
}

}  // namespace

void replayScene(Scene &scene, std::string_view text, const std::string &name, bool progress,
                 RunStats *stats) {
    ProgressBar bar(physicalLineCount(text), progress);
    LogicalLines lines(text, name);
    while (lines.next()) {
        try {
            std::vector<Word> words = splitLine(lines.text());
            if (!words.empty()) {
                SceneArgs args(std::move(words));
                scene.run(args);
            }
        } catch (const RunError &e) {
            bar.finish();
            throw SceneError(name + ":" + std::to_string(lines.number()) + ": " + e.what());
        }
        if (stats) stats->sample();
        bar.update(lines.linesRead());
    }
}

std::string readSceneFile(const std::string &path) {
    std::string text;
    if (path == "-") {
        // Read in pieces and checked as it grows: a stream has no size to
        // check first, and an endless one must not be held whole.
        std::vector<char> piece(size_t{1} << 16);
        while (std::cin.read(piece.data(), static_cast<std::streamsize>(piece.size())) ||
               std::cin.gcount() > 0) {
            const size_t n = static_cast<size_t>(std::cin.gcount());
            if (text.size() + n > kMaxSceneBytes) throw RunError(tooLarge("the scene from standard input"));
            text.append(piece.data(), n);
        }
        if (std::cin.bad()) throw RunError("cannot read the scene from standard input");
        return text;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RunError("cannot open scene " + path + ": " + strerror(errno));
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) throw RunError("cannot read scene " + path);
    if (static_cast<uint64_t>(size) > kMaxSceneBytes) throw RunError(tooLarge("scene " + path));
    in.seekg(0);
    text.assign(static_cast<size_t>(size), '\0');
    if (!in.read(text.data(), size)) throw RunError("cannot read scene " + path);
    return text;
}

}  // namespace em8run
