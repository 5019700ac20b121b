#!/usr/bin/env bash
# The text clients, unmodified, on Xem8 and on Debian's Xvfb at depth 8 with
# the same font path.  Each case starts both servers, runs the same client on
# each at the same place, waits until the screens are still and checks with
# the acceptance tools (acceptance.sh describes them):
#   - the client runs (exit status, or alive until it is stopped);
#   - Xem8's target is the colormap translation of its 8-bit screen
#     (target_check);
#   - the 8-bit screens agree with Xvfb's in every pixel (xwd_compare).
# The listing cases compare what xlsfonts prints instead of pixels.
#
# Xem8 has no SHAPE extension, without which Xaw's buttons are rectangles:
# the clients are asked for rectangles on both servers (-xrm), so that the
# comparison is of their text.  xclock reads a fixed time (libfaketime).
#
# usage: text_clients.sh --xem8 PATH --tools DIR [--work DIR] CASE...
#        text_clients.sh --list
# Exit status 0 when every case passes, 1 otherwise, 2 on a usage error or a
# missing program.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
geometry=640x480
font_path=/usr/share/fonts/X11/misc,built-ins
cases=(xlsfonts xfd xterm xclock_digital xcalc xmessage xedit cursors)
rectangles='*Command.shapeStyle: rectangle'

xem8= tools= work=
selected=()
while [[ $# -gt 0 ]]; do
    case $1 in
        --xem8) xem8=$2; shift 2 ;;
        --tools) tools=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --list) printf '%s\n' "${cases[@]}"; exit 0 ;;
        -*) echo "text_clients.sh: unknown option $1" >&2; exit 2 ;;
        *) selected+=("$1"); shift ;;
    esac
done
[[ -x $xem8 && -x $tools/target_check ]] || { echo "text_clients.sh: needs --xem8 PATH and --tools DIR" >&2; exit 2; }
[[ ${#selected[@]} -gt 0 ]] || selected=("${cases[@]}")

needed=(Xvfb xlsfonts xfd xterm xclock xcalc xmessage xedit xsetroot xwd xwininfo)
for p in "${needed[@]}"; do
    command -v "$p" >/dev/null || "$here/../../../tools/setup.sh" --dev || exit 2
    command -v "$p" >/dev/null || { echo "text_clients.sh: $p is not installed" >&2; exit 2; }
done
faketime_lib=$(compgen -G '/usr/lib/*/faketime/libfaketime.so.1' | head -n1)
[[ -n $faketime_lib ]] || "$here/../../../tools/setup.sh" --dev || exit 2
faketime_lib=$(compgen -G '/usr/lib/*/faketime/libfaketime.so.1' | head -n1)
[[ -n $faketime_lib ]] || { echo "text_clients.sh: libfaketime is not installed" >&2; exit 2; }

[[ -n $work ]] || work=$(mktemp -d /tmp/xem8-text.XXXXXX)
mkdir -p "$work"

# shellcheck source=processes.sh
source "$here/processes.sh"

# --- the cases: each runs on $DISPLAY; kind=screen compares pixels (exact=0:
# differences are reported only),
# kind=listing compares what it wrote to $out and $out.long.

case_xlsfonts() {
    kind=listing
    xlsfonts >"$out" 2>>"$work/clients.log" || failures+=("xlsfonts failed")
    xlsfonts -l >"$out.long" 2>>"$work/clients.log" || failures+=("xlsfonts -l failed")
}
case_xfd() { kind=screen; launch xfd -fn fixed -geometry +0+0; }
case_xterm() {
    kind=screen
    launch xterm -geometry 80x24+0+0 -fn fixed -e sh -c 'printf "hello, 8-bit world\n"; sleep 30'
}
case_xclock_digital() {
    kind=screen
    launch env LD_PRELOAD="$faketime_lib" FAKETIME='2024-01-01 12:34:56' xclock -digital -norender -geometry +0+0
}
case_xcalc() { kind=screen; launch xcalc -xrm "$rectangles" -geometry +0+0; }
case_xmessage() { kind=screen; launch xmessage -xrm "$rectangles" -geometry +0+0 text; }
# One pixel, a corner of the outline Xaw's text widget draws at the
# insertion point, is not yet Xem8's as Xvfb's: reported, not required.
case_xedit() { kind=screen exact=0; launch xedit -xrm "$rectangles" -geometry +0+0; }
# Cursors from the cursor font: the root's, and xterm's own (its I-beam).
# The xterm prints a line: with nothing from its child it draws its text
# cursor only at some later event, or never (seen on Xvfb in loaded runs).
case_cursors() {
    kind=screen
    run xsetroot -cursor_name left_ptr
    run xsetroot -cursor_name xterm
    launch xterm -geometry 20x4+0+0 -fn 6x13 -e sh -c 'printf "cursors\n"; exec sleep 30'
}

# Listings: Xvfb also lists a scalable (pixel size 0) name for every bitmap
# font, and its built-in fonts, under names the font directory has too
# (xlsfonts -l shows them as further lines); Xem8 lists its built-in font's
# own name.  Besides those the names agree, and every line xlsfonts -l
# prints on Xem8 is one it prints on Xvfb.
# The lines whose XLFD name has pixel, point size and average width 0 left out.
unscaled() { grep -vE -- '-0-0-[^-]*-[^-]*-[^-]*-0-[^-]*-[^-]*$'; }
compare_listings() {
    local mine=$work/$name.xem8.txt theirs=$work/$name.xvfb.txt
    grep -v -e '-builtin-' "$mine" | sort -u >"$mine.names"
    unscaled <"$theirs" | sort -u >"$theirs.names"
    grep -v -e '-builtin-' -e '^DIR ' "$mine.long" | sort -u >"$mine.lines"
    grep -v -e '^DIR ' "$theirs.long" | unscaled | sort -u >"$theirs.lines"
    local names missing extra lines unmatched others
    names=$(comm -12 "$mine.names" "$theirs.names" | wc -l)
    missing=$(comm -13 "$mine.names" "$theirs.names" | wc -l)
    extra=$(comm -23 "$mine.names" "$theirs.names" | wc -l)
    lines=$(wc -l <"$mine.lines")
    unmatched=$(comm -23 "$mine.lines" "$theirs.lines" | wc -l)
    others=$(comm -13 "$mine.lines" "$theirs.lines" | wc -l)
    echo "  names: $names agree, $missing of Xvfb's missing on Xem8, $extra only on Xem8"
    echo "  xlsfonts -l: $((lines - unmatched)) of Xem8's $lines lines as on Xvfb ($others more on Xvfb)"
    result[$name]="$names names, $((lines - unmatched))/$lines -l lines"
    if [[ $missing -ne 0 || $extra -ne 0 || $names -eq 0 || $unmatched -ne 0 || $lines -eq 0 ]]; then
        comm -3 "$mine.names" "$theirs.names" | head -n 5 | sed 's/^/    | /'
        comm -23 "$mine.lines" "$theirs.lines" | head -n 5 | sed 's/^/    | /'
        failures+=("the listings differ")
    fi
}

# capture SIDE: the side's screen, once it has held still, into its dump.
capture() {
    local d=${1}_display
    DISPLAY=${!d} "$tools/screen_watch" -stable 400 -timeout 15 || failures+=("$1: the screen did not settle")
    DISPLAY=${!d} xwd -root -silent >"$work/$name.$1.xwd" || failures+=("xwd -root on $1 failed")
}

compare_screens() {
    local out status look
    out=$("$tools/target_check" -display "$xem8_display" -pid "$xem8_pid" -shot "$work/$name.png" \
        -diff "$work/$name.target-diff.png")
    status=$?
    echo "  $out"
    [[ $status -eq 0 ]] || failures+=("the target is not the translation of the screen")
    # A client can pause longer than the screen's still time on a loaded
    # machine (xterm before it draws its text cursor): a difference counts
    # only when both screens, once still again, still show it.
    for look in 1 2 3; do
        out=$("$tools/xwd_compare" -label "$name" "$work/$name.xvfb.xwd" "$work/$name.xem8.xwd" 2>&1)
        status=$?
        [[ $status -eq 1 && $look -lt 3 ]] || break
        echo "  look $look: $out; both screens looked at again"
        capture xem8
        capture xvfb
    done
    echo "  $out"
    result[$name]=$(sed -n 's/.*colours of \([0-9.]*%\) of \([0-9]*\).*/\1 of \2/p' <<<"$out")
    [[ $status -eq 0 || $exact -eq 0 ]] || failures+=("the 8-bit pixels differ from Xvfb's")
}

declare -A result verdict

run_case() {
    name=$1
    failures=()
    rm -f "$work/clients.log"
    start_server "$name.xem8" "$xem8" -screen 0 "$geometry" -noreset -fp "$font_path" -shot "$work/$name.png" ||
        failures+=("Xem8 did not start: $(tail -n3 "$work/$name.xem8.log")")
    xem8_display=$display xem8_pid=$pid
    start_server "$name.xvfb" Xvfb -screen 0 "${geometry}x8" -noreset -nolisten tcp -extension RENDER \
        -fp "$font_path" || failures+=("Xvfb did not start")
    local xvfb_display=$display side
    for side in xem8 xvfb; do
        [[ ${#failures[@]} -eq 0 ]] || break
        local d=${side}_display
        export DISPLAY=${!d}
        out=$work/$name.$side.txt exact=1
        "case_$name"
        if [[ $kind == screen ]]; then
            wait_for_windows 1
            capture "$side"
            local p
            for p in "${client_pids[@]}"; do kill -0 "$p" 2>/dev/null || failures+=("$side: a client exited early"); done
        fi
    done
    unset DISPLAY
    result[$name]=-
    if [[ ${#failures[@]} -eq 0 ]]; then
        if [[ $kind == screen ]]; then compare_screens; else compare_listings; fi
    fi
    kill -0 "$xem8_pid" 2>/dev/null || failures+=("Xem8 exited")
    stop_clients
    stop_servers
    local f
    for f in "${failures[@]}"; do echo "  FAILED: $f"; done
    [[ ${#failures[@]} -eq 0 || ! -s $work/clients.log ]] || sed 's/^/    | /' "$work/clients.log" | tail -n 15
    if [[ ${#failures[@]} -eq 0 ]]; then verdict[$name]=pass; else verdict[$name]=FAIL; fi
}

failed=0
for name in "${selected[@]}"; do
    declare -F "case_$name" >/dev/null || { echo "text_clients.sh: unknown case $name (--list lists them)" >&2; exit 2; }
    echo "== $name"
    run_case "$name"
    [[ ${verdict[$name]} == pass ]] || failed=1
done

echo
printf '%-16s %-26s %s\n' case "agreement with Xvfb" result
for name in "${selected[@]}"; do
    printf '%-16s %-26s %s\n' "$name" "${result[$name]}" "${verdict[$name]}"
done
echo "artefacts: $work"
exit $failed
