#!/usr/bin/env bash
# build.sh [KIND [TARGET...]]: configures one build under build/KIND and builds the given targets
# (all by default). Warnings are errors in every kind.
#   release  optimised (-O3), with the tests; what test.sh tests and run.sh runs
#   asan     debug, with AddressSanitizer and UndefinedBehaviorSanitizer, with the tests
#   tsan     optimised with debug information, with ThreadSanitizer, with the tests
#   package  optimised, without the tests (needs neither GoogleTest nor libmpg123)
#   plain    optimised with debug information, with the tests, for debugging
#   windows  optimised, for Windows (cross-compiled with MinGW-w64 against the libraries
#            scripts/windows-deps.sh builds), with the tests (run under Wine); at the lowest
#            priority
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
shift || true
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DKORVEN_SANITIZE=ON) ;;
  tsan) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEN_TSAN=ON) ;;
  package) flags=(-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF) ;;
  plain) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  windows)
    deps=$(scripts/windows-deps.sh)
    flags=(-DCMAKE_BUILD_TYPE=Release -DKORVEN_WINDOWS_DEPS="$deps"
           -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/windows-toolchain.cmake") ;;
  *) echo "usage: build.sh [release|asan|tsan|package|plain|windows] [TARGET...]" >&2; exit 2 ;;
esac
# The Windows build gives way to the others (test.sh may run it beside them).
priority=()
if [ "$kind" = windows ]; then priority=(nice -n 19); fi
# ccache keeps rebuilds cheap across build kinds and work trees of the same checkout.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake -S . -B "build/$kind" -G Ninja -DKORVEN_WERROR=ON "${flags[@]}" "${launcher[@]}" >/dev/null
"${priority[@]}" cmake --build "build/$kind" -j "$(nproc)" "${targets[@]}"
