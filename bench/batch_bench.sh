#!/usr/bin/env bash
# [KORVEN=path] batch_bench.sh [REPETITIONS] [SHORT_FILES]: wall time of a batch of generated
# 60-second 16-bit stereo 44.1 kHz sources with default switches, two per CPU: `korven /j`
# (one file per CPU at once) against `xargs -0 -P CPUS -n1 lame -q 0 -b 320`, alternated, for
# WAV sources and for the same audio as FLAC sources (lame then decodes with `flac -d` first,
# as korven does); korven's peak memory with /j against one file at a time, for both kinds; and
# korven's peak memory for SHORT_FILES (default 1,000) half-second WAV sources, one at a time
# and with /j, against one such file.
# Targets: korven /j no slower than xargs; peak memory of /j at most CPUS times the single-file
# figure plus a few MB; the short files' batch as much as one file, plus a few MB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
reps=${1:-3}
short_files=${2:-1000}
source "$root/bench/bench_lib.sh"
korven=$(korven_under_test)
for tool in lame flac; do
  command -v $tool >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
cpus=$(nproc)
files=$((2 * cpus))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/wav" "$work/flac" "$work/short"
"$root/samples/make_wav.py" "$work/one.wav" 60
flac -s -f -o "$work/one.flac" "$work/one.wav"
for ((i = 1; i <= files; i++)); do
  cp "$work/one.wav" "$work/wav/$i.wav"
  cp "$work/one.flac" "$work/flac/$i.flac"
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
cat >"$work/xargs.sh" <<'SH'
#!/usr/bin/env bash
printf '%s\0' "$2"/*."$3" | xargs -0 -P"$4" -n1 "$1"
SH
chmod +x "$work/lame_one.sh" "$work/xargs.sh"

echo "CPUs: $cpus; $files sources of 60 s per batch"
for kind in wav flac; do
  dir="$work/$kind"
  k=() x=()
  echo "== $files x 60 s $kind sources"
  printf '%-4s %14s %16s\n' run "korven /j ms" "xargs -P$cpus ms"
  for ((i = 1; i <= reps; i++)); do
    if ((i % 2)); then
      kw=$(wall_ms "$korven" /j "$dir/*.$kind")
      xw=$(wall_ms "$work/xargs.sh" "$work/lame_one.sh" "$dir" "$kind" "$cpus")
    else
      xw=$(wall_ms "$work/xargs.sh" "$work/lame_one.sh" "$dir" "$kind" "$cpus")
      kw=$(wall_ms "$korven" /j "$dir/*.$kind")
    fi
    k+=("$kw") x+=("$xw")
    printf '%-4d %14d %16d\n' "$i" "$kw" "$xw"
  done
  km=$(printf '%s\n' "${k[@]}" | median)
  xm=$(printf '%s\n' "${x[@]}" | median)
  echo "median: korven /j $km ms, xargs -P$cpus $xm ms; korven/xargs $(ratio "$km" "$xm") (target <= 1.0)"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (wall times need an otherwise idle machine)"

for kind in wav flac; do
  one_kb=$(peak_kb "$korven" "$work/$kind/1.$kind")
  j_kb=$(peak_kb "$korven" /j "$work/$kind/*.$kind")
  echo "korven peak RSS, $kind: one file $one_kb KB, $files files with /j $j_kb KB" \
    "(target <= $cpus x $one_kb KB + a few MB)"
done

"$root/samples/make_wav.py" "$work/short.wav" 0.5
for ((i = 1; i <= short_files; i++)); do cp "$work/short.wav" "$work/short/$i.wav"; done
one_kb=$(peak_kb "$korven" "$work/short/1.wav")
all_kb=$(peak_kb "$korven" "$work/short/*.wav")
j_kb=$(peak_kb "$korven" /j "$work/short/*.wav")
echo "korven peak RSS, half-second WAV sources: one $one_kb KB, $short_files one at a time" \
  "$all_kb KB, $short_files with /j $j_kb KB (target: the batch one file's, plus a few MB)"
