#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzz build and the benchmarks need,
# when missing.
set -euo pipefail
packages=(cmake g++ ninja-build pkg-config googletest libgtest-dev libgmock-dev
          libmp3lame-dev libflac-dev libflac++-dev libtag1-dev flac lame mpg123 libmpg123-dev
          python3 time ccache clang libclang-rt-dev mp3val)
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
