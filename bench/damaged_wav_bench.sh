#!/usr/bin/env bash
# damaged_wav_bench.sh [SIZE...]: wall time of korven on a zero-filled WAV source of each size
# (default 50M and 1G, sizes as truncate takes them). Such a file holds nothing but empty chunks,
# so the format query walks all of it and fails: "Failed to determine the source file's audio
# format." Target: well under a second for 1G. The file is read once beforehand, so that the
# figure is the program's and not the disk's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/bench_lib.sh"
korven=$(korven_under_test)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ $# -gt 0 ] || set -- 50M 1G
for size in "$@"; do
  file="$work/zeros-$size.wav"
  truncate -s "$size" "$file"  # sparse: zeros without using the disk
  cat "$file" >/dev/null       # in the page cache, as a file just written or copied is
  start=$(date +%s.%N)
  "$korven" /nologo "$file" >"$work/out.txt"
  end=$(date +%s.%N)
  grep -q "Failed to determine the source file's audio format." "$work/out.txt" ||
    { echo "unexpected output:" >&2; cat "$work/out.txt" >&2; exit 1; }
  awk -v size="$size" -v s="$start" -v e="$end" \
    'BEGIN { printf "%5s of zeros: format query failed in %.3f s\n", size, e - s }'
done
