// Every scene in scenes/ replayed by em8run, its target checked pixel by
// pixel against the scene model: the frame buffer value at each pixel,
// translated through the cells of the colormap of the window that shows
// it, worked out from the scene text independently of the tool and module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/em8run_harness.h"
#include "support/scene_model.h"

namespace {

using namespace em8test;

// The directory is listed in no particular order, so sorting keeps the order of the test cases the
// same from run to run. A missing directory throws from the iterator.
std::vector<std::string> sceneFiles() {
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator(sourcePath("scenes")))
        if (e.path().extension() == ".em8") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Reads in binary so that PNG files compare byte for byte. A file that cannot be opened reads as
// empty, so the demo test checks the exit status before it compares.
std::string readBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SceneAgainstModel : public testing::TestWithParam<std::string> {};

TEST_P(SceneAgainstModel, TargetIsTheFrameBufferThroughEachWindowsColormap) {
    const std::string scene = GetParam();
    SceneModel model = SceneModel::fromFile(scene);
    // With no screens the loop below would not run at all and the test would pass without checking
    // a pixel.
    ASSERT_GT(model.screenCount(), 0);
    TempDir dir;
    for (int s = 0; s < model.screenCount(); ++s) {
        SCOPED_TRACE("screen " + std::to_string(s));
        // One run of the tool for each screen; the same two file names are reused, so both images
        // are read back before the next pass.
        ToolResult r = runEm8run({scene, "--screen", std::to_string(s), "-o", dir.file("t.png"),
                                  "--fb", dir.file("fb.png"), "--no-progress"});
        ASSERT_EQ(r.status, 0) << r.err;
        PngImage target = readPng(dir.file("t.png")), fb = readPng(dir.file("fb.png"));
        const ModelScreen &ms = model.screen(s);
        // The sizes and channel counts are asserted before the loops, which index both images by
        // the model's width and height.
        ASSERT_EQ(target.channels, 3);
        ASSERT_EQ(fb.channels, 1);
        ASSERT_EQ(target.width, ms.width);
        ASSERT_EQ(target.height, ms.height);
        ASSERT_EQ(fb.width, ms.width);
        ASSERT_EQ(fb.height, ms.height);
        long determined = 0, wrong = 0;
        for (int y = 0; y < ms.height; ++y)
            for (int x = 0; x < ms.width; ++x) {
                // The value handed to the model is the one the tool itself wrote to the frame
                // buffer, so the comparison is about its translation to colour. An empty result
                // means the model cannot tell, and the pixel is left out of both counts.
                std::optional<uint32_t> want = model.expected(s, x, y, fb.gray(x, y));
                if (!want) continue;
                ++determined;
                uint32_t got = target.rgbWord(x, y);
                // Every mismatch raises the count, but only the first five are reported, so a
                // wholly wrong screen does not flood the log.
                if (got != *want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") value " << int(fb.gray(x, y))
                                  << " in window " << model.windowAt(s, x, y) << ": target 0x"
                                  << std::hex << got << ", expected 0x" << *want;
            }
        EXPECT_EQ(wrong, 0);
        // The model must speak for nearly the whole screen, or the check says little.
        EXPECT_GE(determined * 10, long{ms.width} * ms.height * 9);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneAgainstModel, testing::ValuesIn(sceneFiles()),
                         [](const testing::TestParamInfo<std::string> &param) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter name, and each must be unique: two files whose names
                             // differ only in punctuation would clash here.
                             std::string name = std::filesystem::path(param.param).stem().string();
                             std::replace_if(name.begin(), name.end(),
                                             [](char c) { return !isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

TEST(BuiltInDemo, IsTheDemoSceneFile) {
    TempDir dir;
    ToolResult a = runEm8run({"--demo", "-o", dir.file("a.png"), "--fb", dir.file("a-fb.png")});
    ToolResult b = runEm8run({sourcePath("scenes/demo.em8"), "-o", dir.file("b.png"), "--fb",
                              dir.file("b-fb.png")});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(readBytes(dir.file("a.png")), readBytes(dir.file("b.png")));
    EXPECT_EQ(readBytes(dir.file("a-fb.png")), readBytes(dir.file("b-fb.png")));
    // No scene at all runs the demo too.
    ToolResult c = runEm8run({"-o", dir.file("c.png")});
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(readBytes(dir.file("a.png")), readBytes(dir.file("c.png")));
}

}  // namespace
