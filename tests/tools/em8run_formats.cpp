// em8run writes the format its output file names: the same pixels as PNG,
// binary PPM/PGM and PAM, whatever the case of the extension.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "support/em8run_harness.h"

namespace {

using namespace em8test;

struct Netpbm {
    std::string magic;
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> samples;
};

// Reads a binary PPM (P6), PGM (P5) or PAM (P7) with maxval 255, as the
// formats' descriptions define them (no comments: em8run writes none).
Netpbm readNetpbm(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    Netpbm image;
    in >> image.magic;
    int maxval = 0;
    if (image.magic == "P7") {
        std::string key, tupltype;
        while (in >> key && key != "ENDHDR") {
            if (key == "WIDTH") in >> image.width;
            else if (key == "HEIGHT") in >> image.height;
            else if (key == "DEPTH") in >> image.channels;
            else if (key == "MAXVAL") in >> maxval;
            else if (key == "TUPLTYPE") in >> tupltype;
        }
        EXPECT_EQ(tupltype, image.channels == 3 ? "RGB" : "GRAYSCALE");
    } else {
        in >> image.width >> image.height >> maxval;
        image.channels = image.magic == "P6" ? 3 : 1;
    }
    EXPECT_EQ(maxval, 255) << path;
    in.get();  // the one whitespace byte before the samples
    image.samples.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return image;
}

TEST(OutputFormats, EveryFormatHoldsThePixelsOfThePng) {
    TempDir dir;
    ToolResult r = runEm8run({"--demo", "-o", dir.file("t.png"), "--fb", dir.file("f.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    const PngImage target = readPng(dir.file("t.png")), frame = readPng(dir.file("f.png"));

    struct Case {
        std::string output, frameBuffer, targetMagic, frameMagic;
    };
    const std::vector<Case> cases = {
        {"t.ppm", "f.pgm", "P6", "P5"},
        {"t.pam", "f.pam", "P7", "P7"},
        {"T.PPM", "F.PGM", "P6", "P5"},
    };
    for (const Case &c : cases) {
        r = runEm8run({"--demo", "-o", dir.file(c.output), "--fb", dir.file(c.frameBuffer)});
        ASSERT_EQ(r.status, 0) << c.output << ": " << r.err;
        const Netpbm t = readNetpbm(dir.file(c.output)), f = readNetpbm(dir.file(c.frameBuffer));
        EXPECT_EQ(t.magic, c.targetMagic);
        EXPECT_EQ(f.magic, c.frameMagic);
        EXPECT_EQ(t.width, target.width);
        EXPECT_EQ(t.height, target.height);
        EXPECT_EQ(t.channels, 3);
        EXPECT_EQ(t.samples, target.samples) << c.output;
        EXPECT_EQ(f.channels, 1);
        EXPECT_EQ(f.samples, frame.samples) << c.frameBuffer;
    }
    // A PNG named in capitals is still a PNG.
    r = runEm8run({"--demo", "-o", dir.file("T.PNG")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readPng(dir.file("T.PNG")).samples, target.samples);
}

}  // namespace
