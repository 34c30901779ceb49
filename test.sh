#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in the optimised release build and
# in a build with AddressSanitizer and UndefinedBehaviorSanitizer, and again under
# ThreadSanitizer, where the korven they run reports a race by its exit code; then tests the
# layering check, runs the Slurm array script on a one-node cluster and checks the Kubernetes
# manifest, and last builds the Debian package without the tests and checks it, its staged
# install and the manual page. Each test binary runs as two shards side by side, one per core.
# Beside all that, at the lowest priority, it cross-builds the Windows programs, their tests
# and their zip, and at the end checks them under Wine against the Linux build and runs the
# Windows unit tests there.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh windows
status=0
# The Windows build (its libraries built once per machine) runs beside the Linux stages; its
# output is shown when it fails.
windows_log=$(mktemp)
trap 'rm -f "$windows_log"' EXIT
(scripts/build.sh windows && cd build/windows && rm -f korven-*.zip && cpack -G ZIP) \
  >"$windows_log" 2>&1 &
windows_job=$!

# The test that alone takes about a fifth of the suite's time: it runs in a process of its own
# beside the two shards, so that it does not hold up the shard it would fall into.
slow_tests='AnalysisMends.FilesPast2GiBAreAnalysed'

# Runs a test binary as two shards side by side, one per core, each in its own process, and
# the slow tests in a third (unless the command names its own --gtest_filter); prints the
# outputs once all have ended and fails when any fails. A command started with & in a script
# has SIGINT and SIGQUIT ignored (and a run under nohup SIGHUP), which the korven processes of
# the stop tests would keep; env gives every signal back its default action.
run_shards() {
  local logs pids=() result=0 rest=() arg
  rest=(--gtest_filter="-$slow_tests")
  for arg in "$@"; do [[ "$arg" != --gtest_filter=* ]] || rest=(); done
  logs=$(mktemp -d)
  for shard in 0 1; do
    GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=$shard env --default-signal "$@" \
      "${rest[@]}" >"$logs/$shard" 2>&1 &
    pids+=($!)
  done
  if [ ${#rest[@]} -gt 0 ]; then
    env --default-signal "$@" --gtest_filter="$slow_tests" >"$logs/slow" 2>&1 &
    pids+=($!)
  fi
  for pid in "${pids[@]}"; do wait "$pid" || result=1; done
  cat "$logs"/*
  rm -rf "$logs"
  return $result
}

for kind in release asan; do
  echo "== $kind build"
  scripts/build.sh "$kind"
  echo "== $kind tests"
  # Each shard lists its failures at its end.
  UBSAN_OPTIONS=print_stacktrace=1 run_shards "build/$kind/bin/korven_tests" --gtest_brief=1 ||
    status=1
done
echo "== tsan build"
scripts/build.sh tsan korven_tests
echo "== tsan tests"
# Every test, so that none that starts worker threads (in the test or in the korven it runs)
# is left out.
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" \
  run_shards build/tsan/bin/korven_tests --gtest_brief=1 || status=1
echo "== cluster"
# A one-node Slurm cluster runs the array script over a small library; the Indexed Job
# manifest is checked by parsing it.
tests/slurm_test.sh build/release/bin/korven || status=1
tests/kubernetes_test.sh || status=1
echo "== layering check"
tests/layering_test.sh || status=1
echo "== package"
deb=$(scripts/package.sh)
tests/package_test.sh "$deb" || status=1
echo "== windows build"
if wait "$windows_job"; then
  echo "== windows tests"
  tests/windows_test.sh build/release/bin build/windows/bin build/windows/korven-*.zip || status=1
  # The unit tests under Wine, in the prefix windows_test.sh made; the tests that cannot hold
  # there skip themselves and say why.
  wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
  WINEDEBUG=-all WINEPREFIX="$PWD/build/wine" \
    run_shards "$wine" build/windows/bin/korven_tests.exe --gtest_brief=1 || status=1
else
  cat "$windows_log" >&2
  status=1
fi
exit $status
