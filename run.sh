#!/usr/bin/env bash
# run.sh ARGS...: installs what is missing (Debian packages), builds the programs and the engine
# library (not the tests) in the release build, and runs korven with ARGS. Build output is shown
# only when the build fails.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh" >&2
log="$root/build/run-build.log"
mkdir -p "$root/build"
if ! "$root/scripts/build.sh" release programs >"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed" >&2
  exit 1
fi
exec "$root/build/release/bin/korven" "$@"
