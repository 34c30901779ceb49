#!/usr/bin/env bash
# [KORVEN_ANALYZE=path] analysis_bench.sh [REPETITIONS]: wall time of korven-analyze against
# mp3val on the same generated 40-minute CBR 320 kbps MP3 (about 96 MB, made once with lame and
# kept in build/bench/), in alternating runs with a warm cache, and the peak memory of both;
# korven-analyze's peak memory for a 1 GB file (the 96 MB file's audio eleven times over); and
# the audit of the 96 MB file (--check: every frame, every CRC) against mp3val, also of the same
# audio with a CRC in every frame; and the audit of
# a generated tree of 10,000 MP3 files of 8 seconds (1.3 GB, 100 folders of 100),
# korven-analyze -j4 --check against mp3val through xargs -P4.
# Targets: korven-analyze's median wall time at most 0.67 times mp3val's on the 96 MB file, and
# its --check at most mp3val's; its peak memory a few MB for both files, whatever their size;
# the tree audit no slower than mp3val's.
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
# Median wall times of two commands in alternating runs: "K V" in microseconds.
alternate() {
  local a=$1 b=$2 i kw vw k=() v=()
  for ((i = 1; i <= reps; i++)); do
    if ((i % 2)); then
      kw=$(wall_us bash -c "$a") vw=$(wall_us bash -c "$b")
    else
      vw=$(wall_us bash -c "$b") kw=$(wall_us bash -c "$a")
    fi
    k+=("$kw") v+=("$vw")
  done
  echo "$(printf '%s\n' "${k[@]}" | median) $(printf '%s\n' "${v[@]}" | median)"
}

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
  "ratio $(awk -v a="$km" -v b="$vm" 'BEGIN { printf "%.3f", a / b }') (target <= 0.67)"
read -r ck cv < <(alternate "'$analyze' --check '$mp3'" "mp3val '$mp3'")
echo "--check of the $((size / 1000000)) MB file: korven-analyze $(ms "$ck") ms, mp3val" \
  "$(ms "$cv") ms, ratio $(awk -v a="$ck" -v b="$cv" 'BEGIN { printf "%.3f", a / b }')" \
  "(target <= 1)"
# The same audio with a CRC in every frame (lame -p, as KORVEN writes by default), made once.
protected="$root/build/bench/analysis_40min_320k_crc.mp3"
if [ ! -f "$protected" ]; then
  echo "making $protected (once)..." >&2
  wav="$protected.wav"
  trap 'rm -f "$wav" "$protected.part"' EXIT
  "$root/samples/make_wav.py" "$wav" 2400
  lame --quiet -p --cbr -b 320 "$wav" "$protected.part"
  mv "$protected.part" "$protected"
  rm -f "$wav"
fi
read -r pk pv < <(alternate "'$analyze' --check '$protected'" "mp3val '$protected'")
echo "--check of the 96 MB file with frame CRCs: korven-analyze $(ms "$pk") ms, mp3val" \
  "$(ms "$pv") ms, ratio $(awk -v a="$pk" -v b="$pv" 'BEGIN { printf "%.3f", a / b }')"
kp=$(peak_kb "$analyze" "$mp3")
vp=$(peak_kb mp3val "$mp3")
echo "peak RSS for the 96 MB file: korven-analyze $kp KB (target: a few MB), mp3val $vp KB"

# A 1 GB file: the audio of the 96 MB file eleven times over (made once).
big="$root/build/bench/analysis_1g.mp3"
if [ ! -f "$big" ]; then
  for ((i = 0; i < 11; i++)); do cat "$mp3"; done >"$big.part"
  mv "$big.part" "$big"
fi
bp=$(peak_kb "$analyze" "$big")
echo "peak RSS for the $(($(stat -c %s "$big") / 1000000)) MB file: korven-analyze $bp KB" \
  "(target: a few MB)"

# A tree of 10,000 MP3 files (8 seconds at 128 kbps, made once).
tree="$root/build/bench/analysis_tree_10k"
if [ ! -f "$tree/.complete" ]; then
  rm -rf "$tree"
  mkdir -p "$tree"
  wav="$tree/small.wav"
  "$root/samples/make_wav.py" "$wav" 8
  lame --quiet --cbr -b 128 "$wav" "$tree/small.mp3"
  for ((d = 0; d < 100; d++)); do
    mkdir "$tree/folder$d"
    for ((f = 0; f < 100; f++)); do cp "$tree/small.mp3" "$tree/folder$d/song$f.mp3"; done
  done
  rm -f "$wav" "$tree/small.mp3"
  touch "$tree/.complete"
fi
count=$(find "$tree" -name '*.mp3' | wc -l)
bytes=$(du -sb "$tree" | cut -f1)
# Both once, so the tree is in the page cache.
"$analyze" -j4 --check "$tree" >/dev/null || true
find "$tree" -name '*.mp3' -print0 | xargs -0 -P4 -n 100 mp3val >/dev/null 2>&1 || true
read -r tk tv < <(alternate "'$analyze' -j4 --check '$tree' >/dev/null" \
  "find '$tree' -name '*.mp3' -print0 | xargs -0 -P4 -n 100 mp3val >/dev/null 2>&1")
echo "tree of $count files ($((bytes / 1000000)) MB): korven-analyze -j4 --check $(ms "$tk") ms," \
  "mp3val (xargs -P4) $(ms "$tv") ms, ratio $(awk -v a="$tk" -v b="$tv" 'BEGIN { printf "%.3f", a / b }')" \
  "(target <= 1)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (wall times need an otherwise idle machine)"
