#!/usr/bin/env bash
# windows-deps.sh: builds the libraries of the Windows build (LAME, libFLAC, TagLib, GoogleTest,
# libmpg123) as static libraries for x86_64-w64-mingw32 from Debian's source packages, once, and
# prints the folder that holds them (include/, lib/, lib/pkgconfig/).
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
toolchain="$PWD/cmake/windows-toolchain.cmake"
triple=x86_64-w64-mingw32

# Source package of each library, through the Linux development package built from it.
declare -A binaries=([lame]=libmp3lame-dev [flac]=libflac-dev [taglib]=libtag1-dev
                     [googletest]=googletest [mpg123]=libmpg123-dev)
order=(lame flac taglib googletest mpg123)

cache=${KORVEN_WINDOWS_DEPS_CACHE:-/var/cache/korven-windows-deps}
if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/korven-windows-deps
  mkdir -p "$cache"
fi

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
recipe=1
key_text+="g++-mingw-w64-x86-64-posix=$compiler recipe=$recipe"
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# Only one build of a key at a time; a second caller waits and then finds it complete.
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
log="$work/log"
echo "Building the Windows libraries in $prefix (log: $cache/last-build.log)" >&2
rm -rf "$prefix"
mkdir -p "$prefix"
export CC=$triple-gcc-posix CXX=$triple-g++-posix
jobs=$(nproc)
# The builds give way to anything else the machine is doing.
quiet() { nice -n 19 "$@" >>"$log" 2>&1 || { cp "$log" "$cache/last-build.log"; tail -40 "$log" >&2; exit 1; }; }

# A private apt state whose sources are the deb-src twins of the machine's deb entries.
apt_state="$cache/apt"
mkdir -p "$apt_state/sources.list.d" "$apt_state/lists/partial" "$apt_state/archives/partial"
rm -f "$apt_state/sources.list.d/"*
for file in /etc/apt/sources.list.d/*.sources; do
  [ -e "$file" ] || continue
  sed -E 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$file" \
    >"$apt_state/sources.list.d/$(basename "$file")"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -e "$file" ] || continue
  sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" \
    >"$apt_state/sources.list.d/$(basename "$file")"
done
apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_state/sources.list.d"
             -o "Dir::State::Lists=$apt_state/lists" -o "Dir::Cache=$apt_state"
             -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
quiet apt-get "${apt_options[@]}" update

# Fetches and unpacks one source package at the installed version (or the archive's newest
# when that version has left the archive) into $work/src/NAME; with "checked", the original
# tarball is fetched alone and compared with the checksum in the .dsc (the archive may lack the
# upstream signature the normal fetch insists on).
fetch() {
  local source=$1 how=${2:-} spec="$1=${versions[$1]}"
  mkdir -p "$work/fetch/$source"
  cd "$work/fetch/$source"
  if ! apt-get "${apt_options[@]}" source --print-uris "$spec" >uris 2>>"$log"; then
    echo "windows-deps.sh: $spec is no longer in the archive; using its newest version" >&2
    spec=$source
    apt-get "${apt_options[@]}" source --print-uris "$spec" >uris 2>>"$log"
  fi
  if [ "$how" = checked ]; then
    # Lines: 'URI' FILE SIZE HASH. The .dsc itself is checked by apt against the signed index.
    local uri file size hash
    while read -r uri file size hash; do
      uri=${uri//\'/}
      case "$file" in *.asc) continue ;; esac
      quiet /usr/lib/apt/apt-helper "${apt_options[@]}" download-file "$uri" "$file" "$hash"
    done < <(grep "^'" uris)
    quiet dpkg-source --no-check -x ./*.dsc unpacked
    # dpkg-source skipped the signature; the tarballs must still match the .dsc's checksums.
    awk '/^Checksums-Sha256:/{on=1;next} /^[^ ]/{on=0} on && $3 !~ /\.asc$/{print $1"  "$3}' \
      ./*.dsc >sums
    quiet sha256sum -c sums
  else
    quiet apt-get "${apt_options[@]}" source "$spec"
    mv "$(find . -mindepth 1 -maxdepth 1 -type d | head -1)" unpacked
  fi
  mv unpacked "$work/src/$source"
  cd - >/dev/null
}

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
autotools_build lame --disable-frontend --disable-decoder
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
touch "$prefix/.complete"
echo "Built the Windows libraries in $(($(date +%s) - started)) s" >&2
echo "$prefix"
