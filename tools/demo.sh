#!/usr/bin/env bash
# Installs what building and running need (tools/setup.sh, without the test
# tools), builds em8run alone in build-demo/ (Release, no tests: the test
# builds of tools/test.sh are elsewhere and neither rebuilds the other) and
# renders the built-in demo scene through the module to demo.png, printing
# what it did.  Extra arguments go to em8run (for instance --fb fb.png).
set -euo pipefail

cd "$(dirname "$0")/.."
tools/setup.sh
build=build-demo
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEM8_TESTS=OFF \
    >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
ninja -C "$build" -j "${EM8_JOBS:-$(nproc)}" em8run
"$build/em8run" --demo -o demo.png --stats "$@"
echo "wrote $PWD/demo.png"
