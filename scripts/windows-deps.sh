#!/usr/bin/env bash
# windows-deps.sh: builds the libraries of the Windows build (LAME, libFLAC, TagLib, GoogleTest,
# libmpg123) as static libraries for x86_64-w64-mingw32 from Debian's source packages, once, and
# prints the folder that holds them (include/, lib/, lib/pkgconfig/; LAME in lame/baseline/ and
# lame/x86-64-v3/, built as scripts/lame-build.sh builds it for Linux).
#
# The folder lies in a cache outside the work tree (KORVEN_WINDOWS_DEPS_CACHE, by default
# /var/cache/korven-windows-deps, or ~/.cache/korven-windows-deps for a user who cannot write
# there), named after the versions of the source packages, the cross compiler and the recipe, so
# every later run on the machine finds it and returns at once. The source packages are the
# versions of the Linux development packages installed here, fetched with apt-get source from the
# archives the machine's apt sources name (their deb-src twins, kept in a private apt state in the
# cache, so the system's apt configuration stays as it is).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-source.sh
toolchain="$PWD/cmake/windows-toolchain.cmake"
triple=x86_64-w64-mingw32

# Source package of each library, through the Linux development package built from it.
declare -A binaries=([lame]=libmp3lame-dev [flac]=libflac-dev [taglib]=libtag1-dev
                     [googletest]=googletest [mpg123]=libmpg123-dev)
order=(lame flac taglib googletest mpg123)

cache=$(debian_source_cache korven-windows-deps KORVEN_WINDOWS_DEPS_CACHE)

declare -A versions
key_text=""
for source in "${order[@]}"; do
  version=$(dpkg-query -W -f='${source:Version}' "${binaries[$source]}" 2>/dev/null) || {
    echo "windows-deps.sh: ${binaries[$source]} is not installed (run scripts/install-deps.sh)" >&2
    exit 1
  }
  versions[$source]=$version
  key_text+="$source=$version "
done
compiler=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
# Raise with every change to the way the libraries are built below.
recipe=2
key_text+="g++-mingw-w64-x86-64-posix=$compiler recipe=$recipe"
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
cache_begin "$cache/$key" "the Windows libraries"
export CC=$triple-gcc-posix CXX=$triple-g++-posix
jobs=$(nproc)
debian_source_apt "$cache/apt"

cmake_build() {
  local source=$1
  shift
  quiet cmake -S "$work/src/$source" -B "$work/build/$source" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKORVEN_WINDOWS_DEPS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  quiet cmake --build "$work/build/$source" -j "$jobs"
  quiet cmake --install "$work/build/$source"
}

autotools_build() {
  local source=$1
  shift
  cd "$work/src/$source"
  quiet ./configure --host=$triple --prefix="$prefix" --enable-static --disable-shared "$@"
  quiet make -j "$jobs"
  quiet make install
  cd - >/dev/null
}

mkdir -p "$work/src" "$work/build"
fetch lame
# LAME with the Linux engine's flags (scripts/lame-build.sh), in the same two builds.
lame_build "$prefix/lame/baseline" "-O3 -ffp-contract=off" --host=$triple
lame_build "$prefix/lame/x86-64-v3" "-O3 -ffp-contract=off -march=x86-64-v3" --host=$triple
fetch flac
# Without the stack protector, whose runtime (libssp) the programs would have to link.
cmake_build flac -DWITH_STACK_PROTECTOR=OFF -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF
fetch taglib
# Debian's build uses the system's utf8cpp headers; the upstream copy in the tarball serves here.
patch_file=$(ls "$work/src/taglib/debian/patches/"*utf8* 2>/dev/null | head -1 || true)
if [ -n "$patch_file" ]; then
  (cd "$work/src/taglib" && quiet patch -R -p1 -i "$patch_file")
fi
cmake_build taglib -DBUILD_BINDINGS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_ZLIB=OFF
fetch googletest
cmake_build googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
fetch mpg123 checked
autotools_build mpg123 --disable-modules --with-audio=dummy --disable-components --enable-libmpg123

# Licence texts for the package.
mkdir -p "$prefix/licences"
cp "$work/src/lame/COPYING" "$prefix/licences/LAME-COPYING.txt"
cp "$work/src/flac/COPYING.Xiph" "$prefix/licences/libFLAC-COPYING.txt"
cp "$work/src/taglib/COPYING.MPL" "$prefix/licences/TagLib-COPYING.MPL.txt"

for source in "${order[@]}"; do
  echo "$source ${versions[$source]}"
done >"$prefix/versions.txt"
echo "g++-mingw-w64-x86-64-posix $compiler" >>"$prefix/versions.txt"
cache_end "the Windows libraries"
