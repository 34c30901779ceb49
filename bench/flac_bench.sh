#!/usr/bin/env bash
# [KORVEN=path] flac_bench.sh [REPETITIONS]: wall time of korven with default switches on a
# generated 60-second 16-bit stereo 44.1 kHz FLAC file against `flac -d` followed by
# `lame -q 0 -b 320` on the same file, in alternating runs; and korven's peak memory for a
# 60-second and a 600-second FLAC source.
# Targets: korven takes at most 1.05 times the pair's time; its peak memory does not grow with
# the source's length.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/bench_lib.sh"
reps=${1:-5}
# KORVEN names another korven executable to measure; by default the release build's is built
# and used.
korven=$(korven_under_test)
for tool in flac lame; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export korven work
"$root/samples/make_flac.sh" "$work/60s.flac" 60
"$root/samples/make_flac.sh" "$work/600s.flac" 600

run_a() { "$korven" "$work/60s.flac" "$work/k.mp3"; }
# The pair: decode to a WAV file, then encode it.
run_b() {
  flac --silent --force --decode "$work/60s.flac" -o "$work/p.wav" &&
    lame --quiet -q 0 -b 320 "$work/p.wav" "$work/p.mp3"
}
compare "$reps" 1.05 korven "flac -d + lame"

short_kb=$(peak_kb "$korven" "$work/60s.flac" "$work/m.mp3")
long_kb=$(peak_kb "$korven" "$work/600s.flac" "$work/m.mp3")
echo "korven peak RSS: 60 s source $short_kb KB, 600 s source $long_kb KB," \
  "growth $((long_kb - short_kb)) KB (target: none with length)"
