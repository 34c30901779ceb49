#!/usr/bin/env bash
# fuzz/run.sh [-r RUNS] SECONDS [NAME...]: builds every fuzz target (clang, libFuzzer, ASan,
# UBSan) in build/fuzz and runs each named target (all of them when none is named) on one
# worker for SECONDS seconds, or until it has made RUNS executions when -r is given. Each target
# NAME_fuzzer keeps its corpus in build/fuzz/corpus/NAME and starts from the seed files the unit
# tests write (build/fuzz/seeds/NAME) and the regression files kept under
# tests/fuzz_regressions/NAME; fuzz/NAME_fuzzer.options, when present, holds extra libFuzzer
# flags for it (such as a smaller -max_len).
# A finding is written to build/fuzz/findings/NAME/ and makes the script fail: keep it, under a
# name that says what it does, in tests/fuzz_regressions/NAME/, where the unit tests run it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: fuzz/run.sh [-r RUNS] SECONDS [NAME...]" >&2; exit 2; }
runs=()
if [ "${1:-}" = -r ]; then
  [[ "${2:-}" =~ ^[0-9]+$ ]] || usage
  runs=(-runs="$2")
  shift 2
fi
seconds=${1:-}
[[ "$seconds" =~ ^[0-9]+$ ]] || usage
shift
cd "$root"
scripts/install-deps.sh >&2

# The seed corpora come from the unit tests' file builders (release build).
scripts/build.sh release korven_tests >/dev/null
KORVEN_FUZZ_SEEDS="$root/build/fuzz/seeds" build/release/bin/korven_tests \
  --gtest_filter='FuzzSeeds.*' >/dev/null

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEN_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build build/fuzz --target fuzzers

status=0
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for fuzzer in build/fuzz/bin/*_fuzzer; do names+=("$(basename "$fuzzer" _fuzzer)"); done
fi
for name in "${names[@]}"; do
  fuzzer=build/fuzz/bin/${name}_fuzzer
  [ -x "$fuzzer" ] || { echo "no fuzz target $name" >&2; exit 2; }
  options=()
  [ -f "fuzz/${name}_fuzzer.options" ] && read -r -a options <"fuzz/${name}_fuzzer.options"
  # Absolute paths: a target may change its current folder.
  corpus=$root/build/fuzz/corpus/$name findings=$root/build/fuzz/findings/$name
  log=$root/build/fuzz/$name.log
  mkdir -p "$corpus" "$findings"
  inputs=("$corpus")
  for extra in "$root/build/fuzz/seeds/$name" "$root/tests/fuzz_regressions/$name"; do
    [ -d "$extra" ] && inputs+=("$extra")
  done
  echo "== $name: $seconds seconds ${runs[*]} ${options[*]}"
  if ! "$fuzzer" -max_total_time="$seconds" "${runs[@]}" "${options[@]}" -print_final_stats=1 \
      -artifact_prefix="$findings/" "${inputs[@]}" >"$log" 2>&1; then
    status=1
    echo "finding: see $log and $findings/" >&2
  fi
  # The last status line (executions, coverage) and the run count.
  grep -E '^#[0-9]+' "$log" | tail -n 1 || true
  grep -E 'stat::number_of_executed_units' "$log" || true
done
exit $status
