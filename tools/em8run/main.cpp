// em8run: replays a scene of drawing requests through the substitute
// server and the em8 module, and writes what the 24-bit target shows.
#include <cstdio>
#include <iostream>

#include "options.h"
#include "image_out.h"
#include "run_stats.h"
#include "scene_error.h"
#include "scene_file.h"
#include "scene_state.h"

namespace {

// The root keeps its slash: "/a.em8" gives "/", "dir/a.em8" gives "dir" and a bare "a.em8" gives
// ".".
std::string directoryOf(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr const char *kDemoName = "demo.em8";

// What ran, in the words of the command line.
std::string inputName(const em8run::Options &options) {
    if (options.xwd) return *options.xwd;
    if (options.scene) return *options.scene == "-" ? "the scene from standard input" : *options.scene;
    return std::string("the built-in demo scene (") + kDemoName + ")";
}

// Carries out one command line and returns the exit status; failures leave as exceptions, which
// main turns into status 1. The usage text goes to stderr with status 2 when there were no
// arguments, but to stdout with status 0 when help was asked for.
int run(int argc, char **argv) {
    using namespace em8run;
    Options options = parseOptions(argc, argv);
    if (options.usage) {
        std::cerr << usageText();
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.version) {
        std::cout << "em8run " << EM8RUN_VERSION << "\n";
        return 0;
    }

    Scene scene;
    RunStats stats;
    // Timing brackets the replay alone: stop() comes before pixels are fetched and images encoded.
    if (options.stats) stats.start();
    if (options.xwd) {
        scene.showXwd(*options.xwd);
    } else if (options.scene) {
        std::string text = readSceneFile(*options.scene);
        // The base directory is set before the replay starts. A scene from standard input has no
        // directory of its own, so it gets the current one.
        scene.setBaseDir(options.scene == "-" ? "." : directoryOf(*options.scene));
        replayScene(scene, text, *options.scene == "-" ? "<stdin>" : *options.scene,
                    options.progress, options.stats ? &stats : nullptr);
    } else {
        replayScene(scene, demoScene(), kDemoName, options.progress,
                    options.stats ? &stats : nullptr);
    }
    if (options.stats) stats.stop();

    if (options.output || options.frameBuffer) {
        // The parser only bounds the number to 0 through 15; whether that screen exists is known
        // once the scene has run.
        ScreenPtr pScreen = em8::server::GetScreen(options.screen);
        if (!pScreen)
            throw RunError("no screen " + std::to_string(options.screen) + " to write (the scene has " +
                           std::to_string(em8::server::ScreenCount()) + ")");
        // Both images are complete before either takes its final name.
        std::vector<PendingFile> files;
        if (options.output) {
            std::vector<uint32_t> words = em8::server::TargetPixels(pScreen);
            files.push_back(writeTargetImage(*options.output, options.outputFormat, pScreen->width,
                                             pScreen->height, words));
        }
        if (options.frameBuffer) {
            PixmapPtr fb = em8::server::FrameBuffer(pScreen);
            const auto *bytes = static_cast<const uint8_t *>(fb->devPrivate);
            // devKind is the distance between rows in bytes, so this size includes any row
            // padding, which writeGrayImage then drops.
            size_t size = static_cast<size_t>(fb->devKind) * fb->drawable.height;
            files.push_back(writeGrayImage(*options.frameBuffer, options.frameBufferFormat,
                                           fb->drawable.width, fb->drawable.height, fb->devKind,
                                           std::span(bytes, size)));
        }
        // An exception from either write above unwinds before this loop, and the PendingFile
        // destructors then remove the temporary files.
        for (PendingFile &f : files) f.commit();
    }
    // Statistics are printed after the commits, so a failed write ends the run without them.
    if (options.stats) stats.print(std::cout, scene.requestCounts());
    if (!options.output && !options.frameBuffer && !options.stats)
        std::cout << "em8run: ran " << inputName(options) << "; no image written (-o FILE writes the target, --fb FILE the frame buffer)\n";
    return 0;
}

}  // namespace

// Every handler gives status 1. A SceneError is printed as it stands, while the other two messages
// get the program name in front.
int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const em8run::SceneError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const em8run::RunError &e) {
        std::fprintf(stderr, "em8run: %s\n", e.what());
        return 1;
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "em8run: out of memory\n");
        return 1;
    }
}
