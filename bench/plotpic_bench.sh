#!/bin/sh
# Plotpic benchmark: converts generated drawings of 200,000 and 1,000,000
# vectors (plain, with labels, with line types) and runs hp2xx on the same
# files in the same run, for the time ratio and the peak memory. The floor
# is what reading the input and writing as many bytes as plotpic writes
# costs in one process (bench/io_floor, with plotpic's buffer sizes);
# "/ floor" is plotpic's time over it. All three are timed the same way.
#
# usage: bench/plotpic_bench.sh [path/to/plotpic]    (default: $BUILD/plotpic/plotpic)
# Each figure is the best of RUNS runs (default 3), timed from fork to exit
# by bench/time_run. Needs python3; hp2xx is optional.
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD_DIR=${BUILD:-build}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$HERE/../$BUILD_DIR ;; esac
PLOTPIC=$(realpath "${1:-$BUILD_DIR/plotpic/plotpic}")
FLOOR=${FLOOR:-$BUILD_DIR/bench/io_floor}
TIME_RUN=${TIME_RUN:-$BUILD_DIR/bench/time_run}
RUNS=${RUNS:-3}
SIZES=${SIZES:-"200000 1000000"}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM

[ -x "$PLOTPIC" ] || { echo "no plotpic at $PLOTPIC (build first)" >&2; exit 1; }
[ -x "$FLOOR" ] || { echo "no io_floor at $FLOOR (build first)" >&2; exit 1; }
[ -x "$TIME_RUN" ] || { echo "no time_run at $TIME_RUN (build first)" >&2; exit 1; }
FLOOR=$(realpath "$FLOOR")
TIME_RUN=$(realpath "$TIME_RUN")
HP2XX=$(command -v hp2xx || true)

# best_run COMMAND...: runs the command RUNS times in $WORK through
# bench/time_run, removing the outputs first; sets BEST (seconds, from fork
# to exit) and PEAK (peak resident set, MB).
best_run() {
  set -- $(cd "$WORK" && "$TIME_RUN" "$RUNS" -rm out.pic -rm out.tex -- "$@")
  BEST=$(awk "BEGIN { printf \"%.3f\", $1 }")
  PEAK=$2
}

printf '%-10s %-10s %10s %10s %12s %10s %10s %8s %8s %8s\n' vectors drawing "plotpic s" "plotpic MB" "output MB" \
  "hp2xx s" "hp2xx MB" ratio "floor s" "/ floor"
for n in $SIZES; do
  for variant in plain labels line-types; do
    case $variant in
      plain) python3 "$HERE/gen_plot.py" "$n" > "$WORK/in.plt" ;;
      labels) python3 "$HERE/gen_plot.py" "$n" --labels > "$WORK/in.plt" ;;
      line-types) python3 "$HERE/gen_plot.py" "$n" --line-types > "$WORK/in.plt" ;;
    esac
    best_run "$PLOTPIC" in.plt out.pic
    ptime=$BEST
    pmem=$PEAK
    bytes=$(wc -c < "$WORK/out.pic")
    size=$(awk "BEGIN { printf \"%.1f\", $bytes / 1048576 }")
    best_run "$FLOOR" in.plt out.tex "$bytes"
    floor=$BEST
    over_floor=$(awk "BEGIN { printf \"%.1fx\", $ptime / $floor }")
    htime=-
    hmem=-
    ratio=-
    if [ -n "$HP2XX" ]; then
      best_run "$HP2XX" -q -m em -f out.tex in.plt
      htime=$BEST
      hmem=$PEAK
      ratio=$(awk "BEGIN { printf \"%.1fx\", $htime / $ptime }")
    fi
    printf '%-10s %-10s %10s %10s %12s %10s %10s %8s %8s %8s\n' "$n" "$variant" "$ptime" "$pmem" "$size" "$htime" \
      "$hmem" "$ratio" "$floor" "$over_floor"
  done
done
