#!/usr/bin/env bash
# install-deps.sh [run|windows|bench]: installs the Debian packages that are missing. With "run"
# only what building and running the programs needs (run.sh: the build, with the tools that
# build LAME from its source package, and the development packages of the runtime libraries);
# otherwise also what the tests, the package, the fuzz build and the benchmarks need; with
# "windows" also what the Windows build needs (the MinGW-w64 cross compiler, the tools that
# fetch and build the source packages of its libraries, and Wine to run it); with "bench" also
# ffmpeg, which only the encoding benchmarks run.
set -euo pipefail
packages=(cmake g++ ninja-build pkg-config ccache                   # the build
          dpkg-dev make xz-utils                                        # LAME from its source package
          libmp3lame-dev libflac-dev libflac++-dev libtag1-dev          # the runtime libraries
          nlohmann-json3-dev)                                           # korven-analyze --json
if [ "${1:-}" != run ]; then
  packages+=(googletest libgtest-dev libgmock-dev libmpg123-dev flac    # the tests
             python3-mutagen                                            # tags as taggers read them
             slurmctld slurmd slurm-client munge python3-yaml           # the cluster tests
             groff-base                                                 # the manual
             clang libclang-rt-dev                                      # the fuzz build
             lame mpg123 mp3val python3 time)                           # benchmarks and samples
fi
if [ "${1:-}" = bench ]; then
  packages+=(ffmpeg)                                                    # the benchmarks' other encoder
fi
if [ "${1:-}" = windows ]; then
  packages+=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix      # the cross compiler
             patch bzip2                                                # building source packages
             wine64)                                                    # running it
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
