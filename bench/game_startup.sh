#!/usr/bin/env bash
# Process start to first presented frame, and resident memory: the game (`game --frames 1`, its
# scene, saved state and first frame) against a bare SDL2 + OpenGL program (window, one clear,
# present), launched in turns in the same run so the machine's load falls on both alike. Medians.
#   bench/game_startup.sh [build dir (default build/release)] [launches (default 15)]
# Offscreen by default; with DISPLAY set and SDL_VIDEODRIVER=x11 it measures under the X server.
#
# Start to first frame is from just before the launch to the moment each program's first frame
# was presented (the game's GAME_STARTUP_STAMPS line, the bare program's own stamps); start to
# exit is the whole launch. A game built without the stamps shows start to exit alone. Memory is
# the peak resident size (VmHWM) of the same launches, then of a played window (`--frames 120
# --start --autoplay`), and headless of a played round (`--frames 1200 --start --autoplay`). The
# game's first frame and memory are also set against the bare program drawing 300 boxes with one
# shader program (`bench_render_startup --bare-boxes`): what the driver takes for drawing anything
# at all (its shader compiler, and the routine it builds at a program's first draw) is then on
# both sides.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
runs=${2:-15}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
for bin in "$dir/game" "$dir/bench_render_startup"; do
    [ -x "$bin" ] || { echo "game_startup.sh: no $bin (build it first)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "game_startup.sh: needs GNU time (apt-get install time)" >&2; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# The saved state and the kept shader programs made once: every launch measured is a player's
# second, the programs taken from the driver's binaries.
"$dir/game" --frames 1 --seed 1 --data-dir "$data" >/dev/null 2>&1

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
micros() { local t=$EPOCHREALTIME; echo "${t/./}"; }
ratio() { awk "BEGIN {printf \"%.3f\", $1 / $2}"; }
# The value after the word $1 in the line of file $2 that starts with $3, or nothing.
stamp() { awk -v w="$1" -v p="$3" 'index($0, p) == 1 {for (i = 1; i < NF; ++i) if ($i == w) print $(i + 1)}' "$2"; }
# Peak resident kilobytes (GNU time's %M) of a launch of "$@"; its stdout and stderr in $out.
out=$(mktemp)
peak() { /usr/bin/time -f '%M' -o "$out.kb" "$@" >"$out" 2>&1 || true; cat "$out.kb"; }

bareShown=() gameShown=() shownRatio=() bareExit=() gameExit=() exitRatio=()
bareKb=() gameKb=() kbRatio=() boxesKb=() boxesRatio=() boxesShown=() boxesShownRatio=()
for _ in $(seq "$runs"); do
    t0=$(micros); b=$(peak "$dir/bench_render_startup" --bare); be=$(($(micros) - t0))
    bs=$(($(stamp presented "$out" main) - t0))
    t0=$(micros)
    g=$(GAME_STARTUP_STAMPS=1 peak "$dir/game" --frames 1 --seed 1 --data-dir "$data")
    ge=$(($(micros) - t0))
    gp=$(stamp presented "$out" startup:)
    if [ -n "$gp" ]; then
        gs=$((gp - t0))
        bareShown+=("$bs") gameShown+=("$gs") shownRatio+=("$(ratio "$gs" "$bs")")
    fi
    bareExit+=("$be") gameExit+=("$ge") exitRatio+=("$(ratio "$ge" "$be")")
    bareKb+=("$b") gameKb+=("$g") kbRatio+=("$(ratio "$g" "$b")")
    t0=$(micros); x=$(peak "$dir/bench_render_startup" --bare-boxes)
    xs=$(($(stamp presented "$out" main) - t0))
    boxesKb+=("$x") boxesRatio+=("$(ratio "$g" "$x")") boxesShown+=("$xs")
    if [ -n "$gp" ]; then boxesShownRatio+=("$(ratio "$gs" "$xs")"); fi
done
med() { printf '%s\n' "$@" | median; }
echo "driver $SDL_VIDEODRIVER, load average $(cut -d' ' -f1,2 /proc/loadavg), $(nproc) cores, $runs launches each"
if [ ${#gameShown[@]} -gt 0 ]; then
    echo "start to first presented frame: bare $(($(med "${bareShown[@]}") / 1000)) ms," \
         "game $(($(med "${gameShown[@]}") / 1000)) ms, game / bare x$(med "${shownRatio[@]}")"
fi
if [ ${#boxesShownRatio[@]} -gt 0 ]; then
    echo "start to first presented frame, against the bare program drawing 300 boxes:" \
         "$(($(med "${boxesShown[@]}") / 1000)) ms, game / it x$(med "${boxesShownRatio[@]}")"
fi
echo "start to exit after the first frame: bare $(($(med "${bareExit[@]}") / 1000)) ms," \
     "game $(($(med "${gameExit[@]}") / 1000)) ms, game / bare x$(med "${exitRatio[@]}")"
echo "peak resident, first frame: bare $(($(med "${bareKb[@]}") / 1024)) MiB," \
     "game $(($(med "${gameKb[@]}") / 1024)) MiB, game / bare x$(med "${kbRatio[@]}")"
echo "peak resident, first frame, against the bare program drawing 300 boxes:" \
     "$(($(med "${boxesKb[@]}") / 1024)) MiB, game / it x$(med "${boxesRatio[@]}")"
played=() playedRatio=() playedBoxes=() headless=()
for _ in 1 2 3; do
    b=$(peak "$dir/bench_render_startup" --bare)
    x=$(peak "$dir/bench_render_startup" --bare-boxes)
    g=$(peak "$dir/game" --frames 120 --start --autoplay --seed 1 --data-dir "$data")
    played+=("$g") playedRatio+=("$(ratio "$g" "$b")") playedBoxes+=("$(ratio "$g" "$x")")
    headless+=("$(peak "$dir/game" --headless --frames 1200 --start --autoplay --seed 1 --data-dir "$data")")
done
echo "peak resident, 120 frames of a round in the window: game $(($(med "${played[@]}") / 1024)) MiB," \
     "game / bare x$(med "${playedRatio[@]}") (3 launches)"
echo "peak resident, 120 frames of a round in the window, against the bare program drawing 300" \
     "boxes: game / it x$(med "${playedBoxes[@]}")"
echo "peak resident, headless round of 1200 frames: $(awk "BEGIN {printf \"%.1f\", $(med "${headless[@]}") / 1024}") MiB"
rm -f "$out" "$out.kb"
