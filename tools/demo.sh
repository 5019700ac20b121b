#!/usr/bin/env bash
# Sets everything up, builds em8run and renders the built-in demo scene
# through the module to demo.png, printing what it did.  Extra arguments go
# to em8run (for instance --fb fb.png).
set -euo pipefail

cd "$(dirname "$0")/.."
tools/setup.sh
mkdir -p build
cmake -S . -B build -G Ninja >build/configure.log 2>&1 || { cat build/configure.log; exit 1; }
ninja -C build -j "${EM8_JOBS:-$(nproc)}" em8run
build/em8run --demo -o demo.png --stats "$@"
echo "wrote $PWD/demo.png"
