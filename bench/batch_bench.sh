#!/usr/bin/env bash
# [KORVEN=path] batch_bench.sh [REPETITIONS]: wall time of a batch of 8 generated 60-second
# 16-bit stereo 44.1 kHz sources with default switches: `korven /j2` against a shell loop of
# `lame -q 0 -b 320` and against `xargs -0 -P2 -n1 lame -q 0 -b 320`, alternated, for WAV
# sources and for the same audio as FLAC sources (the lame runs then decode with `flac -d`
# first); and korven's peak memory with /j2 against one file at a time, for both kinds.
# Targets: korven /j2 at least 1.7 times faster than the loop and no slower than xargs; peak
# memory at most 2 times the single-file figure plus a few MB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
reps=${1:-3}
source "$root/bench/bench_lib.sh"
korven=$(korven_under_test)
for tool in lame flac; do
  command -v $tool >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/wav" "$work/flac"
"$root/samples/make_wav.py" "$work/one.wav" 60
for i in 1 2 3 4 5 6 7 8; do
  cp "$work/one.wav" "$work/wav/$i.wav"
  flac -s -f -o "$work/flac/$i.flac" "$work/one.wav"
done

wall_ms() {
  /usr/bin/time -f '%e' -o "$work/time" "$@" >/dev/null 2>&1 </dev/null
  awk '{ printf "%d\n", $1 * 1000 }' "$work/time"
}

# The lame side of one source: decode a FLAC first, as korven does.
cat >"$work/lame_one.sh" <<'SH'
#!/usr/bin/env bash
set -e
case "$1" in
  *.flac) flac -s -d -f -o "${1%.flac}.l.wav" "$1"; lame --quiet -q 0 -b 320 "${1%.flac}.l.wav" "${1%.flac}.l.mp3"; rm -f "${1%.flac}.l.wav" ;;
  *) lame --quiet -q 0 -b 320 "$1" "${1%.wav}.l.mp3" ;;
esac
SH
chmod +x "$work/lame_one.sh"
cat >"$work/loop.sh" <<'SH'
#!/usr/bin/env bash
for f in "$2"/*."$3"; do "$1" "$f"; done
SH
cat >"$work/xargs.sh" <<'SH'
#!/usr/bin/env bash
printf '%s\0' "$2"/*."$3" | xargs -0 -P2 -n1 "$1"
SH
chmod +x "$work/loop.sh" "$work/xargs.sh"

for kind in wav flac; do
  dir="$work/$kind"
  k=() l=() x=()
  echo "== 8 x 60 s $kind sources"
  printf '%-4s %14s %14s %14s\n' run "korven /j2 ms" "lame loop ms" "xargs -P2 ms"
  for ((i = 1; i <= reps; i++)); do
    kw=$(wall_ms "$korven" /j2 "$dir/*.$kind")
    lw=$(wall_ms "$work/loop.sh" "$work/lame_one.sh" "$dir" "$kind")
    xw=$(wall_ms "$work/xargs.sh" "$work/lame_one.sh" "$dir" "$kind")
    k+=("$kw") l+=("$lw") x+=("$xw")
    printf '%-4d %14d %14d %14d\n' "$i" "$kw" "$lw" "$xw"
  done
  km=$(printf '%s\n' "${k[@]}" | median)
  lm=$(printf '%s\n' "${l[@]}" | median)
  xm=$(printf '%s\n' "${x[@]}" | median)
  echo "median: korven /j2 $km ms, loop $lm ms, xargs $xm ms;" \
    "loop/korven $(ratio "$lm" "$km") (target >= 1.7), korven/xargs $(ratio "$km" "$xm") (target <= 1.0)"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (wall times need an otherwise idle machine)"

for kind in wav flac; do
  one_kb=$(peak_kb "$korven" "$work/$kind/1.$kind")
  j2_kb=$(peak_kb "$korven" /j2 "$work/$kind/*.$kind")
  echo "korven peak RSS, $kind: one file $one_kb KB, 8 files with /j2 $j2_kb KB" \
    "(target <= 2 x $one_kb KB + a few MB)"
done
