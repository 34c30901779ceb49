#!/usr/bin/env bash
# [KORVEN_ANALYZE=path] analysis_bench.sh [REPETITIONS]: wall time of korven-analyze against
# mp3val on the same generated 40-minute CBR 320 kbps MP3 (about 96 MB, made once with lame and
# kept in build/bench/), in alternating runs with a warm cache, and the peak memory of both.
# Targets: korven-analyze's median wall time below mp3val's; its peak memory no more than the
# file's size plus a few MB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
reps=${1:-9}
analyze=${KORVEN_ANALYZE:-}
if [ -z "$analyze" ]; then
  "$root/scripts/build.sh" release programs >/dev/null
  analyze="$root/build/release/bin/korven-analyze"
fi
for tool in lame mp3val; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done

mp3="$root/build/bench/analysis_40min_320k.mp3"
if [ ! -f "$mp3" ]; then
  mkdir -p "$(dirname "$mp3")"
  echo "making $mp3 (once)..." >&2
  wav="$mp3.wav"
  trap 'rm -f "$wav" "$mp3.part"' EXIT
  "$root/samples/make_wav.py" "$wav" 2400
  lame --quiet --cbr -b 320 "$wav" "$mp3.part"
  mv "$mp3.part" "$mp3"
  rm -f "$wav"
fi
size=$(stat -c %s "$mp3")

# Wall time of one run in microseconds, output discarded.
wall_us() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 </dev/null || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
peak_kb() {
  /usr/bin/time -f '%M' -o /dev/stdout "$@" 2>/dev/null </dev/null | tail -n 1
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

# One run of each before measuring, so both find the file in the page cache.
"$analyze" "$mp3" >/dev/null
mp3val "$mp3" >/dev/null 2>&1 || true

k=() v=()
printf '%-4s %18s %18s\n' run "korven-analyze ms" "mp3val ms"
for ((i = 1; i <= reps; i++)); do
  if ((i % 2)); then
    kw=$(wall_us "$analyze" "$mp3")
    vw=$(wall_us mp3val "$mp3")
  else
    vw=$(wall_us mp3val "$mp3")
    kw=$(wall_us "$analyze" "$mp3")
  fi
  k+=("$kw") v+=("$vw")
  printf '%-4d %18s %18s\n' "$i" "$(ms "$kw")" "$(ms "$vw")"
done
km=$(printf '%s\n' "${k[@]}" | median)
vm=$(printf '%s\n' "${v[@]}" | median)
echo "file: $((size / 1000000)) MB ($size bytes)"
echo "median wall: korven-analyze $(ms "$km") ms ($(awk -v b="$size" -v us="$km" \
  'BEGIN { printf "%.2f", b / us / 1000 }') GB/s), mp3val $(ms "$vm") ms," \
  "ratio $(awk -v a="$km" -v b="$vm" 'BEGIN { printf "%.3f", a / b }') (target < 1)"
kp=$(peak_kb "$analyze" "$mp3")
vp=$(peak_kb mp3val "$mp3")
echo "peak RSS: korven-analyze $kp KB ($(((kp * 1024 - size) / 1024)) KB above the file size;" \
  "target: a few MB), mp3val $vp KB"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (wall times need an otherwise idle machine)"
