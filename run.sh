#!/usr/bin/env bash
# run.sh ARGS...: installs what building and running the programs needs when it is missing
# (Debian packages; not what the tests need), builds the programs and the engine library
# without the tests (the optimised build/package), and runs korven with ARGS. Build output is
# shown only when the build fails.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh" run >&2
log="$root/build/run-build.log"
mkdir -p "$root/build"
if ! "$root/scripts/build.sh" package programs >"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed" >&2
  exit 1
fi
exec "$root/build/package/bin/korven" "$@"
