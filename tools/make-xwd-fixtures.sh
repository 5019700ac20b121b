#!/bin/sh
# Makes the 8-bit window dumps in tests/fixtures/xwd/: for each of the six
# visual classes, a real 8-bit X server (Debian's Xvfb) is started with that
# default class, real clients draw on its root window, and xwd dumps it.
#
# Needs: xvfb, x11-apps (xwd, xlogo, xeyes), x11-xserver-utils (xsetroot).
# Usage: tools/make-xwd-fixtures.sh [output-directory]
set -eu

out=${1:-"$(dirname "$0")/../tests/fixtures/xwd"}
mkdir -p "$out"
display=:${EM8_XVFB_DISPLAY:-57}
size=64x48
classes="staticgray grayscale staticcolor pseudocolor truecolor directcolor"

server_pid=
stop_server() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
        server_pid=
    fi
}
trap stop_server EXIT INT TERM

wait_for_server() {
    i=0
    while ! DISPLAY=$display xsetroot -solid black 2>/dev/null; do
        i=$((i + 1))
        [ "$i" -lt 50 ] || { echo "X server $display did not start" >&2; exit 1; }
        sleep 0.1
    done
}

# Runs a client for a moment so that it maps and draws, then dumps the root.
dump_with_client() {
    name=$1
    shift
    "$@" -display "$display" &
    client=$!
    sleep 1
    xwd -display "$display" -root -silent >"$out/$name.xwd"
    kill "$client" 2>/dev/null || true
    wait "$client" 2>/dev/null || true
}

cc=0
for class in $classes; do
    Xvfb "$display" -screen 0 ${size}x8 -cc $cc -nolisten tcp >/dev/null 2>&1 &
    server_pid=$!
    wait_for_server
    export DISPLAY=$display

    # A solid root in a named colour.
    xsetroot -solid "#3080c0"
    xwd -root -silent >"$out/$class-solid.xwd"

    # A two-colour plaid root.
    xsetroot -mod 3 5 -fg orange -bg "#202040"
    xwd -root -silent >"$out/$class-pattern.xwd"

    # Windows of real clients over a plaid root.
    xsetroot -mod 4 4 -fg "#10a040" -bg "#f0f0e0"
    dump_with_client "$class-clients" xlogo -geometry 40x30+4+4 -fg navy -bg yellow


    stop_server
    cc=$((cc + 1))
done
ls -l "$out"
