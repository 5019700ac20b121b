/*
 * Turns each screen's target words into packed RGB bytes and passes them to writePng, committing
 * one file before the next screen is read. A screen that fails is reported and the loop goes on,
 * so the other screens still get their files and the result is false if one or more failed.
 */
#include "screen_shots.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "server.h"
#include "tools/em8run/png_io.h"
#include "tools/em8run/scene_error.h"

namespace xem8 {

std::string shotPathFor(const std::string &path, int screen) {
    if (screen == 0) return path;
    const auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    // A dot before the last slash belongs to a directory name. For screen 2, "a/shot.png" becomes
    // "a/shot-2.png" and "out.d/shot" becomes "out.d/shot-2".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(screen) + path.substr(dot);
}

bool writeScreenShots(const std::string &path) {
    bool ok = true;
    for (int n = 0; n < em8::server::ScreenCount(); ++n) {
        ScreenPtr pScreen = em8::server::GetScreen(n);
        const std::string file = shotPathFor(path, n);
        const std::vector<uint32_t> words = em8::server::TargetPixels(pScreen);
        std::vector<uint8_t> rgb(words.size() * 3);
        for (size_t i = 0; i < words.size(); ++i) {
            // Target words: red in bits 0-7, green 8-15, blue 16-23.
            rgb[3 * i] = static_cast<uint8_t>(words[i]);
            rgb[3 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
            rgb[3 * i + 2] = static_cast<uint8_t>(words[i] >> 16);
        }
        try {
            em8run::writePng(file, pScreen->width, pScreen->height, 3, rgb).commit();
        } catch (const em8run::RunError &e) {
            std::fprintf(stderr, "Xem8: %s\n", e.what());
            ok = false;
        }
    }
    return ok;
}

}  // namespace xem8
