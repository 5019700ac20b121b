#!/usr/bin/env bash
# Instruction counts of the translation benchmark cases under callgrind:
# stable across runs and machine load, unlike times.  Counts only inside
# the measured loop (set-up and the library's lazy first-call work are
# left out) and prints instructions per pixel for each implementation.
#
#   tools/callgrind.sh [CASE ...]     default: every case
#   tools/callgrind.sh --entry [CASE ...]
#                                     the module's entry points on the real
#                                     target (em8_bench_entry) instead of the
#                                     loop alone
#   EM8_BUILD_DIR=dir                 build directory (default build/)
set -euo pipefail

cd "$(dirname "$0")/.."
tools/setup.sh --dev
build=${EM8_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEM8_BENCH=ON >/dev/null
program=em8_bench_translate
if [[ ${1:-} == --entry ]]; then
    program=em8_bench_entry
    shift
fi
ninja -C "$build" -j "${EM8_JOBS:-$(nproc)}" "$program" >/dev/null
bench="$build/bench/$program"

cases=("$@")
if [[ ${#cases[@]} -eq 0 && $program == em8_bench_entry ]]; then
    cases=(siphon_1920x1080 siphon_3840x2160 solid_1920x1080 spans_8px spans_64px)
elif [[ ${#cases[@]} -eq 0 ]]; then
    cases=(L1_row_256px L2_row_4096px screen_640x480 memory_2048x2048 small_tiles_8x8
           random_rects_500)
fi
# The implementations each case of the program has.
impls_of() {
    case "$program:$1" in
        em8_bench_entry:siphon_*) echo em8 sdl2 pixman memcpy ;;
        em8_bench_entry:solid_*) echo em8 memset memset_rows ;;
        em8_bench_entry:*) echo em8 sdl2 ;;
        *) echo em8 em8_reference pixman sdl2 ;;
    esac
}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '%-22s %-14s %8s %14s %10s\n' case implementation pixels instructions "per pixel"
for c in "${cases[@]}"; do
    for impl in $(impls_of "$c"); do
        # Probe the case's size, then repeat it to about a million pixels.
        pixels=$("$bench" --em8_count="$c/$impl" --em8_reps=1 | sed -E 's/.*pixels=([0-9]+).*/\1/')
        reps=$(( (1000000 + pixels - 1) / pixels ))
        file="$out/$c.$impl.out"
        valgrind --tool=callgrind --callgrind-out-file="$file" --toggle-collect='*measuredRuns*' \
            "$bench" --em8_count="$c/$impl" --em8_reps="$reps" >/dev/null 2>"$out/log" ||
            { cat "$out/log"; exit 1; }
        total=$(sed -n -E 's/^(summary|totals): *([0-9]+).*/\2/p' "$file" | tail -n 1)
        awk -v c="$c" -v i="$impl" -v p="$pixels" -v r="$reps" -v t="$total" \
            'BEGIN { printf "%-22s %-14s %8d %14d %10.2f\n", c, i, p * r, t, t / (p * r) }'
    done
done
