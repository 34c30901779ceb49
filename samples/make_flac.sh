#!/usr/bin/env bash
# make_flac.sh OUTPUT [SECONDS]: a 16-bit stereo 44.1 kHz FLAC file of the audio make_wav.py
# generates (default 3 seconds), with all seven basic tag fields filled, some in non-Latin text.
# Needs the `flac` tool (scripts/install-deps.sh brings it).
set -euo pipefail
[ $# -ge 1 ] || { sed -n '2,4p' "$0" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
out=$1
seconds=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/make_wav.py" "$work/source.wav" "$seconds"
flac --silent --force --best \
  -T "TITLE=Chords in the Café" -T "ARTIST=KORVEN Ensemble" -T "ALBUM=Пробы (Samples)" \
  -T "GENRE=Ambient" -T "TRACKNUMBER=1" -T "DATE=2026" -T "COMMENT=生成された音声" \
  -o "$out" "$work/source.wav"
