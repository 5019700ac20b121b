// docs/scene.md: every command em8run knows has an example there, and the
// examples, run in the order of the document, are a scene em8run accepts.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "support/em8run_harness.h"

namespace {

using namespace em8test;

std::string readText(const std::string &path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The example blocks from the first request section on, less shell lines.
std::string exampleScene() {
    std::string doc = readText(sourcePath("docs/scene.md"));
    doc = doc.substr(doc.find("## Screens"));
    std::string scene;
    // A fence with nothing after its backticks opens a block. The search resumes past the closing
    // fence, at end + 3, since that fence would otherwise be taken for the next opening one.
    for (size_t at = doc.find("```\n"); at != std::string::npos;) {
        size_t end = doc.find("```", at + 4);
        if (end == std::string::npos) break;
        std::string text = doc.substr(at + 4, end - at - 4);
        if (text.rfind("em8run", 0) != 0) scene += text;
        at = doc.find("```\n", end + 3);
    }
    return scene;
}

// Reads the names out of the source text, so it relies on the table's layout: in {"map", {&Scene::
// the marker starts at the quote after map, and the name is what lies between it and the nearest
// {" before it.
std::set<std::string> knownCommands() {
    std::string table = readText(sourcePath("tools/em8run/scene_names.cpp"));
    std::set<std::string> names;
    const std::string marker = "\", {&Scene::";
    for (size_t at = table.find(marker); at != std::string::npos; at = table.find(marker, at + 1)) {
        size_t open = table.rfind("{\"", at);
        names.insert(table.substr(open + 2, at - open - 2));
    }
    return names;
}

TEST(SceneDocs, EveryCommandHasAnExample) {
    std::set<std::string> used;
    std::istringstream in(exampleScene());
    for (std::string line; std::getline(in, line);) {
        std::string first = line.substr(0, line.find(' '));
        // An empty first word means a blank line or an indented continuation of the command above;
        // neither names a command.
        if (!first.empty() && line[0] != ' ') used.insert(first);
    }
    std::set<std::string> commands = knownCommands();
    // Without this floor, a table that no longer matches the marker would give an empty set and
    // the first loop would check nothing.
    ASSERT_GT(commands.size(), 40u);
    for (const std::string &c : commands) EXPECT_TRUE(used.count(c)) << "no example of " << c;
    for (const std::string &u : used) EXPECT_TRUE(commands.count(u)) << "example of unknown command " << u;
}

TEST(SceneDocs, ExamplesRunInOrder) {
    TempDir dir;
    std::string scene = exampleScene();
    // The scene runs from a temporary directory, where paths relative to docs/ would not lead to
    // the tests.
    for (size_t at; (at = scene.find("../tests/")) != std::string::npos;)
        scene.replace(at, 9, sourcePath("tests/"));
    // The image file one example reads.
    uint8_t gray[8 * 4];
    for (int i = 0; i < 32; ++i) gray[i] = static_cast<uint8_t>(i * 8);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 8, image.height = 4, image.format = PNG_FORMAT_GRAY;
    ASSERT_TRUE(png_image_write_to_file(&image, dir.file("photo.png").c_str(), 0, gray, 0, nullptr));
    ToolResult r = runEm8run({dir.write("docs.em8", scene), "-o", dir.file("docs.png")});
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
