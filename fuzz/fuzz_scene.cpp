// em8run's scene replay on arbitrary text, through the substitute server
// and the module: a scene either runs or stops with "name:line: message";
// nothing in it may crash, trip a sanitizer or leak.  Each input gets a
// fresh server (the scene's destructor resets it); module state carries
// over, as it does across a server's resets.
//
// Inputs naming large numbers are passed over: the size limits are the
// tool's own tests' business, and here they would only make each input
// slow.  Files named by a scene are looked up in an empty directory.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/em8run/scene_error.h"
#include "tools/em8run/scene_file.h"
#include "tools/em8run/scene_state.h"
#include "tools/em8run/scene_tokens.h"

namespace {

constexpr int64_t kLargest = 512;

// Every short decimal number (sizes, coordinates, counts) is at most
// kLargest in magnitude.  Hex numbers (pixels, masks) and long digit runs
// (inline pixmap rows) are left alone.
bool smallEnough(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = text.find_first_not_of(" \t\r\n=,\"", i);
        if (start == std::string_view::npos) return true;
        size_t end = text.find_first_of(" \t\r\n=,\"", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        const bool hex = word.find_first_of("xX") != std::string_view::npos;
        if (!hex && word.size() <= 8)
            if (auto v = em8run::parseInteger(word))
                if (*v > kLargest || *v < -kLargest) return false;
        i = end;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (!smallEnough(text)) return 0;
    em8run::Scene scene;
    scene.setBaseDir("/nonexistent-em8-fuzz-dir");
    try {
        em8run::replayScene(scene, text, "fuzz.em8", /*progress=*/false, nullptr);
    } catch (const em8run::SceneError &e) {
        // Refused: the message must name the scene and a line.
        if (std::string_view(e.what()).substr(0, 9) != "fuzz.em8:") std::abort();
    }
    return 0;
}
