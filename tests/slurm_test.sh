#!/usr/bin/env bash
# slurm_test.sh KORVEN: runs contrib/slurm/korven-array.sh on a one-node Slurm cluster started on
# this machine, over a generated tree of short WAV and FLAC sources, and checks that
# - four array tasks convert every source exactly once, into the mirrored tree, byte for byte
#   what one `korven /j2` run writes;
# - a second submission converts nothing;
# - a task cancelled while it encodes, then submitted again alone, completes the tree with
#   nothing partial left.
# The cluster, and every process the test started, ends with the test, also when it fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
korven=$(realpath "${1:?usage: slurm_test.sh KORVEN}")
. "$here/slurm_cluster.sh"

work=$(mktemp -d /tmp/korven-slurm.XXXXXX)
chmod 0755 "$work"
cleanup() {
  slurm_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
start=$(date +%s%N)
fail() {
  echo "slurm test: $*" >&2
  for f in "$work"/out/*.out; do
    [ -f "$f" ] || continue
    echo "== $f" >&2
    tr '\r' '\n' <"$f" | tail -n 15 >&2
  done
  exit 1
}

# The library: 24 sources of 3 seconds in nested folders, WAV and FLAC, some names with
# spaces and apostrophes.
lib=$work/library
mkdir -p "$lib"
for i in $(seq 1 24); do
  dir="$lib/Artist $((i % 3))/Album $((i % 4))"
  mkdir -p "$dir"
  name=$(printf "%02d Track's %d" "$i" "$i")
  "$root/samples/make_wav.py" "$dir/$name.wav" 3 >/dev/null
  if ((i % 2 == 0)); then
    flac --silent --force -T "TITLE=Track $i" -T "ARTIST=Artist $((i % 3))" \
      -o "$dir/$name.flac" "$dir/$name.wav"
    rm "$dir/$name.wav"
  fi
done
( cd "$lib" && find . -type f | sort ) >"$work/sources"
[ "$(wc -l <"$work/sources")" -eq 24 ] || fail "the library was not made"

# The reference: one machine, two at once.
"$korven" /nologo /j2 "$lib/*.wav;*.flac /s" "$work/reference/" >"$work/reference.log" 2>&1 ||
  fail "the reference run failed: $(tail -n 5 "$work/reference.log")"

mp3s() { ( cd "$1" && find . -type f | sort ); }
expected_mp3s() { sed -e 's/\.\(wav\|flac\)$/.mp3/' "$work/sources"; }
same_tree() {
  [ "$(mp3s "$work/reference")" = "$(expected_mp3s)" ] ||
    fail "the reference tree is not the mirrored tree"
  [ "$(mp3s "$1")" = "$(expected_mp3s)" ] ||
    fail "$2: the tree differs: $(diff <(mp3s "$1") <(expected_mp3s) | head -n 5)"
  while read -r f; do
    cmp -s "$work/reference/$f" "$1/$f" || fail "$2: $f differs from the one-machine run"
  done < <(expected_mp3s)
}

slurm_start "$work/cluster" || fail "the cluster did not start"
mkdir -p "$work/out"
submit() {  # submit NAME [SBATCH OPTION...]: the array script, 4 shards, prints the job id
  local name=$1
  shift
  sbatch --parsable --export=ALL,KORVEN="$korven",KORVEN_SHARDS=4 --cpus-per-task=1 \
    --chdir="$work" --output="$work/out/$name-%a.out" "$@" \
    "$root/contrib/slurm/korven-array.sh" "$lib" "$work/mp3"
}
# The number of files a task converted, from its summary line.
converted_by() {
  tr '\r' '\n' <"$1" | sed -n 's/^Summary: \([0-9]*\) converted.*/\1/p' | tail -n 1
}

# First submission: every source once.
submit first --array=0-3 >/dev/null
slurm_wait_queue 120 || fail "the first submission did not finish"
same_tree "$work/mp3" "first submission"
converted=0
for f in "$work"/out/first-*.out; do
  n=$(converted_by "$f")
  [ -n "$n" ] || fail "no summary in $f"
  converted=$((converted + n))
done
[ "$converted" -eq 24 ] || fail "the four tasks converted $converted files, not 24"

# Second submission: nothing to do.
before=$(find "$work/mp3" -type f -printf '%p %T@\n' | sort)
submit second --array=0-3 >/dev/null
slurm_wait_queue 120 || fail "the second submission did not finish"
for f in "$work"/out/second-*.out; do
  [ "$(converted_by "$f")" = 0 ] || fail "a second task converted files: $f"
done
[ "$before" = "$(find "$work/mp3" -type f -printf '%p %T@\n' | sort)" ] ||
  fail "the second submission changed the tree"

# A task cancelled while it encodes, then that task alone again.
rm -rf "$work/mp3"
job=$(submit third --array=0-3)
task_out=$work/out/third-1.out
for ((i = 0; i < 400; i++)); do
  [ -f "$task_out" ] && grep -q '%' "$task_out" && break
  sleep 0.05
done
grep -q '%' "$task_out" || fail "task 1 never showed its progress"
scancel "${job}_1"
slurm_wait_queue 120 || fail "the cancelled submission did not finish"
partial=$(find "$work/mp3" -name '.*' -type f | head -n 3)
[ -z "$partial" ] || fail "the cancelled task left partial files: $partial"
[ "$(mp3s "$work/mp3")" != "$(expected_mp3s)" ] || fail "the cancel came too late to test anything"
submit again --array=1 >/dev/null
slurm_wait_queue 120 || fail "the resubmitted task did not finish"
same_tree "$work/mp3" "after the cancel and the resubmission"
[ -z "$(find "$work/mp3" -name '.*' -type f)" ] || fail "partial files were left"

ms=$((($(date +%s%N) - start) / 1000000))
printf 'slurm test: passed in %d.%01d s (24 sources, 4 tasks, 3 submissions and a cancel)\n' \
  $((ms / 1000)) $((ms % 1000 / 100))
