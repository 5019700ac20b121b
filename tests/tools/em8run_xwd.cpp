// XWD import on real dumps made by a real 8-bit X server (see
// tools/make-xwd-fixtures.sh): the frame buffer must hold the dump's pixels
// and the target their colours, read from the dump independently of the
// tool and translated here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/em8run_harness.h"
#include "support/scene_model.h"

namespace {

using namespace em8test;

// Sorted because a directory is listed in no fixed order; the list feeds both the parameterized
// tests and the coverage check at the end.
std::vector<std::string> dumps() {
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator(sourcePath("tests/fixtures/xwd")))
        if (e.path().extension() == ".xwd") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> readBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same dump with its header and colour entries written little-endian
// (the dumps from xwd are big-endian).
std::vector<uint8_t> littleEndianCopy(std::vector<uint8_t> b) {
    // Takes the offset of the first of four bytes and reverses them in place.
    auto swap32 = [&](size_t at) { std::reverse(b.begin() + long(at), b.begin() + long(at + 4)); };
    auto swap16 = [&](size_t at) { std::swap(b[at], b[at + 1]); };
    auto be32 = [&](size_t at) {
        return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
    };
    // Both numbers must be read before any swapping, since be32 would give them back reversed
    // afterwards.
    const uint32_t header = be32(0), ncolors = be32(76);
    // The fixed part of the header is 25 words, 100 bytes. The window name that fills the rest up
    // to the header size is plain bytes and has no order to change.
    for (size_t i = 0; i < 25; ++i) swap32(4 * i);
    for (uint32_t c = 0; c < ncolors; ++c) {
        // Each colour entry takes 12 bytes: a 32-bit pixel value, three 16-bit components, then
        // two single bytes that stay as they are. With a header of 104 bytes, entry 2 starts at
        // 128. The pixel data after the entries is one byte a pixel and is not touched either.
        size_t at = header + 12 * c;
        swap32(at);
        swap16(at + 4), swap16(at + 6), swap16(at + 8);
    }
    return b;
}

// The expected pixels and colours come from the first file, while the tool is given the second.
// They are the same file except in the little-endian test, where the reference stays the original
// dump.
void checkShown(const std::string &dump, const std::string &shownFrom) {
    ModelDump d = readDump(dump);
    ModelColormap map = dumpColormap(d);
    TempDir dir;
    ToolResult r = runEm8run({"--xwd", shownFrom, "-o", dir.file("t.png"), "--fb", dir.file("fb.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    PngImage target = readPng(dir.file("t.png")), fb = readPng(dir.file("fb.png"));
    ASSERT_EQ(target.width, d.width);
    ASSERT_EQ(target.height, d.height);
    int wrong = 0;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            // Rows are packed without padding: at width 100, pixel (5, 2) is element 205.
            const uint8_t v = d.pixels[size_t(y) * size_t(d.width) + size_t(x)];
            // A wrong frame buffer value ends the check at once, as the colour comparison below
            // would mean nothing; wrong colours are counted to the end and the first five shown.
            ASSERT_EQ(fb.gray(x, y), v) << "frame buffer at (" << x << ", " << y << ")";
            std::optional<uint32_t> want = translate(map, v);
            // Every pixel of a real dump has its colour in the dump.
            ASSERT_TRUE(want) << "value " << int(v) << " has no colour in the dump";
            if (target.rgbWord(x, y) != *want && ++wrong <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << ") value " << int(v) << ": target 0x"
                              << std::hex << target.rgbWord(x, y) << ", expected 0x" << *want;
        }
    EXPECT_EQ(wrong, 0);
}

class RealDump : public testing::TestWithParam<std::string> {};

TEST_P(RealDump, TargetShowsTheDumpsColours) { checkShown(GetParam(), GetParam()); }

TEST_P(RealDump, LittleEndianHeaderShowsTheSame) {
    TempDir dir;
    // The fixture stays unchanged; the swapped copy goes to a temporary directory. Building the
    // string from iterators keeps its zero bytes.
    std::vector<uint8_t> le = littleEndianCopy(readBytes(GetParam()));
    std::string path = dir.write("le.xwd", std::string(le.begin(), le.end()));
    checkShown(GetParam(), path);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealDump, testing::ValuesIn(dumps()),
                         [](const testing::TestParamInfo<std::string> &param) {
                             std::string name = std::filesystem::path(param.param).stem().string();
                             // Test names may not contain a hyphen; any other punctuation in a
                             // fixture's name would need replacing here too.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(XwdFixtures, CoverEveryVisualClassWithMoreThanOneColour) {
    // Indexed by X visual class, 0 (StaticGray) to 5 (DirectColor); the assertions below keep the
    // index in range. With no dumps at all every class is reported missing.
    bool seen[6] = {}, varied[6] = {};
    for (const std::string &f : dumps()) {
        ModelDump d = readDump(f);
        ASSERT_GE(d.c_class, 0);
        ASSERT_LE(d.c_class, 5);
        seen[d.c_class] = true;
        std::vector<uint8_t> p = d.pixels;
        std::sort(p.begin(), p.end());
        // Counts distinct pixel values: unique drops only adjacent repeats, hence the sort. Values
        // 3, 7, 3 become 3, 3, 7 and then two distinct ones, enough to count as varied.
        if (std::unique(p.begin(), p.end()) - p.begin() > 1) varied[d.c_class] = true;
    }
    for (int c = 0; c < 6; ++c) {
        EXPECT_TRUE(seen[c]) << "no dump of visual class " << c;
        EXPECT_TRUE(varied[c]) << "no dump of visual class " << c << " with two colours";
    }
}

}  // namespace
