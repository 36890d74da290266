#!/usr/bin/env bash
# Times the whole process "odctool run" on an N x N resistor grid lesson
# against "ngspice -b" on the same grid as a netlist (.op), several runs
# each, and prints the medians and their ratio.
#
#   bench/peer_compare.sh BUILD_DIR [RUNS] [SIDE ...]
#
# BUILD_DIR holds bin/odctool and bin/gridgen (a Release build, for figures
# worth recording). Defaults: 7 runs; sides 10 30 50 70. Peak memory (max
# RSS) is taken from GNU time when it is installed.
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

# Seconds of one run of a command, its output discarded.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Peak resident memory of one run in MB ("-" without GNU time).
peak() {
  if [ -z "$gnutime" ]; then echo "-"; return; fi
  "$gnutime" -f '%M' -o "$work/rss" "$@" > /dev/null 2>&1 || true
  awk '{ printf "%.1f", $1 / 1024 }' "$work/rss"
}

printf '%-8s %8s %12s %12s %10s %12s %12s\n' grid nodes odctool_s ngspice_s ratio odctool_MB ngspice_MB
for n in "${sides[@]}"; do
  lesson=$work/grid$n.odc
  netlist=$work/grid$n.cir
  "$gridgen" "$n" "$lesson" "$netlist"
  # The tool must solve the lesson for the timing to mean anything.
  if ! "$odctool" run "$lesson" > "$work/out" 2>&1; then
    echo "peer_compare: odctool did not solve the ${n} x ${n} grid:" >&2
    head -20 "$work/out" >&2
    exit 1
  fi
  ours=$(for _ in $(seq "$runs"); do seconds "$odctool" run "$lesson"; done | median)
  theirs=$(for _ in $(seq "$runs"); do seconds "$ngspice" -b "$netlist"; done | median)
  ratio=$(echo "$ours / $theirs" | bc -l)
  printf '%-8s %8d %12.4f %12.4f %10.3f %12s %12s\n' "${n}x${n}" $((n * n)) "$ours" "$theirs" "$ratio" \
    "$(peak "$odctool" run "$lesson")" "$(peak "$ngspice" -b "$netlist")"
done
