#!/usr/bin/env bash
# x11perf against Xem8 (batched, the default, and -sync) and two real 8-bit
# servers on this machine: Xvfb at depth 8, and Xephyr at depth 8 shown on
# a 24-bit Xvfb (the peer that shows 8-bit clients on a 24-bit display).
# Each server runs pinned to a core of its own, x11perf on another; the
# tests run interleaved, test by test and server by server, PASSES times,
# and the table gives each server's median ops/s and Xem8's ratios.  A benchmark, not a test:
# the figures depend on the machine and its load.
#
#   bench/x11perf.sh [TEST ...]          default: the list below
#   EM8_BUILD_DIR=dir                    build directory (default build/)
#   REPEAT=3 TIME=2 PASSES=3             x11perf -repeat, -time; passes
#   SIZE=1024x768                        screen size of every server
#   CPUS="2 3 4 5 6 7"                   cores: x11perf, Xem8, Xvfb-8,
#                                        Xephyr, Xephyr's host, Xem8 -sync
#   DISPLAYS=260                         the first of the five displays used
set -euo pipefail

cd "$(dirname "$0")/.."
tools/setup.sh --perf
build=${EM8_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
ninja -C "$build" -j "${EM8_JOBS:-$(nproc)}" Xem8 >/dev/null
xem8="$build/tools/Xem8/Xem8"

tests=("$@")
if [[ ${#tests[@]} -eq 0 ]]; then
    tests=(rect1 rect10 rect100 rect500 srect100 osrect100 tilerect100 seg10 seg100 line100
           wline10 dseg100 circle100 fcircle100 wcircle100 triangle10 64poly10convex complex10
           copywinwin100 copywinwin500 copypixwin100 copywinpix100 putimage100 putimage500
           getimage100 getimage500 ftext tr10text)
fi
repeat=${REPEAT:-3} time=${TIME:-2} passes=${PASSES:-3} size=${SIZE:-1024x768}
read -r -a cpus <<<"${CPUS:-2 3 4 5 6 7}"
[[ ${#cpus[@]} -eq 6 ]] || { echo "x11perf.sh: CPUS needs 6 cores" >&2; exit 2; }

# Five displays from DISPLAYS on (the lock files tell whether one is taken).
base=${DISPLAYS:-260}
for d in $(seq "$base" $((base + 4))); do
    if [[ -e /tmp/.X$d-lock ]]; then
        echo "x11perf.sh: display :$d is in use" >&2
        exit 1
    fi
done
dvfb=:$base dem8=:$((base + 1)) dephyr=:$((base + 2)) dhost=:$((base + 3)) dsync=:$((base + 4))
names=(Xvfb-8 Xephyr-8 Xem8 Xem8-sync)
displays=("$dvfb" "$dephyr" "$dem8" "$dsync")
pids=()
out=$(mktemp -d)
stop() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$out"
}
trap stop EXIT

# Starts a server pinned to a core and waits for its socket.
start() {
    local cpu=$1 display=$2
    shift 2
    taskset -c "$cpu" "$@" >"$out/server${display#:}.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [[ -S /tmp/.X11-unix/X${display#:} ]] && return 0
        sleep 0.1
    done
    echo "x11perf.sh: $1 on $display did not start:" >&2
    cat "$out/server${display#:}.log" >&2
    exit 1
}
start "${cpus[2]}" "$dvfb" Xvfb "$dvfb" -screen 0 "${size}x8" -nolisten tcp
start "${cpus[4]}" "$dhost" Xvfb "$dhost" -screen 0 "${size}x24" -nolisten tcp
DISPLAY=$dhost start "${cpus[3]}" "$dephyr" Xephyr "$dephyr" -screen "${size}x8" -nolisten tcp
start "${cpus[1]}" "$dem8" "$xem8" "$dem8" -screen 0 "$size" -output none -noreset
start "${cpus[5]}" "$dsync" "$xem8" "$dsync" -screen 0 "$size" -output none -noreset -sync

# ops/s of one x11perf test: the last rate it reports (the average over
# its repetitions).
rate() {
    taskset -c "${cpus[0]}" x11perf -display "$1" -repeat "$repeat" -time "$time" "-$2" 2>/dev/null |
        sed -n -E 's/.*\( *([0-9.]+)\/sec\).*/\1/p' | tail -n 1
}

for ((pass = 1; pass <= passes; ++pass)); do
    for t in "${tests[@]}"; do
        for i in "${!names[@]}"; do
            r=$(rate "${displays[$i]}" "$t")
            echo "${r:-0}" >>"$out/$t.${names[$i]}"
        done
    done
    echo "x11perf.sh: pass $pass of $passes done" >&2
done

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
human() { awk -v v="$1" 'BEGIN { if (v >= 1e6) printf "%.2f M", v / 1e6; else if (v >= 1e3) printf "%.1f k", v / 1e3; else printf "%.0f", v }'; }

echo "x11perf -repeat $repeat -time $time, ops/s, median of $passes interleaved passes, ${size}"
echo
echo "| test | Xvfb-8 | Xephyr-8 | Xem8 | Xem8 -sync | Xem8 ÷ Xvfb-8 | Xem8 ÷ Xephyr-8 | -sync ÷ Xvfb-8 | -sync ÷ Xephyr-8 |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%s", (b > 0 ? sprintf("%.2f", a / b) : "-") }'; }
logs=(0 0 0 0) n=0
for t in "${tests[@]}"; do
    v=$(median "$out/$t.Xvfb-8") e=$(median "$out/$t.Xephyr-8") m=$(median "$out/$t.Xem8") s=$(median "$out/$t.Xem8-sync")
    echo "| $t | $(human "$v") | $(human "$e") | $(human "$m") | $(human "$s") |" \
        "$(ratio "$m" "$v") | $(ratio "$m" "$e") | $(ratio "$s" "$v") | $(ratio "$s" "$e") |"
    if awk -v v="$v" -v e="$e" -v m="$m" -v s="$s" 'BEGIN { exit !(v > 0 && e > 0 && m > 0 && s > 0) }'; then
        logs=($(awk -v v="$v" -v e="$e" -v m="$m" -v s="$s" -v a="${logs[0]}" -v b="${logs[1]}" -v c="${logs[2]}" -v d="${logs[3]}" \
            'BEGIN { print a + log(m / v), b + log(m / e), c + log(s / v), d + log(s / e) }'))
        n=$((n + 1))
    fi
done
if [[ $n -gt 0 ]]; then
    awk -v a="${logs[0]}" -v b="${logs[1]}" -v c="${logs[2]}" -v d="${logs[3]}" -v n="$n" \
        'BEGIN { printf "| geometric mean (%d tests) | | | | | %.2f | %.2f | %.2f | %.2f |\n", n, exp(a / n), exp(b / n), exp(c / n), exp(d / n) }'
fi
