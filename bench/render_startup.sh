#!/usr/bin/env bash
# Time from process start to the first presented frame on the offscreen driver, as the median
# of several launches, against a launch of the same binary that exits at the top of main.
#   bench/render_startup.sh [build dir (default build/release)] [launches (default 15)]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release}/bench_render_startup
runs=${2:-15}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
[ -x "$bin" ] || { echo "render_startup.sh: no $bin (build the bench_render_startup target)" >&2; exit 1; }

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
micros() { local t=$EPOCHREALTIME; echo "${t/./}"; }

floor=() total=() window=() renderer=() frame=()
for _ in $(seq "$runs"); do
    t0=$(micros); read -r _ main < <("$bin" --baseline 2>/dev/null); floor+=($((main - t0)))
    t0=$(micros); read -r _ main _ win _ ren _ shown < <("$bin" 2>/dev/null)
    total+=($((shown - t0))) window+=($((win - main))) renderer+=($((ren - win)))
    frame+=($((shown - ren)))
done
f=$(printf '%s\n' "${floor[@]}" | median); t=$(printf '%s\n' "${total[@]}" | median)
echo "process start to main (baseline launch): $((f / 1000)) ms"
echo "process start to first presented frame:  $((t / 1000)) ms  (x$(awk "BEGIN {printf \"%.1f\", $t / $f}") the baseline)"
echo "  of which window+context $(( $(printf '%s\n' "${window[@]}" | median) / 1000 )) ms," \
     "renderer $(( $(printf '%s\n' "${renderer[@]}" | median) / 1000 )) ms," \
     "first frame $(( $(printf '%s\n' "${frame[@]}" | median) / 1000 )) ms (medians of $runs launches)"
