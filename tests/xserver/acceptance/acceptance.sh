#!/usr/bin/env bash
# Xem8 with Debian's clients, unmodified.  Each case starts a fresh Xem8 and
# a fresh Xvfb at depth 8 (the reference: a real 8-bit server), runs the same
# clients on both with fixed geometries, waits until the screen is stable
# and checks:
#   - the clients run (exit status; what xdpyinfo lists);
#   - Xem8's 24-bit target is the colormap translation of its 8-bit screen,
#     each window through its own colormap (target_check);
#   - the 8-bit screens agree pixel by pixel (xwd -root on both,
#     xwd_compare): exactly for cases drawn with fills, copies, images,
#     points and windows; lines, arcs and polygons are only reported.
# Xem8 batches translation (what changed is translated before the target is
# shown); the cases named sync_CASE run CASE with Xem8 -sync, which
# translates every drawing as it is made.
#
# usage: acceptance.sh --xem8 PATH --tools DIR [--work DIR] CASE...
#        acceptance.sh --list
# Exit status 0 when every case passes its checks, 1 otherwise, 2 on a
# usage error or a missing program.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/../../fixtures/xwd
geometry=400x300
cases=(info xsetroot_solid xsetroot_mod xsetroot_bitmap xlogo xeyes ico oclock xclock xwud_two_colormaps
       xsetroot_then_clients clients_then_xsetroot xwd_round_trip
       sync_xlogo sync_ico sync_xwud_two_colormaps sync_clients_then_xsetroot)

xem8= tools= work=
selected=()
while [[ $# -gt 0 ]]; do
    case $1 in
        --xem8) xem8=$2; shift 2 ;;
        --tools) tools=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --list) printf '%s\n' "${cases[@]}"; exit 0 ;;
        -*) echo "acceptance.sh: unknown option $1" >&2; exit 2 ;;
        *) selected+=("$1"); shift ;;
    esac
done
[[ -x $xem8 && -x $tools/target_check ]] || { echo "acceptance.sh: needs --xem8 PATH and --tools DIR" >&2; exit 2; }
[[ ${#selected[@]} -gt 0 ]] || selected=("${cases[@]}")

# The clients come from Debian's packages; install them when missing.
needed=(Xvfb xdpyinfo xwininfo xprop xlsatoms xsetroot xlogo xeyes ico oclock xclock xwd xwud)
for p in "${needed[@]}"; do
    command -v "$p" >/dev/null && continue
    "$here/../../../tools/setup.sh" --dev || exit 2
    break
done
for p in "${needed[@]}"; do
    command -v "$p" >/dev/null || { echo "acceptance.sh: $p is not installed" >&2; exit 2; }
done

if [[ -z $work ]]; then
    work=$(mktemp -d /tmp/xem8-acceptance.XXXXXX)
fi
mkdir -p "$work"

# --- servers and clients, each stopped by its pid -------------------------
# shellcheck source=processes.sh
source "$here/processes.sh"

# --- the cases: each runs its clients on $DISPLAY -------------------------
# exact=1 when everything it draws is fills, copies, images, points and
# windows (the pixels must agree with Xvfb exactly).

case_info() {
    exact=1
    run xdpyinfo
    xdpyinfo >"$work/xdpyinfo.txt" 2>&1
    local classes
    classes=$(awk '/^    class:/ {print $2}' "$work/xdpyinfo.txt" | sort -u | tr '\n' ' ')
    [[ $classes == "DirectColor GrayScale PseudoColor StaticColor StaticGray TrueColor " ]] ||
        failures+=("xdpyinfo lists the visual classes: $classes")
    local default
    default=$(awk '/default visual id:/ {id = $4} /visual id:/ && $3 == id {getline; print $2; exit}' "$work/xdpyinfo.txt")
    [[ $default == PseudoColor ]] || failures+=("xdpyinfo: default visual class is '$default'")
    grep -q 'depth of root window: *8 planes' "$work/xdpyinfo.txt" || failures+=("xdpyinfo: the root is not 8 planes deep")
    run xwininfo -root -tree
    run xprop -root
    run xlsatoms
}
case_xsetroot_solid() { exact=1; run xsetroot -solid red; }
case_xsetroot_mod() { exact=1; run xsetroot -mod 4 4 -fg orange -bg '#204080'; }
case_xsetroot_bitmap() { exact=1; run xsetroot -bitmap "$here/tile.xbm" -fg yellow -bg '#400040'; }
case_xlogo() { exact=0; launch xlogo -geometry 200x150+30+40; }
# The pointer stays where servers put it at start: the centre of the screen.
case_xeyes() { exact=0; launch xeyes +shape +render +present -geometry 180x120+20+30; }
# Stopped on its third frame: each frame is a second apart.
case_ico() {
    exact=0
    local pid
    if pid=$("$tools/screen_watch" -frames 3 -timeout 20 -- ico -faces -sleep 1 -geometry 220x180+10+10 \
        2>>"$work/clients.log"); then
        client_pids+=("$pid")
    else
        failures+=("ico: three frames were not seen")
    fi
}
case_oclock() { exact=0; launch oclock -noshape -geometry 160x160+40+20; }
# Its hands move: checked on the target alone, compared with Xvfb for the record.
case_xclock() { exact=0; launch xclock -analog -norender -update 60 -geometry 160x160+40+20; }
case_xwud_two_colormaps() {
    exact=1
    launch xwud -new -noclick -in "$fixtures/pseudocolor-clients.xwd" -geometry +20+30
    launch xwud -new -noclick -in "$fixtures/pseudocolor-pattern.xwd" -geometry +120+30
}
# xsetroot keeps its colours and pixmap when it exits (RetainPermanent);
# the clients after it get new ids and colours of their own.
case_xsetroot_then_clients() {
    exact=1
    run xsetroot -solid '#2f4f6f'
    launch xwud -new -noclick -in "$fixtures/pseudocolor-clients.xwd" -geometry +20+30
    launch xwud -noclick -in "$fixtures/pseudocolor-pattern.xwd" -geometry +120+30
}
# A colour allocated while other windows are on the screen shows at once.
case_clients_then_xsetroot() {
    exact=0  # xlogo draws polygons
    launch xlogo -geometry 100x100+10+10
    "$tools/screen_watch" -stable 300 -timeout 10 || failures+=("the screen did not settle")
    run xsetroot -solid '#2f4f6f'
}
# The root dumped, shown again at the same place with its own pixel values,
# dumped again: the same pixels.
case_xwd_round_trip() {
    exact=1
    run xsetroot -mod 3 5 -fg orange -bg '#202040'
    launch xwud -noclick -in "$fixtures/pseudocolor-clients.xwd" -geometry +50+40
    wait_for_windows 1
    "$tools/screen_watch" -stable 300 -timeout 10 || failures+=("the screen did not settle")
    local dump=$work/$side.round-trip.xwd
    xwd -root -silent >"$dump" || failures+=("xwd -root failed")
    # The dumped window goes: under the full-screen copy its own contents
    # would be undefined (no backing store), and nothing to compare.
    kill "${client_pids[-1]}" 2>/dev/null
    wait "${client_pids[-1]}" 2>/dev/null
    unset 'client_pids[-1]'
    launch xwud -raw -noclick -in "$dump" -geometry +0+0
}

# --- running a case on both servers ---------------------------------------

# dump_windows PREFIX: each top-level window on its own (xwd -id), named by
# its geometry, so that windows of different colormaps compare as 8-bit
# dumps even where xwd -root writes a 24-bit composite.
dump_windows() {
    local id geometry
    rm -f "$1".window-*.xwd
    while read -r id geometry; do
        xwd -id "$id" -silent >"$1.window-$geometry.xwd" 2>/dev/null || rm -f "$1.window-$geometry.xwd"
    done < <(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1, $(NF-1)}')
}

# compare LABEL A B: prints the agreement; a difference fails exact cases,
# and so does a dump that cannot be compared, but for the root's (see
# dump_windows).  Sets agreement to its colour share.
compare() {
    local out status
    out=$("$tools/xwd_compare" -label "$1" "$2" "$3" 2>&1)
    status=$?
    echo "  $out"
    agreement=$(sed -n 's/.*colours of \([0-9.]*%\).*/\1/p' <<<"$out")
    [[ $status -ne 2 ]] || agreement="n/a"
    if [[ $status -ne 0 && $exact -eq 1 && ! ($status -eq 2 && $1 == root) ]]; then
        failures+=("$1: the 8-bit pixels differ from Xvfb's")
    fi
    return $status
}

# capture SIDE: the side's screen, once it has held still, and its
# windows, into their dumps (run_case's displays).
capture() {
    local d=${1}_display
    rm -f "$work/$name.$1".window-*.xwd
    DISPLAY=${!d} "$tools/screen_watch" -stable 400 -timeout 15 || failures+=("$1: the screen did not settle")
    alive_clients
    DISPLAY=${!d} xwd -root -silent >"$work/$name.$1.xwd" || failures+=("xwd -root on $1 failed")
    DISPLAY=${!d} dump_windows "$work/$name.$1"
}

# compare_sides: the root and every window of Xvfb's against Xem8's.
compare_sides() {
    local agreement reference window
    compare "root" "$work/$name.xvfb.xwd" "$work/$name.xem8.xwd"
    compare_result[$name]=$agreement
    for reference in "$work/$name.xvfb".window-*.xwd; do
        [[ -e $reference ]] || continue
        window=${reference#"$work/$name.xvfb."}
        if [[ -e $work/$name.xem8.$window ]]; then
            compare "${window%.xwd}" "$reference" "$work/$name.xem8.$window"
        else
            echo "  ${window%.xwd}: no such window on Xem8"
            [[ $exact -eq 0 ]] || failures+=("${window%.xwd} missing on Xem8")
        fi
    done
}

declare -A target_result compare_result verdict

run_case() {
    local name=$1
    local drawn=${name#sync_} mode=()
    [[ $drawn == "$name" ]] || mode=(-sync)
    failures=()
    rm -f "$work/clients.log"
    local shot=$work/$name.png
    start_server "$name.xem8" "$xem8" -screen 0 "$geometry" -noreset "${mode[@]}" -shot "$shot" ||
        { failures+=("Xem8 did not start: $(tail -n3 "$work/$name.xem8.log")"); }
    local xem8_display=$display xem8_pid=$pid
    start_server "$name.xvfb" Xvfb -screen 0 "${geometry}x8" -noreset -nolisten tcp -extension RENDER ||
        { failures+=("Xvfb did not start"); }
    local xvfb_display=$display

    local side
    for side in xem8 xvfb; do
        [[ ${#failures[@]} -eq 0 ]] || break
        local d=${side}_display
        export DISPLAY=${!d}
        "case_$drawn"
        capture "$side"
    done
    unset DISPLAY

    target_result[$name]=-
    compare_result[$name]=-
    if [[ ${#failures[@]} -eq 0 ]]; then
        local out
        out=$("$tools/target_check" -display "$xem8_display" -pid "$xem8_pid" -shot "$shot" \
            -diff "$work/$name.target-diff.png")
        local status=$?
        echo "  $out"
        target_result[$name]=$(sed -n '1s/.*: \([0-9]* of [0-9]*\) pixels differ.*/\1 differ/p' <<<"$out")
        [[ $status -eq 0 ]] || failures+=("the target is not the translation of the screen")

        echo "  against Xvfb (exact: $([[ $exact -eq 1 ]] && echo required || echo reported)):"
        # A client can pause longer than the screen's still time on a loaded
        # machine: a difference counts only when both screens, once still
        # again, still show it.
        local look before=${#failures[@]}
        for look in 1 2 3; do
            compare_sides
            [[ ${#failures[@]} -gt $before && $look -lt 3 ]] || break
            echo "  look $look differs: both screens looked at again"
            failures=("${failures[@]:0:before}")
            capture xem8
            capture xvfb
        done
        if [[ $drawn == xwd_round_trip ]]; then
            out=$("$tools/xwd_compare" -label "round trip on Xem8" "$work/xem8.round-trip.xwd" "$work/$name.xem8.xwd")
            status=$?
            echo "  $out"
            [[ $status -eq 0 ]] || failures+=("xwd -root, xwud, xwd -root: the pixels changed")
        fi
    fi
    stop_clients
    stop_servers
    local f
    for f in "${failures[@]}"; do echo "  FAILED: $f"; done
    if [[ ${#failures[@]} -gt 0 && -s $work/clients.log ]]; then
        sed 's/^/    | /' "$work/clients.log" | tail -n 15
    fi
    if [[ ${#failures[@]} -eq 0 ]]; then verdict[$name]=pass; else verdict[$name]=FAIL; fi
}

failed=0
for name in "${selected[@]}"; do
    if ! declare -F "case_${name#sync_}" >/dev/null; then
        echo "acceptance.sh: unknown case $name (--list lists them)" >&2
        exit 2
    fi
    echo "== $name"
    run_case "$name"
    [[ ${verdict[$name]} == pass ]] || failed=1
done

echo
printf '%-20s %-26s %-12s %s\n' case "target (check 3)" "vs Xvfb" result
printf '%-20s %-26s %-12s %s\n' "" "pixels differing" "root colours" ""
for name in "${selected[@]}"; do
    printf '%-20s %-26s %-12s %s\n' "$name" "${target_result[$name]}" "${compare_result[$name]}" "${verdict[$name]}"
done
echo "artefacts: $work"
exit $failed
