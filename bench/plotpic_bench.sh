#!/bin/sh
# Plotpic benchmark: converts generated drawings of 200,000 and 1,000,000
# vectors (plain, with labels, with line types) and runs hp2xx on the same
# files in the same rounds, for the time ratio and the peak memory. The
# floor is what reading the input and writing as many bytes as plotpic
# writes costs in one process (bench/io_floor, reading and writing as
# plotpic does); "/ floor" is plotpic's time over it.
#
# usage: bench/plotpic_bench.sh [path/to/plotpic]    (default: $BUILD/plotpic/plotpic)
# ROUNDS rounds (default 7) run plotpic, the BASELINE build if one is named,
# hp2xx and the floor one after the other, so that all meet the same load;
# each is timed from fork to exit by bench/time_run. Every time is shown as
# the median of the rounds and, after "/", the best. SIZES selects sizes,
# DRAWINGS drawings. Needs python3; hp2xx is optional.
#
#   BASELINE=/work/wt/ref/build/plotpic/plotpic ROUNDS=11 SIZES=200000 bash bench/plotpic_bench.sh
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD_DIR=${BUILD:-build}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$HERE/../$BUILD_DIR ;; esac
PLOTPIC=$(realpath "${1:-$BUILD_DIR/plotpic/plotpic}")
FLOOR=${FLOOR:-$BUILD_DIR/bench/io_floor}
TIME_RUN=${TIME_RUN:-$BUILD_DIR/bench/time_run}
ROUNDS=${ROUNDS:-7}
SIZES=${SIZES:-"200000 1000000"}
DRAWINGS=${DRAWINGS:-"plain labels line-types"}
BASELINE=${BASELINE:-}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM

[ -x "$PLOTPIC" ] || { echo "no plotpic at $PLOTPIC (build first)" >&2; exit 1; }
[ -x "$FLOOR" ] || { echo "no io_floor at $FLOOR (build first)" >&2; exit 1; }
[ -x "$TIME_RUN" ] || { echo "no time_run at $TIME_RUN (build first)" >&2; exit 1; }
[ -z "$BASELINE" ] || [ -x "$BASELINE" ] || { echo "no baseline plotpic at $BASELINE" >&2; exit 1; }
FLOOR=$(realpath "$FLOOR")
TIME_RUN=$(realpath "$TIME_RUN")
[ -z "$BASELINE" ] || BASELINE=$(realpath "$BASELINE")
HP2XX=$(command -v hp2xx || true)

# timed NAME COMMAND...: one run in $WORK, its outputs removed first; the
# seconds go to $WORK/NAME.times, the peak resident set (MB) to NAME.peak.
timed() {
  name=$1
  shift
  set -- $(cd "$WORK" && "$TIME_RUN" 1 -rm out.pic -rm out.tex -- "$@")
  echo "$1" >> "$WORK/$name.times"
  echo "$2" >> "$WORK/$name.peak"
}

# stats NAME: "MEDIAN BEST" in ms of NAME's rounds.
stats() {
  sort -n "$WORK/$1.times" | awk '{ t[NR] = $1 * 1000 }
    END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.1f %.1f", m, t[1] }'
}

peak() { sort -n "$WORK/$1.peak" | tail -1; }

ratio() { awk "BEGIN { printf \"%.1f\", $1 / $2 }"; }

printf '%-8s %-10s %6s %13s' vectors drawing "out MB" "plotpic ms"
[ -z "$BASELINE" ] || printf ' %13s' "baseline ms"
printf ' %13s %11s %11s %11s %8s %8s\n' "hp2xx ms" "floor ms" "hp2xx/pic" "pic/floor" "pic MB" "hp2xx MB"
for n in $SIZES; do
  for drawing in $DRAWINGS; do
    case $drawing in
      plain) python3 "$HERE/gen_plot.py" "$n" > "$WORK/in.plt" ;;
      labels) python3 "$HERE/gen_plot.py" "$n" --labels > "$WORK/in.plt" ;;
      line-types) python3 "$HERE/gen_plot.py" "$n" --line-types > "$WORK/in.plt" ;;
      *) echo "unknown drawing $drawing" >&2; exit 2 ;;
    esac
    rm -f "$WORK"/*.times "$WORK"/*.peak "$WORK/out.pic"
    (cd "$WORK" && "$PLOTPIC" in.plt out.pic > /dev/null)
    bytes=$(wc -c < "$WORK/out.pic")
    round=0
    while [ $round -lt "$ROUNDS" ]; do
      timed plotpic "$PLOTPIC" in.plt out.pic
      [ -z "$BASELINE" ] || timed baseline "$BASELINE" in.plt out.pic
      [ -z "$HP2XX" ] || timed hp2xx "$HP2XX" -q -m em -f out.tex in.plt
      timed floor "$FLOOR" in.plt out.tex "$bytes"
      round=$((round + 1))
    done
    set -- $(stats plotpic)
    pm=$1 pb=$2
    set -- $(stats floor)
    fm=$1 fb=$2
    printf '%-8s %-10s %6s %13s' "$n" "$drawing" "$(awk "BEGIN { printf \"%.1f\", $bytes / 1048576 }")" "$pm / $pb"
    if [ -n "$BASELINE" ]; then
      set -- $(stats baseline)
      printf ' %13s' "$1 / $2"
    fi
    hp="-" hpratio="-" hpmem="-"
    if [ -n "$HP2XX" ]; then
      set -- $(stats hp2xx)
      hp="$1 / $2"
      hpratio="$(ratio "$1" "$pm") / $(ratio "$2" "$pb")"
      hpmem=$(peak hp2xx)
    fi
    printf ' %13s %11s %11s %11s %8s %8s\n' "$hp" "$fm / $fb" "$hpratio" "$(ratio "$pm" "$fm") / $(ratio "$pb" "$fb")" \
      "$(peak plotpic)" "$hpmem"
  done
done
