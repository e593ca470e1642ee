#!/bin/sh
# Runs every libFuzzer target of a build for a given number of seconds each.
#   fuzz/run.sh <build-dir> <seconds> [target ...]
# Each target keeps its own growing corpus in fuzz/out/<target>/corpus,
# seeded from tests/fixtures and the real-world corpus (env HPGL_CORPUS, else
# ../shared/corpus beside the repository). Crash, leak and timeout inputs are
# written to fuzz/out/<target>/; a run of more than a second on one input
# counts as a hang. Exits non-zero when any target found something.
# FUZZ_FLAGS adds libFuzzer flags, e.g. "-fork=4 -ignore_timeouts=1" to go
# on after a finding and collect them all.
set -u

if [ $# -lt 2 ]; then
  echo "usage: $0 <build-dir> <seconds> [target ...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=$2
shift 2

repo=$(cd "$(dirname "$0")/.." && pwd)
out=$repo/fuzz/out
corpus=${HPGL_CORPUS:-$repo/../shared/corpus}
seeds="$repo/tests/fixtures $repo/fuzz/regressions"
[ -d "$corpus" ] && seeds="$seeds $corpus"

if [ $# -gt 0 ]; then
  targets=$*
else
  targets=$(cd "$build/fuzz" && ls *_fuzz 2>/dev/null)
fi
[ -n "$targets" ] || { echo "no fuzz targets in $build/fuzz" >&2; exit 2; }

status=0
for target in $targets; do
  dir=$out/$target
  mkdir -p "$dir/corpus"
  existing=""
  for s in $seeds; do [ -d "$s" ] && existing="$existing $s"; done
  echo "== $target: $seconds s"
  # shellcheck disable=SC2086  # the seed folders and flags are separate arguments
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
    -max_len=16384 -dict="$repo/fuzz/hpgl.dict" -print_final_stats=1 \
    -artifact_prefix="$dir/" ${FUZZ_FLAGS:-} "$dir/corpus" $existing > "$dir/log.txt" 2>&1
  rc=$?
  # The last status line holds the executions and the coverage figures.
  grep -E '^#[0-9]+' "$dir/log.txt" | tail -n 1
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$dir/log.txt"
  if [ $rc -ne 0 ]; then
    echo "!! $target found a defect (exit $rc); see $dir/log.txt and $dir/crash-*, leak-*, timeout-*"
    status=1
  fi
done
exit $status
