#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in the optimised release build and
# in a build with AddressSanitizer and UndefinedBehaviorSanitizer, and the tests of the work done on
# several threads (the parallel batch and the engine under it) under ThreadSanitizer, where the
# korven they run reports a race by its exit code; then tests the layering check,
# and last builds the Debian package without the tests and checks it, its staged install and the
# manual page.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
status=0
for kind in release asan; do
  echo "== $kind build"
  scripts/build.sh "$kind"
  echo "== $kind tests"
  # The test binary runs every test in one process; failures are listed at its end.
  UBSAN_OPTIONS=print_stacktrace=1 "build/$kind/bin/korven_tests" --gtest_brief=1 || status=1
done
echo "== tsan build"
scripts/build.sh tsan korven_tests
echo "== tsan tests"
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" \
  build/tsan/bin/korven_tests --gtest_brief=1 \
  --gtest_filter='ParallelBatch.*:EncoderLibrary.SideBySide*:EngineEntryPoints.*:KorvenAnalyze.*' || status=1
echo "== layering check"
tests/layering_test.sh || status=1
echo "== package"
deb=$(scripts/package.sh)
tests/package_test.sh "$deb" || status=1
exit $status
