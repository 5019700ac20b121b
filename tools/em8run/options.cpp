/*
 * Turns the argument vector into an Options value, or throws RunError before a scene has run. One
 * pass over the arguments fills the fields; the checks that involve several options follow, so the
 * order of arguments does not affect them. The output paths come last: their extensions fix the
 * formats and outputTarget tests the destinations. Option names appear in the usage text, in
 * knownOptions and in the parsing chain, and a new option needs all three.
 */
#include "options.h"

#include <string_view>
#include <vector>

#include "nearest_name.h"
#include "scene_args.h"
#include "scene_error.h"

namespace em8run {

const char *usageText() {
    return "usage: em8run [options] [scene.em8]\n"
           "\n"
           "Replays a scene of drawing requests on an 8-bit screen of the substitute\n"
           "server with the em8 module wired in, and writes what the 24-bit target shows.\n"
           "Given options but no scene (or with --demo) the built-in demo scene runs.\n"
           "\n"
           "options:\n"
           "  -o FILE, --output FILE  write the target, RGB; the name says the format:\n"
           "                          .png, .ppm (binary PPM) or .pam\n"
           "  --fb FILE               write the 8-bit frame buffer, pixel values as gray\n"
           "                          levels: .png, .pgm (binary PGM) or .pam\n"
           "  --screen N              the screen to write (default 0)\n"
           "  --stats                 print requests by kind, spans and pixels translated,\n"
           "                          solid fills, translations deferred, table rebuilds\n"
           "                          and time\n"
           "  --xwd FILE              show an 8-bit X window dump (ZPixmap, depth 8) on a\n"
           "                          screen of its size, through the module\n"
           "  --demo                  run the built-in demo scene\n"
           "  --no-progress           no progress bar (one is drawn on a terminal for long\n"
           "                          scenes)\n"
           "  -h, --help              show this help\n"
           "  --version               show the version\n"
           "\n"
           "A scene given as '-' is read from standard input.  The scene format is\n"
           "described in docs/scene.md.  Exit status: 0 on success, 1 on any error (the\n"
           "message names the file and line), in which case no output file is written;\n"
           "2 when called without arguments (this text is printed).\n";
}

namespace {

// Every option, for the nearest-name hint.
const std::vector<std::string_view> &knownOptions() {
    // The views point at string literals, which last as long as the program, so returning a
    // reference to the static vector is enough.
    static const std::vector<std::string_view> names = {
        "-o", "--output", "--fb", "--screen", "--stats", "--xwd", "--demo", "--no-progress",
        "-h", "--help", "--version"};
    return names;
}

}  // namespace

Options parseOptions(int argc, char **argv) {
    Options o;
    // With no arguments the caller only prints the usage; the built-in demo needs at least one
    // option to run.
    if (argc <= 1) {
        o.usage = true;
        return o;
    }
    // Takes i by reference and advances it, so the loop steps over the value as well. An option
    // that ends the command line throws instead of reading past argv.
    auto value = [&](int &i, std::string_view name) -> std::string {
        if (i + 1 >= argc) throw RunError("option " + std::string(name) + " needs a value");
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The order of the branches matters. Exact names come first, then anything else longer
        // than one character that starts with '-' is refused as unknown. A lone "-" passes that
        // test and becomes the scene, meaning standard input. Help and version only set flags, so
        // a bad argument after them still throws.
        if (arg == "-o" || arg == "--output") o.output = value(i, arg);
        else if (arg == "--fb") o.frameBuffer = value(i, arg);
        else if (arg == "--screen")
            o.screen = static_cast<int>(parseBounded(value(i, arg), "--screen", 0, 15));
        else if (arg == "--stats") o.stats = true;
        else if (arg == "--xwd") o.xwd = value(i, arg);
        else if (arg == "--demo") o.demo = true;
        else if (arg == "--no-progress") o.progress = false;
        else if (arg == "-h" || arg == "--help") o.help = true;
        else if (arg == "--version") o.version = true;
        else if (arg.size() > 1 && arg[0] == '-')
            throw RunError("unknown option " + std::string(arg) + didYouMean(arg, knownOptions()));
        else if (o.scene) throw RunError("more than one scene given");
        else o.scene = std::string(arg);
    }
    if (o.demo && o.scene) throw RunError("--demo and a scene file exclude each other");
    // The demo flag matters just for these exclusions: run() replays the demo whenever neither xwd
    // nor scene is set, so "--stats" alone runs it.
    if (o.xwd && (o.scene || o.demo)) throw RunError("--xwd and a scene exclude each other");
    if (o.output) o.outputFormat = imageFormatFor(*o.output, ImageKind::Target, "-o");
    if (o.frameBuffer)
        o.frameBufferFormat = imageFormatFor(*o.frameBuffer, ImageKind::FrameBuffer, "--fb");
    // A destination that cannot take a file is refused before the scene runs.
    if (o.output && o.frameBuffer && outputTarget(*o.output) == outputTarget(*o.frameBuffer))
        throw RunError("-o and --fb name the same file");
    // The returned path is dropped, as only the exception for a directory, a device or a link loop
    // is wanted here; writePending resolves the path again when it writes.
    if (o.output) outputTarget(*o.output);
    if (o.frameBuffer) outputTarget(*o.frameBuffer);
    return o;
}

}  // namespace em8run
