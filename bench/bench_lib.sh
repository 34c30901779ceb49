# Shared by the benchmark scripts (sourced): timing, medians and the alternating comparison of
# two commands. Expects $work, a scratch folder.

# Runs a command with its output discarded; prints its wall time (to the millisecond, from the
# shell's clock) and its CPU time (user and system, children included, to 10 ms) in
# milliseconds.
timed() {
  local start=$EPOCHREALTIME end
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>&1 </dev/null
  end=$EPOCHREALTIME
  awk -v start="$start" -v end="$end" \
    '{ printf "%d %d\n", (end - start) * 1000, ($1 + $2) * 1000 }' "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# compare REPETITIONS TARGET NAME_A NAME_B: times the shell functions run_a and run_b (each run
# in a child shell, so the variables they use must be exported) in alternating order after one
# warm-up run of each; prints every run and the medians of wall and CPU time with their ratio
# against TARGET.
compare() {
  local reps=$1 target=$2 a=$3 b=$4 i aw ac bw bc
  local a_wall=() a_cpu=() b_wall=() b_cpu=()
  export -f run_a run_b
  # One run of each before measuring, so both start with the source in the page cache.
  timed bash -c run_a >/dev/null
  timed bash -c run_b >/dev/null
  printf '%-4s %22s %22s %22s %22s\n' run "$a wall ms" "$b wall ms" "$a cpu ms" "$b cpu ms"
  for ((i = 1; i <= reps; i++)); do
    if ((i % 2)); then
      read -r aw ac < <(timed bash -c run_a)
      read -r bw bc < <(timed bash -c run_b)
    else
      read -r bw bc < <(timed bash -c run_b)
      read -r aw ac < <(timed bash -c run_a)
    fi
    a_wall+=("$aw") a_cpu+=("$ac") b_wall+=("$bw") b_cpu+=("$bc")
    printf '%-4d %22d %22d %22d %22d\n' "$i" "$aw" "$bw" "$ac" "$bc"
  done
  aw=$(printf '%s\n' "${a_wall[@]}" | median)
  bw=$(printf '%s\n' "${b_wall[@]}" | median)
  ac=$(printf '%s\n' "${a_cpu[@]}" | median)
  bc=$(printf '%s\n' "${b_cpu[@]}" | median)
  echo "median wall: $a $aw ms, $b $bw ms, ratio $(ratio "$aw" "$bw") (target <= $target)"
  echo "median cpu:  $a $ac ms, $b $bc ms, ratio $(ratio "$ac" "$bc")"
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (wall times need an otherwise idle machine)"
}

# peak_kb PROGRAM ARGS...: the program's peak resident memory in KB.
peak_kb() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null </dev/null |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}

# korven_under_test: $KORVEN, or the release build's korven (its programs built first) when
# KORVEN is not set.
korven_under_test() {
  if [ -n "${KORVEN:-}" ]; then
    echo "$KORVEN"
  else
    "$root/scripts/build.sh" release programs >/dev/null
    echo "$root/build/release/bin/korven"
  fi
}

# first_run COUNT: times run_a once, the first conversion of a generated library into $dst,
# and checks that it wrote COUNT MP3 files.
first_run() {
  local wall cpu mp3s
  read -r wall cpu < <(timed bash -c "$(declare -f run_a); run_a")
  mp3s=$(find "$dst" -name '*.mp3' | wc -l)
  echo "first run, all converted: $wall ms wall, $cpu ms cpu ($mp3s MP3 files)"
  [ "$mp3s" -eq "$1" ] || { echo "expected $1 MP3 files" >&2; exit 1; }
}
