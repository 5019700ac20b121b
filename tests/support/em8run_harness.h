// Running the em8run binary from tests, and reading back what it wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace em8test {

struct ToolResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out, err;
};

// Runs a program with the arguments (no shell) and optional standard input.
ToolResult runProgram(const std::string &binary, const std::vector<std::string> &args,
                      const std::string &input = {});

// The test programs define where the build and the sources are.
#ifdef EM8_BINARY_DIR
inline std::string em8runBinary() { return std::string(EM8_BINARY_DIR) + "/em8run"; }
inline std::string sourcePath(const std::string &relative) {
    return std::string(EM8_SOURCE_DIR) + "/" + relative;
}
inline ToolResult runEm8run(const std::vector<std::string> &args, const std::string &input = {}) {
    return runProgram(em8runBinary(), args, input);
}
#endif

// A fresh directory removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }
    std::string file(const std::string &name) const { return (path_ / name).string(); }
    // Names of the files in the directory, sorted.
    std::vector<std::string> entries() const;
    // Writes a file and returns its path.
    std::string write(const std::string &name, const std::string &content) const;

private:
    std::filesystem::path path_;
};

struct PngImage {
    int width = 0, height = 0, channels = 0;  // 1 gray, 3 RGB
    std::vector<uint8_t> samples;             // row-major, channels a pixel
    uint32_t rgbWord(int x, int y) const;     // red bits 0-7, green 8-15, blue 16-23
    uint8_t gray(int x, int y) const;
};

// Reads an 8-bit grayscale or RGB PNG; fails the test otherwise.
PngImage readPng(const std::string &path);

}  // namespace em8test
