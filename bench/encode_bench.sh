#!/usr/bin/env bash
# [KORVEN=path] encode_bench.sh [REPETITIONS]: wall time of korven with default switches
# against `lame -q 0 -b 320` and against `ffmpeg -c:a libmp3lame -b:a 320k -compression_level 0`
# (both on Debian's libmp3lame) on the same generated 16-bit stereo 44.1 kHz sources, a
# 60-second and a 600-second one, each as WAV and as FLAC, in alternating runs (the 600-second
# ones REPETITIONS/3 times, at least once); whether korven's MP3 is byte for byte the one its
# engine writes on Debian's libmp3lame (the release build's lame_enc_debian, when built), and
# the time of each of its two engines against that one; the
# Windows build under Wine against the Linux build on the 60-second WAV, when it is built; and
# korven's peak memory for the 60-second and the 600-second source.
# Targets: korven takes at most 0.72 times lame's time, with the same MP3 as on Debian's
# libmp3lame; korven.exe under Wine at most 1.15 times korven's; peak memory does not grow with
# the source's length.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/bench_lib.sh"
reps=${1:-5}
# KORVEN names another korven executable to measure; by default the release build's is built
# and used.
korven=$(korven_under_test)
"$root/scripts/install-deps.sh" bench >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export korven work
for seconds in 60 600; do
  "$root/samples/make_wav.py" "$work/${seconds}s.wav" "$seconds"
  flac -s -f -o "$work/${seconds}s.flac" "$work/${seconds}s.wav"
done
grep -o -w 'avx2\|fma\|bmi2' /proc/cpuinfo | sort -u | tr '\n' ' ' |
  sed 's/^/processor features (of avx2, fma, bmi2): /; s/$/\n/'
echo "korven: $("$korven" --version)"

for source in 60s.wav 60s.flac 600s.wav 600s.flac; do
  export source
  runs=$reps
  case "$source" in 600s.*) runs=$(((reps + 2) / 3)) ;; esac
  echo "== $source"
  run_a() { "$korven" /nologo "$work/$source" "$work/k.mp3"; }
  run_b() { lame --quiet -q 0 -b 320 "$work/$source" "$work/l.mp3"; }
  compare "$runs" 0.72 korven lame
  run_b() { ffmpeg -v error -y -i "$work/$source" -c:a libmp3lame -b:a 320k -compression_level 0 "$work/f.mp3"; }
  compare "$runs" 1.0 korven ffmpeg
done

# The same program on Debian's libmp3lame (the engine the tests build on it).
debian_engine="$(dirname "$korven")/lame_enc_debian.so"
if [ -e "$debian_engine" ]; then
  mkdir "$work/debian"
  cp "$korven" "$work/debian/korven"
  cp "$debian_engine" "$work/debian/lame_enc.so"
  for switches in "" "/vbr"; do
    # shellcheck disable=SC2086 # the switches are words
    "$korven" /nologo $switches "$work/60s.wav" "$work/k.mp3" >/dev/null
    # shellcheck disable=SC2086
    "$work/debian/korven" /nologo $switches "$work/60s.wav" "$work/d.mp3" >/dev/null
    if cmp -s "$work/k.mp3" "$work/d.mp3"; then same=yes; else same=NO; fi
    echo "MP3 byte for byte as on Debian's libmp3lame (60 s WAV${switches:+, $switches}): $same"
  done
  export debian=$work/debian/korven
  echo "== 60s.wav, korven on its engine against korven on Debian's libmp3lame"
  run_a() { "$korven" /nologo "$work/60s.wav" "$work/k.mp3"; }
  run_b() { "$debian" /nologo "$work/60s.wav" "$work/d.mp3"; }
  compare "$reps" 0.72 engine debian
  # The baseline engine alone, which processors without AVX2, FMA and BMI2 load.
  mkdir "$work/baseline"
  cp "$korven" "$work/baseline/korven"
  cp "$(dirname "$korven")/lame_enc.so" "$work/baseline/lame_enc.so"
  export baseline=$work/baseline/korven
  echo "== 60s.wav, korven on its baseline engine against korven on Debian's libmp3lame"
  run_a() { "$baseline" /nologo "$work/60s.wav" "$work/b.mp3"; }
  compare "$reps" 0.9 baseline debian
fi

windows="$root/build/windows/bin/korven.exe"
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
if [ -e "$windows" ] && [ -x "$wine" ]; then
  export windows wine WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$root/build/wine}
  # One Wine server for all the runs, as Windows itself is always there: the times are then
  # the program's own, without Wine starting up its server each time.
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  "$wineserver" -p
  echo "== 60s.wav, korven.exe under Wine against korven"
  # Relative names: a Linux path would be a switch there.
  run_a() { cd "$work" && "$wine" "$windows" /nologo 60s.wav w.mp3; }
  run_b() { "$korven" /nologo "$work/60s.wav" "$work/k.mp3"; }
  compare "$reps" 1.15 korven.exe korven
  if cmp -s "$work/w.mp3" "$work/k.mp3"; then same=yes; else same=NO; fi
  echo "korven.exe's MP3 byte for byte korven's: $same"
  "$wineserver" -k
fi

short_kb=$(peak_kb "$korven" "$work/60s.wav" "$work/m.mp3")
long_kb=$(peak_kb "$korven" "$work/600s.wav" "$work/m.mp3")
echo "korven peak RSS: 60 s source $short_kb KB, 600 s source $long_kb KB," \
  "growth $((long_kb - short_kb)) KB (target: none with length)"
