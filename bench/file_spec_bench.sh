#!/usr/bin/env bash
# file_spec_bench.sh: CPU time of expanding "<tree>/*.wav /s" over generated trees of 25,000,
# 50,000 and 100,000 files (a hundred folders two levels deep).
# Target: linear in the number of files, well under a second of CPU for 100,000.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" release file_spec_bench >/dev/null
bench="$root/build/release/bin/file_spec_bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for files in 25000 50000 100000; do
  tree="$work/tree$files"
  "$bench" make "$tree" "$files"
  "$bench" expand "$tree/*.wav /s" >/dev/null  # once to warm the directory cache
  printf '%7d files in the tree: ' "$files"
  "$bench" expand "$tree/*.wav /s"
done
