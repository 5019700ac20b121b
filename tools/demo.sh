#!/usr/bin/env bash
# The main job on a built-in default: installs what building and running
# need (tools/setup.sh, without the test tools), builds Xem8 in build-demo/,
# starts it headless and runs Debian's clients on it, unmodified (xlogo,
# xeyes, two xwud windows each with a private colormap, xclock, xterm), and
# writes the 24-bit target to demo.png (tools/xem8-demo.sh does the work).
#
#   tools/demo.sh [OUT.png]            Xem8 with real clients (default demo.png)
#   tools/demo.sh --scene [ARGS...]    em8run's built-in demo scene instead,
#                                      ARGS going to em8run (e.g. --fb fb.png)
set -euo pipefail

cd "$(dirname "$0")/.."
if [[ ${1:-} != --scene ]]; then
    exec tools/xem8-demo.sh "${1:-demo.png}"
fi
shift
tools/setup.sh
build=build-demo
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEM8_TESTS=OFF \
    >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
ninja -C "$build" -j "${EM8_JOBS:-$(nproc)}" em8run
"$build/em8run" --demo -o demo.png --stats "$@"
echo "wrote $PWD/demo.png"
