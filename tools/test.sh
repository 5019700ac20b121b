#!/usr/bin/env bash
# Sets everything up and runs every test, in three builds:
#   build/       g++, warnings as errors, benchmarks included: all tests
#   build-asan/  g++ with AddressSanitizer + UndefinedBehaviorSanitizer and
#                leak checking: all tests; any sanitizer report fails the run
#   build-fuzz/  clang, warnings as errors, everything built; all tests under
#                clang's sanitizers; each libFuzzer target runs a fixed number
#                of inputs from a fixed seed
# The benchmarks of build/ run once, briefly, so that they do not rot.
# Every stage runs even when an earlier one failed; the exit status is
# non-zero when any failed.  EM8_JOBS overrides the parallelism (nproc),
# EM8_FUZZ_RUNS the inputs per fuzz target, EM8_CLANG_TESTS=0 skips the
# tests in the clang build.
set -uo pipefail

cd "$(dirname "$0")/.."
root=$PWD
tools/setup.sh --dev || exit 1

jobs=${EM8_JOBS:-$(nproc)}
fuzz_runs=${EM8_FUZZ_RUNS:-20000}
failed=()
summary=()
total_passed=0
total_failed=0

stage() {  # stage NAME COMMAND...: runs it, remembers a failure
    local name=$1 start=$SECONDS
    shift
    echo
    echo "==== $name"
    if ! "$@"; then
        failed+=("$name")
        summary+=("$name: FAILED")
        echo "==== $name: failed after $((SECONDS - start)) s"
        return 1
    fi
    echo "==== $name: done in $((SECONDS - start)) s"
}

# Runs ctest in a build directory, keeps its summary line and adds its
# counts to the totals.  ctest fails when there is no test at all.
run_ctest() {  # DIR LABEL [more ctest arguments]
    local dir=$1 label=$2 log
    shift 2
    log="$dir/ctest.log"
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error "$@" 2>&1 | tee "$log"
    local rc=${PIPESTATUS[0]}
    local line
    line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [[ -n "$line" ]]; then
        summary+=("$label: $line")
        local nfail ntotal
        nfail=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
        ntotal=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
        total_failed=$((total_failed + nfail))
        total_passed=$((total_passed + ntotal - nfail))
    else
        summary+=("$label: no ctest summary (exit $rc)")
        total_failed=$((total_failed + 1))
    fi
    # The names of the failed tests and what GoogleTest said of them, kept
    # for the summary at the end, where a short excerpt of the log shows it.
    if [[ $rc -ne 0 ]]; then
        local names
        names=$(sed -n '/^The following tests FAILED:/,/^Errors while running/p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ')
        [[ -n "$names" ]] && summary+=("$label failed:" "$names")
        local said
        said=$(grep -E -A3 ': Failure$|\*\*\*(Timeout|Exception)' "$log" | head -n 40)
        [[ -n "$said" ]] && summary+=("$said")
    fi
    return "$rc"
}

configure_and_build() {  # DIR CMAKE-ARGS...
    local dir=$1
    shift
    mkdir -p "$dir"
    # Optimised with debug information, as sanitizer reports want; a build
    # with no type given is Release.
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" \
        >"$dir/configure.log" 2>&1 ||
        { cat "$dir/configure.log"; return 1; }
    ninja -C "$dir" -j "$jobs"
}

# ---- 1. the normal build -----------------------------------------------------
if stage "build" configure_and_build build -DEM8_WERROR=ON -DEM8_BENCH=ON; then
    stage "tests" run_ctest build "build (g++ -Werror)"
    # Benchmarks: one short pass over every case, to show they still run
    # (each also checks its results before it measures).
    bench_smoke() {
        local b
        for b in build/bench/em8_bench*; do
            [[ -x "$b" ]] || continue
            "$b" --benchmark_min_time=0.001 >"$b.log" 2>&1 ||
                { cat "$b.log"; echo "$b failed"; return 1; }
            echo "$b: ran"
        done
    }
    stage "benchmarks" bench_smoke
else
    summary+=("build (g++ -Werror): did not build")
    total_failed=$((total_failed + 1))
fi

# ---- 2. sanitizers -----------------------------------------------------------
# Every test's output is kept (JUnit file) and searched for sanitizer reports,
# so that a report in a child process whose exit status a test does not look
# at still fails the run.
if stage "build-asan" configure_and_build build-asan -DEM8_WERROR=ON -DEM8_SANITIZE=ON; then
    asan_tests() {
        local junit="$root/build-asan/ctest-junit.xml"
        rm -f "$junit"
        ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
            run_ctest build-asan "build-asan (ASan+UBSan)" --output-junit "$junit" \
            --test-output-size-passed 1048576 --test-output-size-failed 1048576
        local rc=$?
        local pattern='runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer'
        if [[ -f "$junit" ]] && grep -qE "$pattern" "$junit"; then
            echo "sanitizer reports in the test output:"
            grep -E "$pattern" "$junit" | head -n 40
            return 1
        fi
        return "$rc"
    }
    stage "tests under sanitizers" asan_tests
else
    summary+=("build-asan (ASan+UBSan): did not build")
    total_failed=$((total_failed + 1))
fi

# ---- 3. clang: every program with warnings as errors, and the fuzz targets --
# The tests are compiled here too (clang warns about other things than g++)
# and run under clang's sanitizers, which see faults g++'s miss.
fuzz_all() {
    CC=clang CXX=clang++ configure_and_build build-fuzz -DEM8_FUZZ=ON -DEM8_WERROR=ON -DEM8_TESTS=ON \
        -DEM8_BENCH=ON || return 1
    if [[ ${EM8_CLANG_TESTS:-1} == 1 ]]; then
        ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
            run_ctest build-fuzz "build-fuzz (clang, ASan+UBSan)" || return 1
    fi
    local f name corpus seeds extra runs ran=0
    for f in build-fuzz/fuzz/fuzz_*; do
        [[ -x "$f" && -f "$f" ]] || continue
        name=$(basename "$f")
        corpus="build-fuzz/corpus/$name"
        rm -rf "$corpus" && mkdir -p "$corpus"
        extra=()
        runs=$fuzz_runs
        case "$name" in  # inputs to start from, and words to try
            fuzz_xwd) seeds=(tests/fixtures/xwd) ;;
            # Each scene input runs server and module: fewer of them.
            fuzz_scene) seeds=(scenes) extra=(-dict=fuzz/scene.dict) runs=$((fuzz_runs / 4)) ;;
            # Recorded sessions of Debian's clients, hand-made MSB-first streams.
            fuzz_xserver) seeds=(fuzz/xserver_corpus) ;;
            *) seeds=() ;;
        esac
        [[ ${#seeds[@]} -gt 0 && -d "${seeds[0]}" ]] || seeds=()
        echo "-- $name: $runs inputs, seed 1"
        "$f" -seed=1 -runs="$runs" -max_len=8192 -print_final_stats=1 "${extra[@]}" \
            "$corpus" "${seeds[@]}" >"build-fuzz/$name.log" 2>&1 ||
            { tail -n 60 "build-fuzz/$name.log"; return 1; }
        grep -E '^#[0-9]+[[:space:]]+DONE' "build-fuzz/$name.log" | tail -n 1
        ran=$((ran + 1))
    done
    [[ $ran -gt 0 ]] || { echo "no fuzz target was built"; return 1; }
    summary+=("fuzz: $ran targets ran their inputs without a report")
}
stage "clang build and fuzz targets" fuzz_all

# ---- summary -----------------------------------------------------------------
echo
echo "==== summary"
printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "failed stages: ${failed[*]}"
fi
# A stage can fail with every test passing (a build, a sanitizer report, a
# fuzz target): then the stages are the failures.
if [[ $total_failed -eq 0 && ${#failed[@]} -gt 0 ]]; then
    total_failed=${#failed[@]}
fi
echo "total: $total_passed passed, $total_failed failed"
[[ ${#failed[@]} -eq 0 ]]
