#!/usr/bin/env bash
# [KORVEN=path] encode_bench.sh [REPETITIONS]: wall time of korven with default switches against
# `lame -q 0 -b 320` on the same generated 60-second 16-bit stereo 44.1 kHz WAV, in alternating
# runs, and korven's peak memory for a 60-second and a 600-second source.
# Targets: korven takes at most 1.03 times lame's time; its peak memory does not grow with the
# source's length.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
reps=${1:-5}
# KORVEN names another korven executable to measure; by default the plain build is built and used.
korven=${KORVEN:-}
if [ -z "$korven" ]; then
  "$root/scripts/build.sh" plain >/dev/null
  korven="$root/build/plain/bin/korven"
fi
command -v lame >/dev/null || { echo "lame is missing: run scripts/install-deps.sh" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/samples/make_wav.py" "$work/60s.wav" 60
"$root/samples/make_wav.py" "$work/600s.wav" 600

# Runs a command with its output discarded; prints its wall time and its CPU time (user and
# system) in milliseconds.
timed() {
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>&1 </dev/null
  awk '{ printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000 }' "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# One run of each before measuring, so both start with the source in the page cache.
"$korven" "$work/60s.wav" "$work/k.mp3" >/dev/null 2>&1 </dev/null
lame -q 0 -b 320 "$work/60s.wav" "$work/l.mp3" >/dev/null 2>&1 </dev/null

k_wall=() k_cpu=() l_wall=() l_cpu=()
printf '%-4s %14s %14s %14s %14s\n' run "korven wall ms" "lame wall ms" "korven cpu ms" "lame cpu ms"
for ((i = 1; i <= reps; i++)); do
  if ((i % 2)); then
    read -r kw kc < <(timed "$korven" "$work/60s.wav" "$work/k.mp3")
    read -r lw lc < <(timed lame -q 0 -b 320 "$work/60s.wav" "$work/l.mp3")
  else
    read -r lw lc < <(timed lame -q 0 -b 320 "$work/60s.wav" "$work/l.mp3")
    read -r kw kc < <(timed "$korven" "$work/60s.wav" "$work/k.mp3")
  fi
  k_wall+=("$kw") k_cpu+=("$kc") l_wall+=("$lw") l_cpu+=("$lc")
  printf '%-4d %14d %14d %14d %14d\n' "$i" "$kw" "$lw" "$kc" "$lc"
done
kw=$(printf '%s\n' "${k_wall[@]}" | median)
lw=$(printf '%s\n' "${l_wall[@]}" | median)
kc=$(printf '%s\n' "${k_cpu[@]}" | median)
lc=$(printf '%s\n' "${l_cpu[@]}" | median)
echo "median wall: korven $kw ms, lame $lw ms, ratio $(ratio "$kw" "$lw") (target <= 1.03)"
echo "median cpu:  korven $kc ms, lame $lc ms, ratio $(ratio "$kc" "$lc")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (wall times need an otherwise idle machine)"

peak_kb() {
  /usr/bin/time -v "$korven" "$1" "$work/m.mp3" 2>&1 >/dev/null </dev/null |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}
short_kb=$(peak_kb "$work/60s.wav")
long_kb=$(peak_kb "$work/600s.wav")
echo "korven peak RSS: 60 s source $short_kb KB, 600 s source $long_kb KB," \
  "growth $((long_kb - short_kb)) KB (target: none with length)"
