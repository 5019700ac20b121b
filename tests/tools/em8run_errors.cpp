// Every class of scene error: the message names the file, the line and the
// problem, the exit status is 1, and no output file (nor a temporary one)
// is left behind.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/em8run_harness.h"

namespace {

using namespace em8test;

// The line counts from 1 and must be the one the error names; message need only occur somewhere in
// the error text. The text in what also becomes the test's name, so it must stay distinct after
// other characters turn into underscores.
struct BadScene {
    const char *what;
    std::string scene;
    int line;
    std::string message;
};

std::string repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

const std::string kScreen = "screen s0 64 48\n";

// `count` lines of `command` with the names base0, base1, ...
std::string numbered(const std::string &base, const std::string &command, int count) {
    // The name goes in after the command word: base c with colormap s0 PseudoColor gives colormap
    // c0 s0 PseudoColor, then c1 and so on. The command must contain a space, as the text is split
    // there.
    std::string out;
    for (int i = 0; i < count; ++i) out += command.substr(0, command.find(' ') + 1) + base +
                                          std::to_string(i) + command.substr(command.find(' ')) + "\n";
    return out;
}

std::vector<BadScene> badScenes() {
    return {
        {"unknown command", kScreen + "frobnicate s0\n", 2, "unknown command 'frobnicate'"},
        {"mistyped command", kScreen + "gc g s0\nfill-rectangle g s0 0 0 4 4\n", 3,
         "unknown command 'fill-rectangle' (did you mean 'fill-rectangles'?)"},
        {"mistyped option of a command", kScreen + "polygon g s0 shap=Convex 0 0 4 0 4 4\n", 2,
         "unknown option shap (did you mean 'shape'?)"},
        {"unknown name", kScreen + "map w\n", 2, "unknown name 'w'"},
        {"name of another kind", kScreen + "colormap c s0 PseudoColor\nmap c\n", 3,
         "'c' is a colormap, not a window"},
        {"name defined twice", kScreen + "window w s0 0 0 8 8\nwindow w s0 0 0 8 8\n", 3,
         "name 'w' is already a window"},
        {"bad number", "screen s0 64 4x8\n", 1, "bad number '4x8' for screen height"},
        {"value out of range", kScreen + "window w s0 0 0 40000 10\n", 2,
         "width 40000 out of range (1 to 32767)"},
        {"pixel out of range", kScreen + "gc g s0\nchange g foreground=0x100000000\n", 3,
         "foreground 0x100000000 out of range"},
        {"coordinate beyond 16 bits once the origin is added",
         kScreen + "window w s0 30000 0 100 10\nmap w\ngc g w\nfill-rectangles g w 2800 0 10 10\n", 5,
         "x 2800 outside the 16-bit coordinate space"},
        {"unknown option", kScreen + "window w s0 0 0 10 10 colour=3\n", 2, "unknown option colour"},
        {"missing argument", kScreen + "window w s0 0 0 10\n", 2, "expected 6 arguments"},
        {"wrong depth of a stipple", kScreen + "pixmap p s0 8 4 4\ngc g s0 stipple=p\n", 3,
         "wrong depth: stipple 'p' must be of depth 1"},
        {"wrong depth of a pixmap", kScreen + "pixmap p s0 4 2 2\n", 2, "wrong depth 4"},
        {"wrong depth of a copy source",
         kScreen + "pixmap b s0 1 4 4\ngc g s0\ncopy-area g b s0 0 0 4 4 0 0\n", 4,
         "wrong depth: copy-area copies between depth-8 drawables"},
        {"bad bitmap row", kScreen + "pixmap p s0 1 3 1 #.z\n", 2, "row '#.z' may hold only"},
        {"missing image file", kScreen + "pixmap p s0 8 file=nothere.png\n", 2, "cannot open image"},
        {"image that is not a PNG", kScreen + "pixmap p s0 8 file=notpng.png\n", 2,
         "is not a PNG file"},
        {"PNG that is not 8-bit grayscale", kScreen + "pixmap p s0 8 file=rgb.png\n", 2,
         "not an 8-bit grayscale PNG"},
        {"missing XWD file", kScreen + "xwd d s0 0 0 nothere.xwd\n", 2, "cannot open XWD file"},
        {"truncated XWD file", kScreen + "xwd d s0 0 0 truncated.xwd\n", 2, "truncated pixel data"},
        {"XWD file of depth 24", kScreen + "xwd d s0 0 0 deep.xwd\n", 2, "depth 24 (only 8)"},
        {"dash of length zero", kScreen + "gc g s0 dashes=4,0\n", 2, "dashes 0 out of range"},
        {"empty dash list", kScreen + "gc g s0 dashes=\n", 2, "empty entry in dashes="},
        {"text too long", kScreen + "gc g s0\ntext g s0 0 10 \"" + repeat("a", 5000) + "\"\n", 3,
         "text longer than 4096 characters"},
        {"polygon too large", kScreen + "gc g s0\npolygon g s0" + repeat(" 1 1", 4097) + "\n", 3,
         "polygon with more than 4096 points"},
        {"too many points", kScreen + "gc g s0\npoints g s0" + repeat(" 1 1", 65537) + "\n", 3,
         "too many items"},
        {"too much work", "screen s0 4096 4096\ngc g s0\nfill-rectangles g s0" +
                              repeat(" 0 0 4096 4096", 300) + "\n", 3,
         "too much drawing work"},
        {"too many screens", repeat("screen s 8 8\nreset\n", 2) + repeat("screen 8 8\n", 0) +
                                 [] {
                                     std::string s;
                                     for (int i = 0; i < 17; ++i) s += "screen s" + std::to_string(i) + " 8 8\n";
                                     return s;
                                 }(),
         21, "too many screens (at most 16)"},
        {"too many colormaps", kScreen + numbered("c", "colormap s0 PseudoColor", 4097), 4098,
         "too many colormaps (at most 4096)"},
        {"too many GCs", kScreen + numbered("g", "gc s0", 16385), 16386, "too many GCs (at most 16384)"},
        {"too many pixmaps", kScreen + numbered("p", "pixmap s0 1 1 1 #", 16385), 16386,
         "too many pixmaps (at most 16384)"},
        {"cell that is not writable", kScreen + "store s0 3 0 0 0\n", 2,
         "pixel 3 is not a writable cell of 's0'"},
        {"drawing on an InputOnly window", kScreen + "window w s0 0 0 10 10 input-only\ngc g w\n", 3,
         "InputOnly"},
        {"unterminated string", kScreen + "gc g s0\ntext g s0 1 10 \"abc\n", 3, "unterminated string"},
        {"error after continued lines", kScreen + "pixmap p s0 1 2 2 \\\n  #. \\\n  .#\nmap p\n", 5,
         "'p' is a pixmap, not a window"},
    };
}

std::vector<uint8_t> readBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Input files some scenes refer to; returns their names.
std::vector<std::string> writeInputs(const TempDir &dir) {
    dir.write("notpng.png", "just text\n");
    // Twelve zero bytes are 2 × 2 pixels of three channels. The image is a valid PNG, to be
    // refused for its format and not for damage.
    uint8_t rgb[3 * 4] = {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2, image.height = 2, image.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&image, dir.file("rgb.png").c_str(), 0, rgb, 0, nullptr);
    std::vector<uint8_t> dump = readBytes(sourcePath("tests/fixtures/xwd/pseudocolor-clients.xwd"));
    // Dropping the last 100 bytes leaves the header whole and cuts into the pixel data at the end
    // of the file. The fixture must be longer than that.
    dir.write("truncated.xwd", std::string(dump.begin(), dump.end() - 100));
    std::vector<uint8_t> deep = dump;
    // Field 3 fills bytes 12 to 15 and the last is the lowest, so with the others zero the depth
    // reads as 24.
    deep[15] = 24;  // pixmap_depth, big-endian field 3
    dir.write("deep.xwd", std::string(deep.begin(), deep.end()));
    // The test compares the directory with these names, so each file written above must be listed
    // here.
    return {"deep.xwd", "notpng.png", "rgb.png", "truncated.xwd"};
}

class SceneError : public testing::TestWithParam<BadScene> {};

TEST_P(SceneError, NamesFileLineAndProblemAndWritesNothing) {
    const BadScene &c = GetParam();
    TempDir dir;
    std::vector<std::string> inputs = writeInputs(dir);
    std::string scene = dir.write("bad.em8", c.scene);
    inputs.push_back("bad.em8");
    // The comparison with dir.entries() below depends on order, and bad.em8 was appended last.
    std::sort(inputs.begin(), inputs.end());
    // Statistics are asked for so that the check for empty standard output at the end means
    // something.
    ToolResult r = runEm8run({scene, "-o", dir.file("out.png"), "--fb", dir.file("fb.png"), "--stats"});
    EXPECT_EQ(r.status, 1) << c.what;
    const std::string prefix = scene + ":" + std::to_string(c.line) + ": ";
    // A search with rfind from position 0 can match only at the start, so the message must begin
    // with the scene's path and line.
    EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    // One newline means one error: the run stops at the first bad line without follow-up messages.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(dir.entries(), inputs) << c.what;
    EXPECT_EQ(r.out, "") << "no stats for a failed run";
}

INSTANTIATE_TEST_SUITE_P(Classes, SceneError, testing::ValuesIn(badScenes()),
                         [](const testing::TestParamInfo<BadScene> &param) {
                             // GoogleTest wants names of letters, digits and underscores, so "XWD
                             // file of depth 24" becomes XWD_file_of_depth_24. The cast matters
                             // because isalnum is undefined for negative values other than EOF,
                             // which a plain char can hold.
                             std::string name = param.param.what;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

struct BadCommandLine {
    const char *what;
    std::vector<std::string> args;  // "@" is replaced by the temporary directory
    std::string message;
};

// These errors belong to no scene line, so the message starts with the program's name in place of
// a path and line. Where --demo and --xwd meet, x.xwd does not exist, yet the conflict must be
// reported and not the missing file.
TEST(CommandLineErrors, ReportTheProblemAndWriteNothing) {
    const std::vector<BadCommandLine> cases = {
        {"unknown option", {"--frobnicate", "-o", "@/out.png"}, "unknown option --frobnicate"},
        {"mistyped option", {"--demo", "--stat", "-o", "@/out.png"},
         "unknown option --stat (did you mean '--stats'?)"},
        {"output of no known image type", {"--demo", "-o", "@/out.jpg"},
         "no known image type (.png, .ppm or .pam)"},
        {"output named like the frame buffer's type", {"--demo", "-o", "@/out.pgm"},
         "no known image type (.png, .ppm or .pam)"},
        {"frame buffer of no known image type", {"--demo", "--fb", "@/fb.ppm"},
         "no known image type (.png, .pgm or .pam)"},
        {"option without value", {"--demo", "-o"}, "option -o needs a value"},
        {"screen the scene lacks", {"--demo", "--screen", "3", "-o", "@/out.png"}, "no screen 3"},
        {"screen number out of range", {"--demo", "--screen", "16", "-o", "@/out.png"},
         "--screen 16 out of range"},
        {"missing scene file", {"@/none.em8", "-o", "@/out.png"}, "cannot open scene"},
        {"two inputs", {"--demo", "--xwd", "@/x.xwd", "-o", "@/out.png"}, "exclude each other"},
        {"output in a missing directory", {"--demo", "-o", "@/nodir/out.png"}, "cannot write"},
        {"frame buffer in a missing directory",
         {"--demo", "-o", "@/out.png", "--fb", "@/nodir/fb.png"}, "cannot write"},
    };
    for (const BadCommandLine &c : cases) {
        TempDir dir;
        std::vector<std::string> args;
        for (std::string a : c.args) {
            // Only a leading @ is replaced, so @/out.png becomes the directory's path plus
            // /out.png. The loop variable is a copy, which leaves the table as it is.
            if (a[0] == '@') a = dir.path().string() + a.substr(1);
            args.push_back(a);
        }
        ToolResult r = runEm8run(args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err.rfind("em8run: ", 0), 0u) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        // No case puts a file in the directory, so anything found there was left by the run, such
        // as out.png when only the frame buffer's directory is missing.
        EXPECT_TRUE(dir.entries().empty()) << c.what;
    }
}

// The three runs share one directory, and their order matters: both failing runs must come before
// the good one, which replaces the earlier contents.
TEST(Outputs, AFailedRunLeavesEarlierFilesAsTheyWere) {
    TempDir dir;
    dir.write("out.png", "earlier");
    dir.write("fb.png", "earlier too");
    ToolResult r = runEm8run({dir.write("bad.em8", "screen s0 8 8\nnonsense\n"), "-o", dir.file("out.png"),
                              "--fb", dir.file("fb.png")});
    EXPECT_EQ(r.status, 1);
    std::vector<uint8_t> out = readBytes(dir.file("out.png")), fb = readBytes(dir.file("fb.png"));
    EXPECT_EQ(std::string(out.begin(), out.end()), "earlier");
    EXPECT_EQ(std::string(fb.begin(), fb.end()), "earlier too");
    // A run that cannot write the frame buffer replaces neither file.
    r = runEm8run({"--demo", "-o", dir.file("out.png"), "--fb", dir.file("nodir/fb.png")});
    // The target's own path is good here, so this fails if the target is put in place before the
    // frame buffer is known to be writable.
    EXPECT_EQ(r.status, 1);
    out = readBytes(dir.file("out.png"));
    EXPECT_EQ(std::string(out.begin(), out.end()), "earlier");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"bad.em8", "fb.png", "out.png"}));
    // A good run replaces both, readable as the umask allows.
    r = runEm8run({"--demo", "-o", dir.file("out.png"), "--fb", dir.file("fb.png")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readPng(dir.file("out.png")).channels, 3);
    EXPECT_EQ(readPng(dir.file("fb.png")).channels, 1);
    // The umask can be read only by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 the file must have mode 0644; one left with owner-only rights would fail.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(dir.file("out.png")).permissions()),
              0666 & ~mask);
}

// A real dump with one big-endian header field (by index) replaced.
std::vector<uint8_t> dumpWithField(int index, uint32_t value) {
    std::vector<uint8_t> d = readBytes(sourcePath("tests/fixtures/xwd/truecolor-clients.xwd"));
    // Writes the highest byte first: index 19 covers bytes 76 to 79, and 257 becomes 0, 0, 1, 1.
    // The four bytes must lie within the file.
    for (int b = 0; b < 4; ++b) d[size_t(4 * index + b)] = static_cast<uint8_t>(value >> (24 - 8 * b));
    return d;
}

TEST(XwdErrors, EveryMalformedHeaderIsNamedAndNothingIsWritten) {
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    std::vector<uint8_t> dump = readBytes(sourcePath("tests/fixtures/xwd/truecolor-clients.xwd"));
    // The fixture is 64 by 48. A row length of 0x10000000 times 48 rows is 0x300000000, which
    // wraps to 0 in 32 bits, so a 32-bit product would not show that the file is short. A count of
    // 256 colours passes the limit of 256 and then fails for lack of data. The header's 25
    // four-byte fields take 100 bytes, so a header size of 96 is below them and a file of 60 bytes
    // ends among them.
    const std::vector<Case> cases = {
        {"empty file", {}, "truncated header"},
        {"short header", std::vector<uint8_t>(dump.begin(), dump.begin() + 60), "truncated header"},
        {"not version 7", dumpWithField(1, 6), "not an XWD file of version 7"},
        {"header size below the fields", dumpWithField(0, 96), "header size 96 out of range"},
        {"header size past the end", dumpWithField(0, 60000), "truncated header"},
        {"XYPixmap", dumpWithField(2, 1), "pixmap format 1 (only ZPixmap, 2)"},
        {"16 bits a pixel", dumpWithField(11, 16), "bits per pixel 16 (only 8)"},
        {"zero width", dumpWithField(4, 0), "size 0x48 out of range"},
        {"huge height", dumpWithField(5, 0x7fffffff), "size 64x2147483647 out of range"},
        {"rows shorter than the width", dumpWithField(12, 10), "bytes per line 10 less than the width"},
        {"rows too long for the file", dumpWithField(12, 0x10000000), "truncated pixel data"},
        {"too many colours", dumpWithField(19, 257), "colour count 257 (at most 256)"},
        {"colours past the end", dumpWithField(19, 256), "truncated pixel data"},
        {"unknown visual class", dumpWithField(13, 6), "visual class 6"},
        {"TrueColor without a red mask", dumpWithField(14, 0), "colour masks do not fit in 8 bits"},
        {"byte order 2", dumpWithField(7, 2), "byte order 2"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        std::string path = dir.write("d.xwd", std::string(c.bytes.begin(), c.bytes.end()));
        ToolResult r = runEm8run({"--xwd", path, "-o", dir.file("out.png"), "--fb", dir.file("fb.png")});
        EXPECT_EQ(r.status, 1) << c.what;
        // The whole text is compared, so the wording, the path and the final newline are all fixed
        // by this test.
        EXPECT_EQ(r.err, "em8run: bad XWD file " + path + ": " + c.message + "\n") << c.what;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"d.xwd"}) << c.what;
    }
}

TEST(CommandLine, SceneFromStandardInput) {
    TempDir dir;
    ToolResult r = runEm8run({"-", "-o", dir.file("out.png")}, "screen s0 9 7\n");
    ASSERT_EQ(r.status, 0) << r.err;
    PngImage out = readPng(dir.file("out.png"));
    EXPECT_EQ(out.width, 9);
    EXPECT_EQ(out.height, 7);
    // With no path to name, the message puts stdin in its place and still counts lines from 1.
    r = runEm8run({"-", "-o", dir.file("bad.png")}, "screen s0 9 7\nmap nothing\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "<stdin>:2: unknown name 'nothing'\n");
}

TEST(CommandLine, WithoutArgumentsPrintsTheUsageAndRunsNothing) {
    ToolResult r = runEm8run({});
    // Status 2 marks a call without arguments, while the failed runs and bad options tested above
    // give 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("usage: em8run", 0), 0u) << r.err;
}

TEST(CommandLine, ARunThatWritesNothingSaysSo) {
    ToolResult r = runEm8run({"--demo"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Without -o or --fb the run still succeeds, so its output has to say that no image came of
    // it.
    EXPECT_NE(r.out.find("ran the built-in demo scene"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no image written"), std::string::npos) << r.out;
}

TEST(CommandLine, HelpNamesEveryOption) {
    ToolResult r = runEm8run({"--help"});
    ASSERT_EQ(r.status, 0);
    for (const char *option : {"-o FILE", "--output", "--fb", "--screen", "--stats", "--xwd", "--demo",
                               "--no-progress", "--help", "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    ToolResult v = runEm8run({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("em8run ", 0), 0u);
}

}  // namespace
