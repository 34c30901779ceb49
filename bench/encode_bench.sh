#!/usr/bin/env bash
# [KORVEN=path] encode_bench.sh [REPETITIONS]: wall time of korven with default switches against
# `lame -q 0 -b 320` on the same generated 60-second 16-bit stereo 44.1 kHz WAV, in alternating
# runs, and korven's peak memory for a 60-second and a 600-second source.
# Targets: korven takes at most 1.03 times lame's time; its peak memory does not grow with the
# source's length.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/bench_lib.sh"
reps=${1:-5}
# KORVEN names another korven executable to measure; by default the release build's is built
# and used.
korven=$(korven_under_test)
command -v lame >/dev/null || { echo "lame is missing: run scripts/install-deps.sh" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export korven work
"$root/samples/make_wav.py" "$work/60s.wav" 60
"$root/samples/make_wav.py" "$work/600s.wav" 600

run_a() { "$korven" "$work/60s.wav" "$work/k.mp3"; }
run_b() { lame -q 0 -b 320 "$work/60s.wav" "$work/l.mp3"; }
compare "$reps" 1.03 korven lame

short_kb=$(peak_kb "$korven" "$work/60s.wav" "$work/m.mp3")
long_kb=$(peak_kb "$korven" "$work/600s.wav" "$work/m.mp3")
echo "korven peak RSS: 60 s source $short_kb KB, 600 s source $long_kb KB," \
  "growth $((long_kb - short_kb)) KB (target: none with length)"
