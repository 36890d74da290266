#!/usr/bin/env bash
# The lesson reader's libFuzzer target for a bounded time, on a scratch copy
# of the corpus kept in the repository (so the run never changes it), with
# a fixed seed so that a run on the same machine repeats the same inputs.
#
#   tests/fuzz/fuzz_reader.sh FUZZER ASAN_RUNTIME FINDINGS_DIR SECONDS
#
# A crash, a leak, a sanitizer report or an abort of the target ends the run
# with a non-zero status; the input that showed it is left in FINDINGS_DIR.
set -euo pipefail

fuzzer="$1" runtime="$2" findings="$3" seconds="$4"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$findings"
for folder in tests/fuzz/corpus tests/data/lesson/seeds tests/data/lesson/damaged \
              tests/data/lesson/fuzz; do
  for file in "$root/$folder"/*; do
    if [ -f "$file" ]; then cp "$file" "$work/corpus/${folder//\//_}_$(basename "$file")"; fi
  done
done

# libFuzzer's own runtime would otherwise load before the shared address
# sanitizer runtime the libraries were linked with.
LD_PRELOAD="$runtime" QT_QPA_PLATFORM=offscreen \
  "$fuzzer" "$work/corpus" -max_total_time="$seconds" -seed=1 -max_len=65536 -timeout=30 \
  -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$findings/"
