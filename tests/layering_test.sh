#!/usr/bin/env bash
# layering_test.sh: the layering check (cmake/check_layers.cmake) on a small tree: it accepts
# includes downwards, the one shared engine header and test support in tests, and names every
# wrong-way include.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{core,files,encoder,app,engine}
include() { printf '#include "%s"\n' "${@:2}" >"$work/$1"; }
include core/text.h core/other.h tests/x.h           # wrong: product code using test support
include core/text_test.cpp tests/temp_dir.h core/text.h
include files/path.cpp core/text.h files/path.h platform/file.h
include files/path.h app/console.h                   # wrong: upwards
include encoder/engine.h engine/blade_enc.h files/path.h
include encoder/engine.cpp engine/engine_stream.h    # wrong: engine internals
include app/main.cpp encoder/engine.h core/text.h
include app/run.cpp engine/blade_enc.h               # wrong: the interface is the encoder's
include engine/entry.cpp engine/blade_enc.h
printf '%s\n' platform= core=platform files=core encoder=files encoder=engine/blade_enc.h \
  app=encoder engine= >"$work/rules"

if cmake -DROOT="$work" -DRULES="$work/rules" -P "$root/cmake/check_layers.cmake" \
  >"$work/out" 2>&1; then
  echo "FAILED: the check passed a tree with wrong-way includes" >&2
  exit 1
fi
found=$(tr -s ' \n' ' ' <"$work/out" | grep -oE '[a-z]+/[a-z_]+\.(h|cpp) includes [a-z_/]+\.h' | sort)
expected="app/run.cpp includes engine/blade_enc.h
core/text.h includes tests/x.h
encoder/engine.cpp includes engine/engine_stream.h
files/path.h includes app/console.h"
if [ "$found" != "$expected" ]; then
  echo "FAILED: the check reported" >&2
  cat "$work/out" >&2
  exit 1
fi
echo "layering check test passed"
