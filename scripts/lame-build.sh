#!/usr/bin/env bash
# lame-build.sh: builds LAME's library (libmp3lame) for the Linux engine from Debian's source
# package, once, and prints the folder that holds it: baseline/ for every x86-64 processor and
# x86-64-v3/ for those with AVX2, FMA and BMI2, each with include/ and lib/libmp3lame.a.
#
# The source package is the version of libmp3lame-dev installed here (the library the tests
# compare the engine with). It is compiled with -O3 and without contracting multiplies and adds
# into fused ones (-ffp-contract=off), so every MP3 is byte for byte the one Debian's own build
# writes, and position-independent, to be linked into the engine's shared library.
#
# The folder lies in a cache outside the work tree (KORVEN_LAME_CACHE, by default
# /var/cache/korven-lame, or ~/.cache/korven-lame for a user who cannot write there), named
# after the versions of the source package and the compiler and the recipe, so every later run
# on the machine finds it and returns at once.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-source.sh

cache=$(debian_source_cache korven-lame KORVEN_LAME_CACHE)
declare -A versions
versions[lame]=$(dpkg-query -W -f='${source:Version}' libmp3lame-dev 2>/dev/null) || {
  echo "lame-build.sh: libmp3lame-dev is not installed (run scripts/install-deps.sh)" >&2
  exit 1
}
compiler=$(dpkg-query -W -f='${Version}' gcc 2>/dev/null || gcc -dumpfullversion)
# Raise with every change to the way the library is built below.
recipe=1
flags="-O3 -ffp-contract=off -fPIC"
key=$(printf 'lame=%s gcc=%s recipe=%s' "${versions[lame]}" "$compiler" "$recipe" |
  sha256sum | cut -c1-16)
cache_begin "$cache/$key" "LAME"
export CC=gcc
debian_source_apt "$cache/apt"
fetch lame
lame_build "$prefix/baseline" "$flags"
lame_build "$prefix/x86-64-v3" "$flags -march=x86-64-v3"
echo "lame ${versions[lame]} gcc $compiler flags $flags" >"$prefix/versions.txt"
cache_end "LAME"
