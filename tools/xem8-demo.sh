#!/usr/bin/env bash
# Installs what building and running need (tools/setup.sh), builds Xem8 in
# build-demo/, starts it headless with a 640x480 screen on a free display
# and runs Debian's clients on it, unmodified: xlogo, xeyes, two xwud
# windows each with a private colormap of its own, xclock -digital and an
# xterm.  Once the screen is stable it writes the 24-bit target (what a
# user would see) to docs/xem8-demo.png, or to the path given, and stops
# every client and the server by pid.
#
#   tools/xem8-demo.sh [OUT.png]
set -euo pipefail

cd "$(dirname "$0")/.."
out=${1:-docs/xem8-demo.png}
tools/setup.sh
build=build-demo
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEM8_TESTS=OFF \
    >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
ninja -C "$build" -j "${EM8_JOBS:-$(nproc)}" Xem8 >"$build/build.log" 2>&1 || { tail -n 30 "$build/build.log"; exit 1; }

work=$(mktemp -d /tmp/xem8-demo.XXXXXX)
pids=()
server=
stop_all() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [[ -z $server ]] || kill "$server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap stop_all EXIT

# Headless: with no DISPLAY of its own Xem8 opens no window on a desktop.
env -u DISPLAY "$build/tools/Xem8/Xem8" -screen 0 640x480 -noreset -shot "$work/shot.png" -displayfd 3 \
    3>"$work/display" >"$work/xem8.log" 2>&1 &
server=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    kill -0 "$server" 2>/dev/null || { cat "$work/xem8.log"; exit 1; }
    sleep 0.05
done
[[ -s $work/display ]] || { echo "xem8-demo: Xem8 did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
echo "Xem8 on $DISPLAY"

# client NAME ARGS...: started in the background, its output kept.
client() {
    "$@" >>"$work/clients.log" 2>&1 &
    pids+=("$!")
}
fixtures=tests/fixtures/xwd
client xlogo -geometry 150x150+20+20
client xeyes +shape +render +present -geometry 170x110+190+20
client xwud -new -noclick -in "$fixtures/pseudocolor-clients.xwd" -geometry +390+30
client xwud -new -noclick -in "$fixtures/pseudocolor-pattern.xwd" -geometry +480+30
client xclock -digital -norender -geometry +190+150
client xterm -geometry 60x12+20+220 -e sh -c \
    'echo "Debian clients on Xem8: an 8-bit PseudoColor screen"; echo "shown on a 24-bit target"; exec sleep 100000'
# Last: xsetroot leaves its colours and pixmap behind when it exits
# (-noreset keeps them), and no client connects after it.
xsetroot -solid "#2f4f6f"

# Stable: the same root image three times in a row.
last= same=0
for _ in $(seq 60); do
    sleep 0.25
    sum=$(xwd -root -silent 2>/dev/null | md5sum)
    if [[ $sum == "$last" ]]; then ((++same)); else same=0; fi
    last=$sum
    [[ $same -lt 2 ]] || break
done

# A client that gave up is reported; the rest still make the picture.
for i in "${!pids[@]}"; do
    kill -0 "${pids[$i]}" 2>/dev/null || echo "xem8-demo: a client exited early (see its output below)" >&2
done
[[ ! -s $work/clients.log ]] || sed 's/^/  | /' "$work/clients.log" >&2

kill -USR1 "$server"
for _ in $(seq 100); do
    [[ -s $work/shot.png ]] && break
    sleep 0.05
done
[[ -s $work/shot.png ]] || { echo "xem8-demo: no screen shot written" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
cp "$work/shot.png" "$out.tmp" && mv "$out.tmp" "$out"
echo "wrote $out"
