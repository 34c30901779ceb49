#!/usr/bin/env bash
# [KORVEN=path] update_bench.sh [REPETITIONS] [SOURCES]: a re-run of a library conversion that
# has nothing to do. Generates a tree of SOURCES (default 10,000) small WAV files (100 ms, mono,
# 32 kHz) in folders of 10 (artist/album/track), converts them all once into a mirrored folder
# target (`korven /j /update "SRC/*.wav /s" DST/`, timed once), then times the same command
# again, when every MP3 is up to date, against `find SRC -name '*.wav'` listing the same tree,
# alternated. Target: the re-run takes at most twice find's wall time. Then the same re-run
# from a list (`find . -name '*.wav' -print0 | korven /list /update - DST/`, the cluster
# recipe's path) against the re-run by wildcard. Target: at most the wildcard's time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
reps=${1:-5}
count=${2:-10000}
source "$root/bench/bench_lib.sh"
korven=$(korven_under_test)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export src="$work/src" dst="$work/dst" korven

"$root/samples/make_wav.py" "$work/one.wav" 0.1 32000 1
# The copies in one process: a process per file would take longer than the runs measured.
python3 - "$work/one.wav" "$src" "$count" <<'PY'
import os, sys
wav, src, count = open(sys.argv[1], 'rb').read(), sys.argv[2], int(sys.argv[3])
for i in range(count):
    folder = f"{src}/artist {i // 100}/album {i // 10 % 10}"
    os.makedirs(folder, exist_ok=True)
    with open(f"{folder}/{i % 10} track's name.wav", 'wb') as out:
        out.write(wav)
PY
echo "== $count sources of $(stat -c %s "$work/one.wav") bytes in $((count / 10)) folders"

run_a() { "$korven" /nologo /j /update "$src/*.wav /s" "$dst/"; }
run_b() { find "$src" -name '*.wav'; }

first_run "$count"
passed=$("$korven" /nologo /update "$src/*.wav /s" "$dst/" | grep -c '^Passed over' || true)
echo "re-run passes over $passed of $count sources"

echo "== re-run with /update against find"
compare "$reps" 2 "korven /update" "find"

echo "== re-run from a /list against the same by wildcard"
run_a() { cd "$src" && find . -name '*.wav' -print0 | "$korven" /nologo /j /list /update - "$dst/"; }
run_b() { cd "$src" && "$korven" /nologo /j /update "*.wav /s" "$dst/"; }
compare "$reps" 1 "korven /list" "korven wildcard"
