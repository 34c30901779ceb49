#!/bin/bash
# One shard of a library conversion per Slurm array task.
#
#   sbatch --array=0-15 contrib/slurm/korven-array.sh LIBRARY TARGET [SWITCH...]
#
# Every task lists the WAV and FLAC files under LIBRARY, converts its share of them (task K of N:
# the files whose path relative to LIBRARY falls in shard K) into the same tree under TARGET, and
# passes over what is already converted, so a task that is run again only finishes its share.
# N is the number of array tasks; when only some tasks are submitted again, set KORVEN_SHARDS to
# the N of the first submission (sbatch --export=ALL,KORVEN_SHARDS=16 --array=3,7 ...).
# Each task ends with its summary in its output file; it exits with 3 when a file failed.
# KORVEN names the program when it is not on the PATH. The switches after TARGET are passed on
# (/vbr, /q2, ...).
#SBATCH --job-name=korven
#SBATCH --cpus-per-task=2
#SBATCH --output=korven-%A_%a.out
set -euo pipefail
if [ $# -lt 2 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "usage: sbatch --array=0-N-1 $0 LIBRARY TARGET [SWITCH...]" >&2
  exit 2
fi
library=$1
target=$2
shift 2
shards=${KORVEN_SHARDS:-${SLURM_ARRAY_TASK_COUNT:-1}}
jobs=${SLURM_CPUS_PER_TASK:-1}
case "$target" in /*) ;; *) target=$PWD/$target ;; esac
cd "$library"
find . \( -type f -o -type l \) \( -iname '*.flac' -o -iname '*.wav' \) -print0 |
  "${KORVEN:-korven}" /nologo /list "/shard$SLURM_ARRAY_TASK_ID,$shards" "/j$jobs" \
    /update /summary /yes "$@" - "$target/"
