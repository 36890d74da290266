#!/usr/bin/env bash
# Times the program from launch to its first painted page, several runs,
# and prints each time and the median.
#
#   bench/first_paint.sh BUILD_DIR [RUNS] [LESSON]
#
# BUILD_DIR holds bin/voltstu and bin/lessons/. Defaults: 9 runs of the Ohm
# lesson. LESSON "none" starts the program as a student does, without a
# lesson: on its template, with the splash, which ends once the page is
# painted, so the time is the launch to a usable window. Without a display the runs go to a virtual one (xvfb-run); set
# QT_QPA_PLATFORM=offscreen to time the program without any display server.
# The program reports the time itself (VOLTARIA_FIRST_PAINT_T0) and ends.
set -euo pipefail

build=${1:?usage: first_paint.sh BUILD_DIR [RUNS] [LESSON]}
runs=${2:-9}
lesson=${3:-$build/bin/lessons/ohm.odc}
voltstu=$build/bin/voltstu
[ -x "$voltstu" ] || { echo "first_paint: $voltstu is missing" >&2; exit 2; }
lesson_args=("$lesson")
if [ "$lesson" = none ]; then
  lesson_args=()
elif [ ! -f "$lesson" ]; then
  echo "first_paint: $lesson is missing" >&2
  exit 2
fi

if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  command -v xvfb-run > /dev/null || { echo "first_paint: no display and no xvfb-run" >&2; exit 2; }
  exec xvfb-run -a -s "-screen 0 1366x768x24" "$0" "$build" "$runs" "$lesson"
fi

# A private settings and runtime folder: no other copy's lock, no recent list.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"

# The program ends at its first paint, so the process's CPU time (GNU time,
# where installed) is the CPU time spent up to it.
gnutime=$(command -v /usr/bin/time || true)
median() {
  sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

times=()
cpus=()
for ((i = 0; i < runs; i++)); do
  run=(env XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home/run" VOLTARIA_FIRST_PAINT_T0="$(date +%s%N)")
  [ -z "$gnutime" ] || run+=("$gnutime" -f '%U %S' -o "$home/cpu")
  out=$(timeout 30 "${run[@]}" "$voltstu" "${lesson_args[@]}" 2> /dev/null || true)
  ms=$(sed -n 's/^first paint: \([0-9.]*\) ms$/\1/p' <<< "$out")
  [ -n "$ms" ] || { echo "first_paint: run $((i + 1)) painted nothing" >&2; exit 1; }
  cpu=-
  [ -z "$gnutime" ] || cpu=$(awk '{ printf "%.0f", ($1 + $2) * 1000 }' "$home/cpu")
  echo "run $((i + 1)): $ms ms, CPU $cpu ms"
  times+=("$ms")
  cpus+=("$cpu")
done
echo "median: $(printf '%s\n' "${times[@]}" | median) ms to the first paint," \
     "CPU $(printf '%s\n' "${cpus[@]}" | median) ms ($runs runs, platform ${QT_QPA_PLATFORM:-xcb})"
