#!/usr/bin/env bash
# Times the program from launch to its first painted page, several runs,
# and prints each time and the median.
#
#   bench/first_paint.sh BUILD_DIR [RUNS] [LESSON]
#
# BUILD_DIR holds bin/voltstu and bin/lessons/. Defaults: 9 runs of the Ohm
# lesson. Without a display the runs go to a virtual one (xvfb-run); set
# QT_QPA_PLATFORM=offscreen to time the program without any display server.
# The program reports the time itself (VOLTARIA_FIRST_PAINT_T0) and ends.
set -euo pipefail

build=${1:?usage: first_paint.sh BUILD_DIR [RUNS] [LESSON]}
runs=${2:-9}
lesson=${3:-$build/bin/lessons/ohm.odc}
voltstu=$build/bin/voltstu
[ -x "$voltstu" ] || { echo "first_paint: $voltstu is missing" >&2; exit 2; }
[ -f "$lesson" ] || { echo "first_paint: $lesson is missing" >&2; exit 2; }

if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  command -v xvfb-run > /dev/null || { echo "first_paint: no display and no xvfb-run" >&2; exit 2; }
  exec xvfb-run -a -s "-screen 0 1366x768x24" "$0" "$build" "$runs" "$lesson"
fi

# A private settings and runtime folder: no other copy's lock, no recent list.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"

times=()
for ((i = 0; i < runs; i++)); do
  out=$(XDG_CONFIG_HOME=$home XDG_RUNTIME_DIR=$home/run VOLTARIA_FIRST_PAINT_T0=$(date +%s%N) \
        timeout 30 "$voltstu" "$lesson" 2> /dev/null || true)
  ms=$(sed -n 's/^first paint: \([0-9.]*\) ms$/\1/p' <<< "$out")
  [ -n "$ms" ] || { echo "first_paint: run $((i + 1)) painted nothing" >&2; exit 1; }
  echo "run $((i + 1)): $ms ms"
  times+=("$ms")
done
printf '%s\n' "${times[@]}" | sort -g |
  awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "median: %s ms (%d runs, platform %s)\n", m, NR, ENVIRON["QT_QPA_PLATFORM"] ? ENVIRON["QT_QPA_PLATFORM"] : "xcb" }'
