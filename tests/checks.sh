# Sourced by the check scripts: a work folder removed when the script ends, and failures that
# are counted rather than ending the script, so that every check runs; checks_end reports them.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# checks_end NAME MESSAGE: fails the script when a check failed, else prints MESSAGE.
checks_end() {
  if ((failures)); then
    echo "$1: $failures check(s) failed" >&2
    exit 1
  fi
  echo "$2"
}
