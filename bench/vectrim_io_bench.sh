#!/bin/sh
# Vectrim benchmark of reading, gathering, retiring and writing: whole runs
# on generated drawings of 32766 lines (the line table's limit) - random
# segments, one long chain (in order and shuffled), many pens - in every
# output mode: plain and chain (/A), each without joining (/N) and with the
# default joining. Prints the best wall time of RUNS runs (default 5) and
# the size of the output.
#
# usage: bench/vectrim_io_bench.sh [path/to/vectrim]   (default: $BUILD/vectrim/vectrim)
# Needs python3 for the generator.
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
VECTRIM=$(realpath "${1:-$HERE/../${BUILD:-build}/vectrim/vectrim}")
RUNS=${RUNS:-5}
LINES=${LINES:-32766}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM

[ -x "$VECTRIM" ] || { echo "no vectrim at $VECTRIM (build first)" >&2; exit 1; }

# best_ms FILE OPTIONS...: sets BEST (milliseconds, best of RUNS).
best_ms() {
  file=$1
  shift
  BEST=""
  i=0
  while [ "$i" -lt "$RUNS" ]; do
    rm -f "$WORK/out.plt"
    start=$(date +%s%N)
    (cd "$WORK" && "$VECTRIM" "$file" out.plt "$@" < /dev/null > console.txt 2>&1)
    end=$(date +%s%N)
    grep -q "Seconds needed" "$WORK/console.txt" || { echo "vectrim failed on $file $*:" >&2; tail -3 "$WORK/console.txt" >&2; exit 1; }
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$BEST" ] || [ "$ms" -lt "$BEST" ]; then BEST=$ms; fi
    i=$((i + 1))
  done
}

printf '%-15s %-8s %8s %12s\n' input mode "best ms" "output bytes"
for kind in random chain chain-shuffled pens; do
  python3 "$HERE/vectrim_generate.py" "$kind" "$LINES" > "$WORK/$kind.plt"
  for mode in "/N" "/N /A" "plain" "/A"; do
    options=$mode
    [ "$mode" = plain ] && options=""
    # shellcheck disable=SC2086 # the mode's words are separate options
    best_ms "$kind.plt" $options
    printf '%-15s %-8s %8s %12s\n' "$kind" "$mode" "$BEST" "$(wc -c < "$WORK/out.plt")"
  done
done
