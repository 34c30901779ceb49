# debian-source.sh: sourced by the scripts that build libraries from Debian's source packages
# (windows-deps.sh, lame-build.sh). It gives them a cache folder outside the work tree, a build
# log, a private apt state whose sources are the deb-src twins of the machine's deb entries
# (so the system's apt configuration stays as it is), and the fetch of a source package.
#
# The caller sets cache (debian_source_cache) and the associative array versions (source
# package => version); cache_begin sets prefix, work and log.

# debian_source_cache NAME VARIABLE: prints the cache folder: $VARIABLE when set, else
# /var/cache/NAME, or ~/.cache/NAME for a user who cannot write there; creates it.
debian_source_cache() {
  local name=$1 variable=$2 cache
  cache=${!variable:-/var/cache/$name}
  if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/$name
    mkdir -p "$cache"
  fi
  echo "$cache"
}

# cache_begin PREFIX WHAT: prints PREFIX and exits when the build of WHAT in it is complete;
# else takes the cache's lock (a second caller waits, then finds the build complete) and starts
# it afresh: an empty PREFIX, the scratch folder $work (removed at exit) and the log $log.
cache_begin() {
  prefix=$1
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi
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
  echo "Building $2 in $prefix (log: $cache/last-build.log)" >&2
  rm -rf "$prefix"
  mkdir -p "$prefix"
}

# cache_end WHAT: marks the build complete and prints its folder.
cache_end() {
  touch "$prefix/.complete"
  echo "Built $1 in $(($(date +%s) - started)) s" >&2
  echo "$prefix"
}

# The builds give way to anything else the machine is doing; a failure shows the log's end and
# keeps the log as $cache/last-build.log.
quiet() {
  nice -n 19 "$@" >>"$log" 2>&1 || {
    cp "$log" "$cache/last-build.log"
    tail -40 "$log" >&2
    exit 1
  }
}

# debian_source_apt STATE: prepares the private apt state in the folder STATE and updates its
# lists; sets apt_options for the fetches.
debian_source_apt() {
  local apt_state=$1 file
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
}

# fetch NAME [checked]: fetches and unpacks one source package at the installed version (or the
# archive's newest when that version has left the archive) into $work/src/NAME; with
# "checked", the original tarball is fetched alone and compared with the checksum in the .dsc
# (the archive may lack the upstream signature the normal fetch insists on).
fetch() {
  local source=$1 how=${2:-} wanted="$1=${versions[$1]}"
  mkdir -p "$work/fetch/$source" "$work/src"
  cd "$work/fetch/$source"
  if ! apt-get "${apt_options[@]}" source --print-uris "$wanted" >uris 2>>"$log"; then
    echo "$(basename "$0"): $wanted is no longer in the archive; using its newest version" >&2
    wanted=$source
    apt-get "${apt_options[@]}" source --print-uris "$wanted" >uris 2>>"$log"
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
    quiet apt-get "${apt_options[@]}" source "$wanted"
    mv "$(find . -mindepth 1 -maxdepth 1 -type d | head -1)" unpacked
  fi
  mv unpacked "$work/src/$source"
  cd - >/dev/null
}

# lame_build PREFIX CFLAGS CONFIGURE_OPTIONS...: builds LAME's library alone (no frontend, no
# decoder) from $work/src/lame, as a static library with its header, into PREFIX. LAME's
# configure adds optimisations of its own only when CFLAGS are not given, and then after
# guessing from the compiler's version; the flags are always given here, so the build is the
# same whatever it guesses.
lame_build() {
  local prefix=$1 cflags=$2 copy
  shift 2
  copy="$work/build/lame-$(basename "$prefix")"
  rm -rf "$copy"
  mkdir -p "$work/build"
  cp -a "$work/src/lame" "$copy"
  cd "$copy"
  quiet ./configure --prefix="$prefix" --enable-static --disable-shared --disable-frontend \
    --disable-decoder CFLAGS="$cflags" "$@"
  quiet make -j "$(nproc)" -C libmp3lame
  quiet make -C libmp3lame install
  quiet make -C include install
  cd - >/dev/null
  rm -rf "$copy"
}
