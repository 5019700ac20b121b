#!/usr/bin/env bash
# Installs the Debian packages that are missing, quietly when none is.
# Runs as root (CI) or through sudo for a user.
#
#   tools/setup.sh               what building and running needs (the demo)
#   tools/setup.sh --dev         also what testing, benchmarking and fuzzing need
#   tools/setup.sh --fixtures    also what tools/make-xwd-fixtures.sh needs
#   tools/setup.sh --perf        also the real servers bench/x11perf.sh compares
set -euo pipefail

# Building the module, the substitute server, em8run and Xem8.
packages=(
    cmake ninja-build g++ pkg-config
    libpixman-1-dev  # regions of the substitute server
    libfreetype-dev zlib1g-dev  # font files of the substitute server
    xfonts-base      # the system's core fonts (misc: fixed, cursor, 6x13...)
    libpng-dev       # PNG output of em8run and Xem8
    libxcb1-dev libxcb-xtest0-dev libxcb-xkb-dev  # the X11 wire structures of Xem8 (core, XTEST, XKEYBOARD)
    libsdl2-dev      # Xem8's desktop windows; a benchmark comparison
    x11-apps x11-xserver-utils xterm  # the clients the demo runs on Xem8 (xsetroot, xwd among them)
)
dev_packages=(
    libgtest-dev libgmock-dev googletest  # tests
    xvfb libx11-dev   # the drawing tests against a real 8-bit server
    x11-utils        # Debian's clients in the acceptance of Xem8 (xdpyinfo, xwininfo, xprop)
    xdotool libxtst-dev libxfixes-dev  # scripted input into Xem8 and its desktop window, the host's cursor
    libbenchmark-dev  # micro-benchmarks
    clang libclang-rt-14-dev  # fuzz targets (libFuzzer)
    valgrind          # instruction counts of benchmark cases
    faketime          # a fixed time for xclock -digital among the text clients
)

for arg in "$@"; do
    case "$arg" in
        --dev) packages+=("${dev_packages[@]}") ;;
        --fixtures) packages+=(xvfb x11-apps x11-xserver-utils) ;;
        --perf) packages+=(xvfb xserver-xephyr x11-apps xfonts-75dpi) ;;  # x11perf is in x11-apps; its tr10 and tr24 tests need the 75-dpi fonts
        -h | --help)
            sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
            exit 0
            ;;
        *)
            echo "setup.sh: unknown option: $arg (known: --dev, --fixtures, --perf, --help)" >&2
            exit 2
            ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]]; then
        missing+=("$p")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

# Non-interactive: CI has no standard input.
if [[ $(id -u) -eq 0 ]]; then
    as_root=(env DEBIAN_FRONTEND=noninteractive)
elif command -v sudo >/dev/null; then
    as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
else
    echo "setup.sh: missing packages (${missing[*]}) and neither root nor sudo" >&2
    exit 1
fi

echo "setup.sh: installing ${missing[*]}"
# The package lists of a fresh machine may be absent or stale: refresh once.
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
