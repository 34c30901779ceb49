#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the package and the benchmarks need, when
# missing.
set -euo pipefail
<<<<<<< HEAD
packages=(cmake g++ ninja-build pkg-config googletest libgtest-dev libgmock-dev
          libmp3lame-dev libflac-dev libflac++-dev libtag1-dev flac lame mpg123 libmpg123-dev
          python3 time ccache)
=======
packages=(cmake g++ ninja-build pkg-config ccache          # the build
          libmp3lame-dev libflac-dev libflac++-dev libtag1-dev  # the runtime libraries
          googletest libgtest-dev libgmock-dev libmpg123-dev    # the tests
          dpkg-dev groff-base                                   # the package and the manual
          lame mpg123 python3 time)                             # benchmarks and samples
>>>>>>> 51074d5 (Release build (-O3) for tests, run.sh and benchmarks; BUILD_TESTING gates GoogleTest, libmpg123, the test binary, the stand-in engines and the benchmarks; install rules, a hand-written manual page, cpack DEB with dpkg-shlibdeps dependencies, scripts/package.sh and package checks in test.sh; run.sh builds only the programs)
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
