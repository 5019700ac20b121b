// Random scenes, mostly well formed and full of edge values (0, -1, 16-bit
// limits, sizes beyond the screen): em8run must either draw them or refuse
// them with a located message, and never crash.  Seeds are fixed; set
// EM8_SEED=n to run only seed n and print its scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <random>
#include <sstream>

#include "support/em8run_harness.h"

namespace {

using namespace em8test;

// Writes scene text from one random generator. A fixed opening declares the names, then line()
// draws commands that refer to them, so most lines get past name lookup. Every draw advances the
// same generator: adding, removing or reordering one changes all that follows for that seed. The
// standard distributions may also differ between library implementations, so a seed stands for the
// same scene only with the same library.
class SceneWriter {
public:
    explicit SceneWriter(unsigned seed) : rng_(seed) {}

    std::string scene(int lines) {
        std::ostringstream s;
        // The smallest stride equals the largest width, 128, so no combination gives a stride
        // below the width.
        s << "screen s0 " << pick({64, 97, 128}) << " " << pick({48, 64, 80}) << " stride="
          << pick({128, 136, 200}) << "\n";
        s << "colormap c0 s0 PseudoColor alloc=all\nstore-ramp c0 0 256 0 0 0 65535 40000 20000\n";
        s << "colormap c1 s0 GrayScale alloc=all\nstore-ramp c1 0 256 0 0 0 65535 65535 65535\n";
        s << "colormap c2 s0 TrueColor\n";
        s << "visual v s0 DirectColor entries=16 masks=0x0f,0x30,0xc0\ncolormap c3 s0 v alloc=all\n";
        s << "pixmap p8 s0 8 5 3 0102030405 0a0b0c0d0e ff00ff00ff\n";
        s << "pixmap p1 s0 1 9 2 #.#.#.#.# .##..##..\n";
        // w0 sits on the screen and w1 to w3 inside w0. Positions may be negative and sizes may
        // exceed the parent, so windows can be clipped or lie wholly outside it.
        for (int i = 0; i < 4; ++i)
            s << "window w" << i << " " << (i ? "w0" : "s0") << " " << any(-20, 60) << " "
              << any(-20, 60) << " " << any(1, 90) << " " << any(1, 90) << " border=" << pick({0, 1, 3}) << " colormap=c"
              << pick({0, 1, 2, 3}) << " background=" << any(0, 255) << "\nmap w" << i << "\n";
        s << "gc g0 w1\ngc g1 s0\n";
        for (int i = 0; i < lines; ++i) s << line() << "\n";
        return s.str();
    }

private:
    // Repeating a value in the list raises its odds. The list must not be empty, or size() - 1
    // would wrap around.
    int pick(std::initializer_list<int> values) {
        std::uniform_int_distribution<size_t> d(0, values.size() - 1);
        return *(values.begin() + long(d(rng_)));
    }
    // Both ends are included, so any(0, 1) is a coin toss and any(0, 29) is zero once in 30 draws.
    int any(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Coordinates: mostly on screen, sometimes at or past the 16-bit limits.
    int coord() {
        return any(0, 29) ? any(-20, 120) : pick({-32768, -32767, 32767, 32766, -1, 0, 30000});
    }
    int size() { return any(0, 29) ? any(0, 90) : pick({0, 1, 32767, 65535, 40000}); }
    // The rare values lie just outside or far beyond the 0 to 255 that an 8-bit pixel can hold.
    long pixel() { return any(0, 29) ? any(0, 255) : pick({256, -1, 65535}); }
    std::string gc() { return any(0, 1) ? "g0" : "g1"; }
    // The bound 5 is the last index of the list and must follow it. The one-bit pixmap p1 is left
    // out here; the commands that take it name it themselves.
    std::string drawable() {
        static const char *const names[] = {"s0", "w0", "w1", "w2", "w3", "p8"};
        return names[any(0, 5)];
    }
    // Writes groups * per numbers, each with a space before it, so the result can follow any word.
    // In groups of four the last two are sizes: with per = 4, i = 6 gives 6 % 4 = 2, a size. In
    // groups of two or three all come from coord(), so a span's width may be negative. Zero groups
    // give an empty string.
    std::string coords(int groups, int per) {
        std::ostringstream s;
        for (int i = 0; i < groups * per; ++i) s << " " << (i % per >= 2 && per >= 4 ? size() : coord());
        return s.str();
    }
    std::string line() {
        std::ostringstream s;
        const std::string g = gc(), d = drawable();
        // 25 values, 0 to 24; the last one falls to the default branch.
        switch (any(0, 24)) {
        case 0: s << "points " << g << " " << d << (any(0, 1) ? " mode=previous" : "") << coords(any(1, 5), 2); break;
        case 1: s << "lines " << g << " " << d << (any(0, 1) ? " mode=previous" : "") << coords(any(1, 5), 2); break;
        case 2: s << "segments " << g << " " << d << coords(any(1, 4), 4); break;
        case 3: s << "rectangles " << g << " " << d << coords(any(1, 3), 4); break;
        case 4: s << "arcs " << g << " " << d << coords(any(1, 3), 4) << " " << any(-30000, 30000) << " " << any(-30000, 30000); break;
        case 5: s << "polygon " << g << " " << d << " shape=" << (any(0, 1) ? "complex" : "convex") << coords(any(1, 7), 2); break;
        case 6: s << "fill-rectangles " << g << " " << d << coords(any(1, 3), 4); break;
        case 7: s << "fill-arcs " << g << " " << d << coords(1, 4) << " " << any(-23040, 23040) << " " << any(-23040, 23040); break;
        // The doubled backslashes leave \x01 and \xff as escapes in the scene text, for em8run to
        // decode.
        case 8: s << "text " << g << " " << d << " " << coord() << " " << coord() << " \"em8 \\x01\\xff\""; break;
        case 9: s << "image-text16 " << g << " " << d << " " << coord() << " " << coord() << " 0 65 65535 300"; break;
        case 10: s << "put-image " << g << " " << d << " " << coord() << " " << coord() << (any(0, 1) ? " p8" : " p1 left-pad=" + std::to_string(any(0, 31))); break;
        case 11: s << "copy-area " << g << " " << drawable() << " " << d << " " << coord() << " " << coord() << " " << size() << " " << size() << " " << coord() << " " << coord(); break;
        // Half of the draws give plane 1, because it is listed three times in six. The value 3 has
        // two bits set and so names no single plane.
        case 12: s << "copy-plane " << g << " " << (any(0, 1) ? "p1" : drawable()) << " " << d << " " << coord() << " " << coord() << " " << size() << " " << size() << " " << coord() << " " << coord() << " " << pick({1, 2, 128, 1, 1, 3}); break;
        case 13: s << "fill-spans " << g << " " << d << coords(any(1, 4), 3); break;
        case 14: s << "set-spans " << g << " " << d << " " << coord() << " " << coord() << " 0102ff"; break;
        // The ranges stop at 9 by 2, the size of p1.
        case 15: s << "push-pixels " << g << " p1 " << d << " " << any(1, 9) << " " << any(1, 2) << " " << coord() << " " << coord(); break;
        case 16: s << "change " << g << " function=" << (any(0, 1) ? "xor" : "copy") << " foreground=" << pixel() << " plane-mask=" << pick({255, 15, 0}) << " line-width=" << pick({0, 1, 3, 20, 32767}); break;
        case 17: s << "change " << g << " fill-style=" << (any(0, 1) ? "tiled tile=p8" : (any(0, 1) ? "stippled stipple=p1" : "opaque-stippled stipple=p1")) << " ts-origin=" << coord() << "," << coord(); break;
        // The integer division weights the first dash: 0 to 5 give 0, 6 to 11 give 1, 12 to 17
        // give 2, and 18 and 19 give 3, so a zero dash comes up in 6 of 20 draws. The offset can
        // pass 65535.
        case 18: s << "change " << g << " line-style=" << (any(0, 1) ? "on-off-dash" : "double-dash") << " dashes=" << any(0, 19) / 6 << "," << any(1, 9) << " dash-offset=" << any(0, 70000) << " cap-style=round join-style=bevel"; break;
        // Zero groups are possible here, giving a clip list with no rectangles.
        case 19: s << "clip-rects " << g << " " << coord() << " " << coord() << coords(any(0, 3), 4); break;
        case 20: s << "change " << g << " subwindow-mode=" << (any(0, 1) ? "include-inferiors" : "clip-by-children") << " clip-mask=" << (any(0, 1) ? "p1" : "none") << " arc-mode=chord"; break;
        case 21: s << (any(0, 1) ? "move w" : "resize w") << any(0, 3) << " " << size() << " " << size(); break;
        case 22: s << (any(0, 1) ? "raise w" : "lower w") << any(0, 3); break;
        case 23: s << (any(0, 1) ? "unmap w" : "map w") << any(0, 3); break;
        default:
            // One draw in three picks save-backing; the coin toss splits the rest evenly between
            // the other two.
            s << (any(0, 2) == 0 ? "save-backing w" : any(0, 1) ? "clear w" : "restore-backing w") << any(0, 3);
            // save-backing ends after the window's name, while the other two commands also take a
            // position and a size.
            if (s.str().find("save") == std::string::npos) s << " " << coord() << " " << coord() << " " << size() << " " << size();
            break;
        }
        return s.str();
    }

    std::mt19937 rng_;
};

// Without a value, seeds 1 to 40 run. With one, only that seed runs; text that does not begin with
// a number is read as seed 0.
std::vector<unsigned> seeds(const char *only) {
    if (only) return {static_cast<unsigned>(std::strtoul(only, nullptr, 10))};
    std::vector<unsigned> all;
    for (unsigned s = 1; s <= 40; ++s) all.push_back(s);
    return all;
}

// "file:line: message", one line.
bool located(const std::string &err, const std::string &path) {
    if (err.rfind(path + ":", 0) != 0 || err.empty() || err.back() != '\n') return false;
    if (std::count(err.begin(), err.end(), '\n') != 1) return false;
    // Starts just past the colon that follows the path, then counts the digits of the line number.
    size_t at = path.size() + 1, digits = 0;
    while (at < err.size() && isdigit(static_cast<unsigned char>(err[at]))) ++at, ++digits;
    // After the digits come the two characters of ": ", at least one of message and the newline,
    // so four or more must remain. For "r.em8:7: x\n", at is 7 and the size 11, which passes;
    // without the x the size is 10 and it fails.
    return digits > 0 && err.compare(at, 2, ": ") == 0 && err.size() > at + 3;
}

// Replays the scene; a refused line is dropped and the rest replayed, so
// that every seed also gets through its well-formed requests.
void replayUntilAccepted(const TempDir &dir, std::vector<std::string> lines, bool verbose) {
    // Each refusal costs one line and one more run, so the bound keeps a scene with many bad lines
    // from running long. One still refused after 40 attempts ends without a failure, as each of
    // its messages has been checked.
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::string scene;
        // One vector entry becomes one line of the file, which lets the reported number lead back
        // to the entry to drop.
        for (const std::string &l : lines) scene += l + "\n";
        if (verbose) std::cout << "---- attempt " << attempt << "\n" << scene;
        std::string path = dir.write("r.em8", scene);
        ToolResult r = runEm8run({path, "-o", dir.file("out.png"), "--no-progress"});
        // Any status but 0 or 1, as after a crash, fails. The assertion leaves only this function,
        // so the caller goes on to its next seed.
        ASSERT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << "\n" << r.err;
        if (verbose) std::cout << "status " << r.status << ": " << r.err;
        if (r.status == 0) return;
        ASSERT_TRUE(located(r.err, path)) << r.err;
        // located() has already proved that digits start here; the conversion stops at the colon
        // after them.
        size_t line = std::stoul(r.err.substr(path.size() + 1));
        // Line numbers count from one. Both bounds must hold before the erase, since an iterator
        // outside the vector would be undefined behaviour.
        ASSERT_GE(line, 1u);
        ASSERT_LE(line, lines.size());
        lines.erase(lines.begin() + long(line - 1));
    }
}

// The newline that ends the text adds no empty last entry.
std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST(RandomScenes, AreDrawnOrRefusedWithALocatedMessage) {
    const char *only = std::getenv("EM8_SEED");
    TempDir dir;
    for (unsigned seed : seeds(only)) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (rerun with EM8_SEED=" + std::to_string(seed) + ")");
        replayUntilAccepted(dir, linesOf(SceneWriter(seed).scene(120)), only != nullptr);
    }
}

// Lines of known commands followed by words drawn from a pool of awkward
// tokens: quotes, escapes, options, comments, continuations, huge numbers.
TEST(RandomScenes, AwkwardWordsAreRefusedWithALocatedMessage) {
    // The draws below take their range from the size of this table and the next, so entries can be
    // added freely, but that changes the scenes of the existing seeds.
    static const char *const commands[] = {
        "screen", "visual", "colormap", "store", "store-ramp", "alloc-cells", "alloc-color",
        "window", "move", "resize", "pixmap", "gc", "change", "clip-rects", "points", "lines",
        "polygon", "arcs", "text", "text16", "put-image", "copy-area", "copy-plane", "set-spans",
        "xwd", "free-gc", "free-pixmap", "destroy", "reset"};
    // "8" and "1" are listed twice and so come up twice as often as the other words.
    static const char *const words[] = {
        "s0", "w", "g", "p", "c", "0", "-1", "1", "8", "255", "256", "32767", "-32768", "65535",
        "0x", "0x7fffffffffffffff", "99999999999999999999", "\"", "\"a b\"", "\"\\x4\"",
        "\"\\q\"", "=", "a=", "=b", "masks=1,,2", "dashes=", "flags=rgbx", "file=", "#", "#..#",
        "\\", "mode=previous", "shape=convex", "input-only", "sorted", "left-pad=40", "x=1=2",
        "PseudoColor", "TrueColor", "none", "default", "parent", "8", "1", "ff", "0a0b"};
    const char *only = std::getenv("EM8_SEED");
    TempDir dir;
    for (unsigned seed : seeds(only)) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (rerun with EM8_SEED=" + std::to_string(seed) + ")");
        std::mt19937 rng(seed);
        // Unlike the writer's any(), this takes a count and returns an index from 0 to n - 1; n
        // must not be zero.
        auto any = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
        // These lines declare the names s0, w, g, p and c that the word pool uses, so some random
        // lines can refer to real objects.
        std::vector<std::string> lines = {"screen s0 32 32", "window w s0 1 1 20 20", "map w",
                                          "gc g w", "pixmap p s0 8 2 2 0001 0203", "colormap c s0 GrayScale"};
        for (int i = 0; i < 60; ++i) {
            std::string line = commands[any(std::size(commands))];
            // Between zero and eight words follow, so a command may also stand alone.
            for (size_t n = any(9); n > 0; --n) line += std::string(" ") + words[any(std::size(words))];
            lines.push_back(line);
        }
        replayUntilAccepted(dir, lines, only != nullptr);
    }
}

}  // namespace
