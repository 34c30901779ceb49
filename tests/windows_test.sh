#!/usr/bin/env bash
# windows_test.sh [LINUX_BIN [WINDOWS_BIN [ZIP]]]: checks the Windows build against the Linux
# build. korven.exe converts the sample WAV and FLAC files under Wine, and korven converts them
# on Linux; the MP3s must decode to the same audio and carry the same tags and headers (the
# Linux korven-analyze's reports on both are the same apart from the path), and
# korven-analyze.exe must print the same report as korven-analyze apart from the path; Ctrl+C in
# a terminal must stop a conversion cleanly; a target with "/" and "y" from a pipe work; the
# switch sets of tests/engine_identity_cases.txt give the Linux build's MP3s. With ZIP, the
# package must hold the programs, the engine's two builds, the README and the licence texts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux=$(cd "${1:-$root/build/release/bin}" && pwd)
windows=$(cd "${2:-$root/build/windows/bin}" && pwd)
zip=${3:-}
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$root/build/wine}
. "$root/tests/checks.sh"

# Converts both samples in $work/$1 with the command that follows; the output goes to $1.log.
convert() {
  local side=$1
  shift
  mkdir "$work/$side"
  cp "$root/samples/sample.wav" "$root/samples/song.flac" "$work/$side"
  if ! (cd "$work/$side" && "$@" /nologo sample.wav && "$@" /nologo song.flac) \
    >"$work/$side.log" 2>&1 </dev/null; then
    fail "$side: korven did not convert the samples"
    cat "$work/$side.log" >&2
  fi
}

# report FILE CODESET COMMAND...: the report of the command on FILE as UTF-8 (redirected, the
# Windows build writes the ANSI code page, Windows-1252 under Wine's English locale), without
# the lines that name the file.
report() {
  local file=$1 codeset=$2
  shift 2
  (cd "$(dirname "$file")" && "$@" "$(basename "$file")") 2>&1 | tr -d '\r' |
    iconv -f "$codeset" -t UTF-8 | grep -av "$(basename "$file")"
}

convert linux "$linux/korven"
convert windows "$wine" "$windows/korven.exe"
for mp3 in sample.mp3 song.mp3; do
  a=$work/linux/$mp3 b=$work/windows/$mp3
  if [ ! -s "$a" ] || [ ! -s "$b" ]; then
    fail "$mp3 is missing"
    continue
  fi
  mpg123 -q -s "$a" >"$work/linux.pcm" 2>/dev/null
  mpg123 -q -s "$b" >"$work/windows.pcm" 2>/dev/null
  cmp -s "$work/linux.pcm" "$work/windows.pcm" || fail "$mp3 decodes to other audio under Windows"
  if ! diff <(report "$a" UTF-8 "$linux/korven-analyze") \
    <(report "$b" UTF-8 "$linux/korven-analyze") >"$work/diff"; then
    fail "$mp3: the Windows build's file has other tags or headers"
    cat "$work/diff" >&2
  fi
  if ! diff <(report "$b" UTF-8 "$linux/korven-analyze") \
    <(report "$b" CP1252 "$wine" "$windows/korven-analyze.exe") >"$work/diff"; then
    fail "$mp3: korven-analyze.exe reports otherwise than korven-analyze"
    cat "$work/diff" >&2
  fi
done

# The switch sets of tests/engine_identity_cases.txt: korven.exe writes the Linux build's MP3s
# byte for byte.
mkdir "$work/identity"
declare -A shapes=([stereo]="44100 2 16" [mono]="44100 1 16" [stereo48k]="48000 2 16"
                   [stereo8bit]="44100 2 8")
while read -r source switches; do
  case "$source" in '' | '#'*) continue ;; esac
  wav="$work/identity/$source.wav"
  [ -e "$wav" ] || python3 "$root/samples/make_wav.py" "$wav" 3 ${shapes[$source]}
  # shellcheck disable=SC2086 # the switches are words
  if ! (cd "$work/identity" && "$linux/korven" /nologo $switches "$source.wav" linux.mp3 &&
    "$wine" "$windows/korven.exe" /nologo $switches "$source.wav" windows.mp3) \
    >"$work/identity.log" 2>&1 </dev/null; then
    fail "$source $switches: korven did not convert"
    cat "$work/identity.log" >&2
  else
    cmp -s "$work/identity/linux.mp3" "$work/identity/windows.mp3" ||
      fail "$source $switches: the Windows build's MP3 differs from the Linux build's"
  fi
  rm -f "$work/identity/linux.mp3" "$work/identity/windows.mp3"
done <"$root/tests/engine_identity_cases.txt"

# Windows paths as users write them: a target with "/" between its names, a folder target
# ending with "/", and the answer to the question from a Unix pipe (which Wine cannot peek
# into) read as it comes.
mkdir -p "$work/paths/sub"
cp "$root/samples/sample.wav" "$work/paths"
(cd "$work/paths" && "$wine" "$windows/korven.exe" /nologo sample.wav sub/o.mp3 &&
  "$wine" "$windows/korven.exe" /nologo sample.wav new/ &&
  echo y | "$wine" "$windows/korven.exe" /nologo "sample.wav;missing.wav") \
  >"$work/paths.log" 2>&1 || true
[ "$(ls -A "$work/paths/sub")" = o.mp3 ] || fail "the target sub/o.mp3 was not written alone"
[ -s "$work/paths/new/sample.mp3" ] || fail "the folder target new/ did not receive sample.mp3"
[ -s "$work/paths/sample.mp3" ] || fail "y from a pipe did not answer the question with yes"

# Ctrl+C in a terminal reaches the console's control handler: the conversion stops cleanly
# with the stop's exit code (-2) and leaves no MP3 and no temporary file beside its source.
mkdir "$work/stop"
python3 "$root/samples/make_wav.py" "$work/stop/long.wav" 300 >/dev/null
stopped=$(cd "$work/stop" && python3 - "$wine" "$windows/korven.exe" /nologo long.wav <<'PYTHON'
import os, pty, select, sys, time
pid, terminal = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], sys.argv[1:])
output, sent, start = b"", False, time.time()
while time.time() - start < 60:
    if select.select([terminal], [], [], 0.2)[0]:
        try:
            data = os.read(terminal, 4096)
        except OSError:
            break
        if not data:
            break
        output += data
    if not sent and b"%" in output:
        os.write(terminal, b"\x03")
        sent = True
else:
    os.kill(pid, 9)
status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
print(status, b"Aborted by the user" in output)
PYTHON
)
[ "$stopped" = "254 True" ] || fail "Ctrl+C did not stop korven.exe cleanly (exit and message: $stopped)"
[ "$(ls -A "$work/stop")" = long.wav ] || fail "Ctrl+C left files beside the source: $(ls -A "$work/stop")"

if [ -n "$zip" ]; then
  listing=$(python3 -m zipfile -l "$zip")
  for file in korven.exe korven-analyze.exe lame_enc.dll lame_enc_v3.dll README.md \
    LAME-COPYING.txt libFLAC-COPYING.txt TagLib-COPYING.MPL.txt; do
    grep -q "/$file " <<<"$listing" || fail "$zip lacks $file"
  done
fi

checks_end windows_test.sh \
  "windows_test.sh: the Windows build converts and reports as the Linux build does"
