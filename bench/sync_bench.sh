#!/usr/bin/env bash
# [KORVEN=path] sync_bench.sh [REPETITIONS] [SOURCES...]: /sync re-runs of a library mirror
# with nothing to do. For each count of SOURCES (default 20,000 and 2,000) it generates a tree
# of small tagged FLAC files (100 ms, mono, 32 kHz, with a front cover beside each album's ten
# tracks), converts them once into a folder target with /sync, then times the same command
# again, when every MP3 records its source as it is, against `find SRC -newer FILE` over the
# same tree, alternated (target: at most 3 times find's wall time), and measures the re-run's
# peak memory (target: under 64 MB for 20,000 sources). Then the retag figure: a 60-second
# FLAC converted, its title changed with metaflac, and the /sync that rewrites only its tag
# timed against the file's own encode (target: at most 5%).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
reps=${1:-5}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(20000 2000)
source "$root/bench/bench_lib.sh"
korven=$(korven_under_test)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export korven

"$root/samples/make_wav.py" "$work/one.wav" 0.1 32000 1
flac --silent -o "$work/one.flac" "$work/one.wav"
metaflac --set-tag=ARTIST=Someone --set-tag=ALBUM=Something --set-tag=TITLE=Track \
  "$work/one.flac"
printf '\xff\xd8\xff\xe0 a small cover \xff\xd9' >"$work/cover.jpg"

for count in "${counts[@]}"; do
  export src="$work/src$count" dst="$work/dst$count" stamp="$work/stamp$count"
  python3 - "$work/one.flac" "$work/cover.jpg" "$src" "$count" <<'PY'
import os, sys
flac, cover = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
src, count = sys.argv[3], int(sys.argv[4])
for i in range(count):
    folder = f"{src}/artist {i // 100}/album {i // 10 % 10}"
    if i % 10 == 0:
        os.makedirs(folder, exist_ok=True)
        open(f"{folder}/cover.jpg", 'wb').write(cover)
    with open(f"{folder}/{i % 10} track's name.flac", 'wb') as out:
        out.write(flac)
PY
  touch "$stamp"
  echo "== $count FLAC sources of $(stat -c %s "$work/one.flac") bytes in $((count / 10)) folders"
  run_a() { "$korven" /nologo /j /sync "$src/*.flac /s" "$dst/"; }
  run_b() { find "$src" -newer "$stamp"; }
  first_run "$count"
  lines=$("$korven" /nologo /sync "$src/*.flac /s" "$dst/" | wc -l)
  echo "re-run prints $lines lines"
  echo "== /sync re-run against find -newer"
  compare "$reps" 3 "korven /sync" "find -newer"
  echo "re-run peak memory: $(peak_kb "$korven" /nologo /j /sync "$src/*.flac /s" "$dst/") KB"
  rm -rf "$src" "$dst"
done

echo "== retag of a 60-second FLAC after a tag edit, against its encode"
mkdir -p "$work/lib"
"$root/samples/make_wav.py" "$work/long.wav" 60 44100 2
flac --silent -o "$work/lib/long.flac" "$work/long.wav"
metaflac --set-tag=TITLE=First "$work/lib/long.flac"
read -r encode _ < <(timed "$korven" /nologo /sync "$work/lib/*.flac" "$work/mirror/")
retags=()
for ((i = 1; i <= reps; i++)); do
  metaflac --remove-tag=TITLE --set-tag="TITLE=Edit $i" "$work/lib/long.flac"
  read -r wall _ < <(timed "$korven" /nologo /sync "$work/lib/*.flac" "$work/mirror/")
  retags+=("$wall")
  # Each run above left the mirror as the library is: nothing is left to do.
  "$korven" /nologo /sync /dry "$work/lib/*.flac" "$work/mirror/" | grep -q '^Plan: 0 to convert, 0 to retag' ||
    { echo "the tag edit was not retagged" >&2; exit 1; }
done
retag=$(printf '%s\n' "${retags[@]}" | median)
echo "encode: $encode ms; retag: median $retag ms of ${retags[*]}; ratio $(ratio "$retag" "$encode") (target <= 0.05)"
