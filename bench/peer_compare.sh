#!/usr/bin/env bash
# Times the whole process "odctool run" on an N x N resistor grid lesson
# against "ngspice -b" on the same grid as a netlist (.op), several runs
# each in alternation, and prints the medians of wall and CPU time (user +
# system), their ratios and the median peak memory.
#
#   bench/peer_compare.sh BUILD_DIR [RUNS] [SIDE ...]
#
# BUILD_DIR holds bin/odctool and bin/gridgen (a Release build, for figures
# worth recording). Defaults: 7 runs; sides 10 30 50 70. A side "ohm" runs
# the example lesson ohm.odc against the same circuit as a netlist. CPU time
# and peak memory (max RSS) are taken from GNU time when it is installed.
set -euo pipefail

build=${1:?usage: peer_compare.sh BUILD_DIR [RUNS] [SIDE ...]}
runs=${2:-7}
shift $(( $# >= 2 ? 2 : $# ))
sides=("$@")
[ ${#sides[@]} -gt 0 ] || sides=(10 30 50 70)

odctool=$build/bin/odctool
gridgen=$build/bin/gridgen
for tool in "$odctool" "$gridgen"; do
  [ -x "$tool" ] || { echo "peer_compare: $tool is missing (build odctool and gridgen)" >&2; exit 2; }
done
ngspice=$(command -v ngspice || true)
[ -n "$ngspice" ] || { echo "peer_compare: ngspice is not installed" >&2; exit 2; }
gnutime=$(command -v /usr/bin/time || true)

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run of a command, its output discarded: "wall cpu peakMB", CPU being
# user + system time (GNU time), or "wall - -" without GNU time.
measure() {
  if [ -n "$gnutime" ]; then
    "$gnutime" -f '%e %U %S %M' -o "$work/time" "$@" > /dev/null 2>&1 || true
    awk '{ printf "%s %.3f %.1f\n", $1, $2 + $3, $4 / 1024 }' "$work/time"
    return
  fi
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc -l) - -"
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The ohm lesson as a netlist: the 4.5 V battery, the 100 ohm resistor, the
# ammeter in series (a 0 V source) and the voltmeter across the resistor.
ohm_netlist() {
  cat > "$1" <<'NET'
* ohm: battery, resistor, ammeter and voltmeter
V1 1 0 DC 4.5
VA 1 2 DC 0
R1 2 0 100
RV 2 0 1e12
.op
.end
NET
}

printf '%-8s %8s %10s %10s %7s %10s %10s %7s %8s %8s\n' case nodes odc_wall ngs_wall ratio \
  odc_cpu ngs_cpu ratio odc_MB ngs_MB
for n in "${sides[@]}"; do
  if [ "$n" = ohm ]; then
    lesson=$build/bin/lessons/ohm.odc
    netlist=$work/ohm.cir
    [ -f "$lesson" ] || { echo "peer_compare: $lesson is missing (build the example lessons)" >&2; exit 2; }
    ohm_netlist "$netlist"
    label=ohm nodes=2
  else
    lesson=$work/grid$n.odc
    netlist=$work/grid$n.cir
    "$gridgen" "$n" "$lesson" "$netlist"
    label="${n}x${n}" nodes=$((n * n))
  fi
  # The tool must solve the lesson for the timing to mean anything.
  if ! "$odctool" run "$lesson" > "$work/out" 2>&1; then
    echo "peer_compare: odctool did not solve $label:" >&2
    head -20 "$work/out" >&2
    exit 1
  fi
  # In alternation, pair by pair, so that a change in the machine's load
  # touches both sides alike.
  : > "$work/ours"
  : > "$work/theirs"
  for _ in $(seq "$runs"); do
    measure "$odctool" run "$lesson" >> "$work/ours"
    measure "$ngspice" -b "$netlist" >> "$work/theirs"
  done
  ours_wall=$(cut -d' ' -f1 "$work/ours" | median)
  theirs_wall=$(cut -d' ' -f1 "$work/theirs" | median)
  if [ -n "$gnutime" ]; then
    ours_cpu=$(cut -d' ' -f2 "$work/ours" | median)
    theirs_cpu=$(cut -d' ' -f2 "$work/theirs" | median)
    cpu_ratio=$(printf '%.3f' "$(echo "$ours_cpu / $theirs_cpu" | bc -l)")
    ours_mb=$(cut -d' ' -f3 "$work/ours" | median)
    theirs_mb=$(cut -d' ' -f3 "$work/theirs" | median)
  else
    ours_cpu=- theirs_cpu=- cpu_ratio=- ours_mb=- theirs_mb=-
  fi
  printf '%-8s %8d %10.4f %10.4f %7.3f %10s %10s %7s %8s %8s\n' "$label" "$nodes" "$ours_wall" \
    "$theirs_wall" "$(echo "$ours_wall / $theirs_wall" | bc -l)" "$ours_cpu" "$theirs_cpu" \
    "$cpu_ratio" "$ours_mb" "$theirs_mb"
done
