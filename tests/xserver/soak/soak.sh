#!/usr/bin/env bash
# Soak: Debian's clients against one Xem8 for a number of rounds, clients
# connecting and leaving.  A round starts xlogo, xeyes, ico and an xterm
# printing a file, runs x11perf's shortest tests beside them, checks that
# the 24-bit target is the colormap translation of the 8-bit screen
# (target_check) and stops the clients; the server then resets, as it does
# when its last client leaves.  After each round the server's resident
# size (VmRSS) and open descriptors are sampled.  Prints a table and the
# first and last rounds side by side; the requests are counted by Xem8
# (told at its exit).
#
# usage: soak.sh --xem8 PATH --tools DIR [--rounds R] [--display :N]
#                [--x11perf "TESTS"] [--work DIR]
#   --tools      where target_check is (the acceptance tools' build folder)
#   --display    a fixed display for the server (else a free one)
#   --x11perf    the x11perf tests of a round (default: -dot -rect1 -seg1 -ftext)
# Exit status 0 when every check passed, the descriptors after the last
# round are those after the first, and the resident size does not grow: the
# largest after a round of the later half is at most RSS_SLACK_KB (default
# 1024) above the largest of the earlier half (the first rounds still grow
# caches: fonts, glyphs, storage kept between requests); 1 otherwise, 2 on
# a usage error or a missing program.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
xem8= tools= work= fixed_display=
rounds=20
perf_tests="-dot -rect1 -seg1 -ftext"
slack_kb=${RSS_SLACK_KB:-1024}
while [[ $# -gt 0 ]]; do
    case $1 in
        --xem8) xem8=$2; shift 2 ;;
        --tools) tools=$2; shift 2 ;;
        --rounds) rounds=$2; shift 2 ;;
        --display) fixed_display=$2; shift 2 ;;
        --x11perf) perf_tests=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        *) echo "soak.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
[[ -x $xem8 && -x $tools/target_check && $rounds -ge 1 ]] ||
    { echo "soak.sh: needs --xem8 PATH, --tools DIR and --rounds of at least 1" >&2; exit 2; }
for p in xlogo xeyes ico xterm x11perf xwininfo; do
    command -v "$p" >/dev/null || "$here/../../../tools/setup.sh" --dev >/dev/null || exit 2
    command -v "$p" >/dev/null || { echo "soak.sh: $p is not installed" >&2; exit 2; }
done
[[ -n $work ]] || work=$(mktemp -d /tmp/xem8-soak.XXXXXX)
mkdir -p "$work"
failures=()
# shellcheck source=../acceptance/processes.sh
source "$here/../acceptance/processes.sh"

shot=$work/shot.png
# The server's allocator hands freed memory back at once, so that its
# resident size after a round shows what it holds, not what malloc keeps.
GLIBC_TUNABLES=glibc.malloc.trim_threshold=0:glibc.malloc.top_pad=0:glibc.malloc.mmap_threshold=65536 \
    start_server xem8 "$xem8" $fixed_display -screen 0 640x480 -shot "$shot" ||
    { echo "soak.sh: Xem8 did not start: $(tail -n3 "$work/xem8.log")" >&2; exit 1; }
xem8_pid=$pid
export DISPLAY=$display

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$xem8_pid/status"; }
fds() { ls "/proc/$xem8_pid/fd" | wc -l; }
# Every x11perf test line ends "reps @ ... msec (... /sec): NAME".
perf_reps() { awk '/ reps @ / { n += $1 } END { print n + 0 }' "$1"; }

printed_file=$here/../../../README.md
printf '%-6s %-10s %-6s %-12s %s\n' round rss_kB fds x11perf_reps target
rows=()
for ((r = 1; r <= rounds; ++r)); do
    round_failures=${#failures[@]}
    launch xlogo -geometry 120x120+0+0
    launch xeyes -geometry 120x120+130+0
    launch ico -geometry 200x200+260+0
    launch xterm -geometry 80x12+0+260 -e sh -c "cat '$printed_file'; sleep 60"
    wait_for_windows 4
    # shellcheck disable=SC2086
    x11perf -repeat 1 -time 1 $perf_tests >"$work/x11perf.$r.log" 2>&1 ||
        failures+=("round $r: x11perf failed (exit $?)")
    reps=$(perf_reps "$work/x11perf.$r.log")
    alive_clients
    target=ok
    if ! "$tools/target_check" -display "$display" -pid "$xem8_pid" -shot "$shot" \
        -diff "$work/diff.$r.png" >"$work/target_check.$r.log" 2>&1; then
        target=DIFFERS
        failures+=("round $r: the target is not the translation of the screen ($work/target_check.$r.log)")
    fi
    stop_clients
    kill -0 "$xem8_pid" 2>/dev/null || { failures+=("round $r: Xem8 died"); break; }
    # The clients' connections close and the server resets before it is
    # sampled: until its resident size holds still for a moment.
    rss=$(rss_kb)
    for ((i = 0; i < 25; ++i)); do
        sleep 0.2
        [[ $(rss_kb) == "$rss" ]] && break
        rss=$(rss_kb)
    done
    rows+=("$r $rss $(fds) $reps $target")
    printf '%-6s %-10s %-6s %-12s %s\n' ${rows[-1]}
    [[ ${#failures[@]} -eq $round_failures ]] || printf '%s\n' "${failures[@]:$round_failures}"
done

stop_servers
served=$(sed -n 's/^Xem8: \([0-9]*\) requests served$/\1/p' "$work/xem8.log")
read -r _ first_rss first_fds _ <<<"${rows[0]}"
read -r last_round last_rss last_fds _ <<<"${rows[-1]}"
echo
echo "rounds $last_round, requests served ${served:-unknown}"
printf '%-22s %-10s %s\n' "" "round 1" "round $last_round"
printf '%-22s %-10s %s\n' "resident size (kB)" "$first_rss" "$last_rss"
printf '%-22s %-10s %s\n' "open descriptors" "$first_fds" "$last_fds"
half_max() {  # FROM TO: the largest resident size after rounds FROM..TO-1 (0-based)
    local i m=0 rss
    for ((i = $1; i < $2; ++i)); do
        read -r _ rss _ <<<"${rows[i]}"
        ((rss > m)) && m=$rss
    done
    echo "$m"
}
n=${#rows[@]} half=$(((${#rows[@]} + 1) / 2))
earlier=$(half_max 0 "$half") later=$(half_max "$half" "$n")
((n > 1)) && printf '%-22s %-10s %s
' "largest of each half" "$earlier" "$later"
[[ $last_fds -eq $first_fds ]] || failures+=("descriptors grew from $first_fds to $last_fds")
((n < 2 || later - earlier <= slack_kb)) || failures+=("resident size grew from $earlier to $later kB")
if [[ ${#failures[@]} -gt 0 ]]; then
    printf 'FAILED: %s\n' "${failures[@]}"
    exit 1
fi
echo "soak passed"
