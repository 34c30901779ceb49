#!/usr/bin/env bash
# package.sh: builds the optimised program without the tests (build/package) and makes its
# Debian package there with CPack; prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh package >&2
rm -f build/package/korven_*.deb
(cd build/package && cpack -G DEB >&2)
ls "$PWD"/build/package/korven_*.deb
