#!/usr/bin/env bash
# Process start to first presented frame: the game (`game --frames 1`, its scene, saved state and
# first frame, then its exit) against a bare SDL2 + OpenGL program (window, one clear, present,
# exit), launched in turns in the same run so the machine's load falls on both alike. Medians.
#   bench/game_startup.sh [build dir (default build/release)] [launches (default 15)]
# Offscreen by default; with DISPLAY set and SDL_VIDEODRIVER=x11 it measures under the X server.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
runs=${2:-15}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
for bin in "$dir/game" "$dir/bench_render_startup"; do
    [ -x "$bin" ] || { echo "game_startup.sh: no $bin (build it first)" >&2; exit 1; }
done
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$dir/game" --frames 1 --seed 1 --data-dir "$data" >/dev/null 2>&1 # the saved state made once

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
micros() { local t=$EPOCHREALTIME; echo "${t/./}"; }

bare=() game=() ratio=()
for _ in $(seq "$runs"); do
    t0=$(micros); "$dir/bench_render_startup" --bare >/dev/null 2>&1; b=$(($(micros) - t0))
    t0=$(micros); "$dir/game" --frames 1 --seed 1 --data-dir "$data" >/dev/null 2>&1
    g=$(($(micros) - t0))
    bare+=("$b") game+=("$g") ratio+=("$(awk "BEGIN {printf \"%.3f\", $g / $b}")")
done
b=$(printf '%s\n' "${bare[@]}" | median); g=$(printf '%s\n' "${game[@]}" | median)
r=$(printf '%s\n' "${ratio[@]}" | median)
echo "driver $SDL_VIDEODRIVER, load average $(cut -d' ' -f1,2 /proc/loadavg), $(nproc) cores, $runs launches each"
echo "bare program, start to exit after its first frame: $((b / 1000)) ms (median)"
echo "game --frames 1, start to exit after its first frame: $((g / 1000)) ms (median)"
echo "game / bare: x$r (median of the paired ratios)"
