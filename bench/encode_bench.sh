#!/usr/bin/env bash
# encode_bench.sh [REPETITIONS]: wall time of korven with default switches against
# `lame -q 0 -b 320` on the same generated 60-second 16-bit stereo 44.1 kHz WAV, in alternating
# runs, and korven's peak memory for a 60-second and a 600-second source.
# Targets: korven takes at most 1.03 times lame's time; its peak memory does not grow with the
# source's length.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
reps=${1:-5}
korven="$root/build/plain/bin/korven"
"$root/scripts/build.sh" plain >/dev/null
command -v lame >/dev/null || { echo "lame is missing: run scripts/install-deps.sh" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/samples/make_wav.py" "$work/60s.wav" 60
"$root/samples/make_wav.py" "$work/600s.wav" 600

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Runs a command with its output discarded and prints its wall time in milliseconds.
timed() {
  local start end
  start=$(now_ms)
  "$@" >/dev/null 2>&1 </dev/null
  end=$(now_ms)
  echo $((end - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run of each before measuring, so both start with the source in the page cache.
"$korven" "$work/60s.wav" "$work/k.mp3" >/dev/null 2>&1 </dev/null
lame -q 0 -b 320 "$work/60s.wav" "$work/l.mp3" >/dev/null 2>&1 </dev/null

korven_times=()
lame_times=()
printf '%-4s %12s %12s\n' run "korven ms" "lame ms"
for ((i = 1; i <= reps; i++)); do
  if ((i % 2)); then
    k=$(timed "$korven" "$work/60s.wav" "$work/k.mp3")
    l=$(timed lame -q 0 -b 320 "$work/60s.wav" "$work/l.mp3")
  else
    l=$(timed lame -q 0 -b 320 "$work/60s.wav" "$work/l.mp3")
    k=$(timed "$korven" "$work/60s.wav" "$work/k.mp3")
  fi
  korven_times+=("$k")
  lame_times+=("$l")
  printf '%-4d %12d %12d\n' "$i" "$k" "$l"
done
k_median=$(printf '%s\n' "${korven_times[@]}" | median)
l_median=$(printf '%s\n' "${lame_times[@]}" | median)
ratio=$(awk -v k="$k_median" -v l="$l_median" 'BEGIN { printf "%.3f", k / l }')
echo "median: korven $k_median ms, lame $l_median ms, ratio $ratio (target <= 1.03)"

peak_kb() {
  /usr/bin/time -v "$korven" "$1" "$work/m.mp3" 2>&1 >/dev/null </dev/null |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}
short_kb=$(peak_kb "$work/60s.wav")
long_kb=$(peak_kb "$work/600s.wav")
echo "korven peak RSS: 60 s source $short_kb KB, 600 s source $long_kb KB," \
  "growth $((long_kb - short_kb)) KB (target: none with length)"
