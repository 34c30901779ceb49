#!/usr/bin/env bash
# package_test.sh DEB: checks the package build (build/package, made by scripts/package.sh) and
# its Debian package DEB without touching the machine: the build needed no test libraries, a
# staged install and the unpacked package each convert the WAV and the FLAC sample (and the
# installed korven-analyze reports on the result), the package holds both engines (LAME linked
# into them) and declares its runtime libraries (libFLAC, TagLib), and the manual pages render
# without warnings, korven's naming every switch.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=$1
build="$root/build/package"
. "$root/tests/checks.sh"

# Converts the WAV and the FLAC sample with the korven at $1 into the folder $work/$2; each MP3
# must exist and the output say so.
converts() {
  mkdir "$work/$2"
  cp "$root/samples/sample.wav" "$root/samples/song.flac" "$work/$2"
  if ! "$1" /nologo "$work/$2/*" >"$work/$2.log" </dev/null ||
    [ "$(grep -c "MP3 encode successful" "$work/$2.log")" != 2 ] ||
    [ ! -s "$work/$2/sample.mp3" ] || [ ! -s "$work/$2/song.mp3" ]; then
    fail "$2: korven did not convert the samples"
    cat "$work/$2.log" >&2
  fi
}

echo "-- the build without tests"
grep -q "^BUILD_TESTING:BOOL=OFF" "$build/CMakeCache.txt" || fail "build/package has the tests on"
if grep -qiE "^(GTest|MPG123)" "$build/CMakeCache.txt"; then
  fail "the build without tests looked for GoogleTest or libmpg123"
fi
[ ! -e "$build/bin/korven_tests" ] || fail "the build without tests built korven_tests"

echo "-- staged install"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . -type f | sort) >"$work/installed"
printf '%s\n' ./bin/korven ./bin/korven-analyze ./lib/korven/lame_enc.so ./lib/korven/lame_enc_v3.so \
  ./share/man/man1/korven-analyze.1.gz ./share/man/man1/korven.1.gz >"$work/expected"
diff -u "$work/expected" "$work/installed" || fail "the install puts other files than expected"
converts "$work/prefix/bin/korven" staged
if ! "$work/prefix/bin/korven-analyze" "$work/staged/sample.mp3" >"$work/report" ||
  ! grep -q "LAME TAG" "$work/report"; then
  fail "the installed korven-analyze does not report on the converted sample"
fi
# Through a link from elsewhere the engine is still found beside the real executable.
mkdir "$work/elsewhere"
ln -s "$work/prefix/bin/korven" "$work/elsewhere/korven"
"$work/elsewhere/korven" --version | grep -qE '^korven [0-9.]+ \(LAME [0-9]' ||
  fail "a linked korven does not find its engine"

echo "-- Debian package"
dpkg-deb -I "$deb" >"$work/info"
for library in libflac libtag; do
  grep -E "^ Depends:" "$work/info" | grep -q "$library" || fail "the package does not depend on $library"
done
grep -qE "^ Package: korven$" "$work/info" || fail "the package is not called korven"
dpkg-deb -x "$deb" "$work/deb"
for file in usr/bin/korven usr/bin/korven-analyze usr/lib/korven/lame_enc.so usr/lib/korven/lame_enc_v3.so \
  usr/share/man/man1/korven.1.gz usr/share/man/man1/korven-analyze.1.gz; do
  [ -f "$work/deb/$file" ] || fail "the package lacks /$file"
done
converts "$work/deb/usr/bin/korven" unpacked

echo "-- manual pages"
for name in korven korven-analyze; do
  warnings=$(groff -ww -man -z "$root/doc/$name.1" 2>&1)
  [ -z "$warnings" ] || fail "groff warns about $name.1: $warnings"
done
page="$root/doc/korven.1"
# Every switch of the usage text has its own entry.
"$work/prefix/bin/korven" --help | tr -d '\r' | sed -n 's|^/\([a-z0-9?]*\) .*|\1|p' >"$work/switches"
[ -s "$work/switches" ] || fail "no switches in the usage text"
while read -r name; do
  grep -qE "^\.B[IR]? /$(printf '%s' "$name" | sed 's/?/\\?/')" "$page" ||
    fail "korven.1 has no entry for /$name"
done <"$work/switches"

checks_end package_test.sh "package checks passed"
