#!/usr/bin/env bash
# vectrim at every size: whole runs on generated drawings (bench/
# generate_lines.cc) of each size in SIZES, in each mode, with the best
# wall time of REPEAT runs (from fork to exit, by bench/time_run), the peak
# memory and the bytes per line beyond the input's size. "x 32766" is the time over that of the same workload
# and mode at 32766 lines (linear growth to a million lines is 30.5); at
# 32766 lines hp2xx -q -m hpgl reads and rewrites the same file in the
# same run, and "/ hp2xx" is vectrim's time over hp2xx's.
#
# With BASELINE=path to another vectrim, that one runs too, alternating
# with this one, and "old ms" and "new / old" show its time beside.
#
#   make bench
#   SIZES="32766 1000000 10000000" BUILD=build bash bench/vectrim_bench.sh
#   MODES="/O" KINDS="random fan" bash bench/vectrim_bench.sh
#   BASELINE=/path/to/old/vectrim MODES="default,/S" bash bench/vectrim_bench.sh
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
VECTRIM=$(realpath "${VECTRIM:-$BUILD/vectrim/vectrim}")
GENERATE=$(realpath "$BUILD/bench/generate_lines")
TIME_RUN=$(realpath "${TIME_RUN:-$BUILD/bench/time_run}")
SIZES=${SIZES:-"32766 1000000"}
KINDS=${KINDS:-"random horizontal vertical chain doubles pens6 fan"}
if [ -n "${MODES:-}" ]; then
  IFS=',' read -r -a modes <<< "$MODES"
else
  modes=("default" "/S" "/D" "/A" "/N" "/D /S" "/O")
fi

[ -x "$VECTRIM" ] || { echo "no vectrim at $VECTRIM: build it first (make)" >&2; exit 1; }
[ -x "$GENERATE" ] || { echo "no generator at $GENERATE: build it first (make)" >&2; exit 1; }
[ -x "$TIME_RUN" ] || { echo "no time_run at $TIME_RUN: build it first (make)" >&2; exit 1; }
HP2XX=$(command -v hp2xx || true)
BASELINE=${BASELINE:+$(realpath "$BASELINE")}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

# run_best N COMMAND...: the best wall time of N runs in ms (BEST), timed
# by bench/time_run from fork to exit like the other benchmarks, so that no
# shell or timing program counts with the few milliseconds of a small run;
# the outputs are removed first.
run_best() {
  local n=$1 seconds mb
  shift
  read -r seconds mb < <("$TIME_RUN" "$n" -rm OUT.PLT -rm OUT.HP -- "$@")
  BEST=$(awk -v s="$seconds" 'BEGIN { printf "%.1f", s * 1000 }')
}

# capture COMMAND...: one more run, untimed, for its console text
# (console.txt) and its peak resident set in KB (PEAK).
capture() {
  rm -f OUT.PLT OUT.HP
  /usr/bin/time -f "%M" -o rss.txt "$@" < /dev/null > console.txt 2>&1 || true
  PEAK=$(tail -n 1 rss.txt)
}

# run_pair N OPTIONS...: this vectrim and the baseline in turn, N times
# each; BEST as for run_best for this one, OLD_BEST for the baseline.
run_pair() {
  local n=$1 k best="" old=""
  shift
  for ((k = 0; k < n; k++)); do
    run_best 1 "$BASELINE" "$file" OUT.PLT "$@"
    if [ -z "$old" ] || awk -v a="$BEST" -v b="$old" 'BEGIN { exit !(a < b) }'; then old=$BEST; fi
    run_best 1 "$VECTRIM" "$file" OUT.PLT "$@"
    if [ -z "$best" ] || awk -v a="$BEST" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$BEST; fi
  done
  BEST=$best
  OLD_BEST=$old
}

declare -A base
if [ -n "$BASELINE" ]; then
  printf '%-9s %-11s %-6s %10s %8s %9s %9s %7s %9s %9s %9s\n' lines input mode "ms" "x 32766" "peak MB" "B/line" \
    "hp2xx ms" "/ hp2xx" "old ms" "new / old"
else
  printf '%-9s %-11s %-6s %10s %8s %9s %9s %7s %9s\n' lines input mode "ms" "x 32766" "peak MB" "B/line" "hp2xx ms" "/ hp2xx"
fi
worst_hp=0
worst_growth=0
for size in $SIZES; do
  if [ "$size" -ge 10000000 ]; then repeat=1; elif [ "$size" -ge 1000000 ]; then repeat=3; else repeat=${REPEAT:-7}; fi
  for kind in $KINDS; do
    file="${kind^^}.PLT"
    "$GENERATE" "$kind" "$size" > "$file"
    bytes=$(stat -c %s "$file")
    hp="-"
    if [ -n "$HP2XX" ] && [ "$size" -le 32766 ]; then
      run_best "$repeat" "$HP2XX" -q -m hpgl -f OUT.HP "$file"
      hp=$BEST
    fi
    for mode in "${modes[@]}"; do
      options=$mode
      [ "$mode" = default ] && options=""
      # shellcheck disable=SC2086 # the mode's words are separate options
      if [ -n "$BASELINE" ]; then
        run_pair "$repeat" $options
      else
        run_best "$repeat" "$VECTRIM" "$file" OUT.PLT $options
      fi
      # shellcheck disable=SC2086
      capture "$VECTRIM" "$file" OUT.PLT $options
      if ! grep -q "Seconds needed" console.txt; then
        echo "vectrim did not finish on $kind $size $mode:" >&2
        tail -5 console.txt >&2
        exit 1
      fi
      growth="-"
      key="$kind $mode"
      if [ "$size" -eq 32766 ]; then base[$key]=$BEST; fi
      if [ "$size" -ne 32766 ] && [ -n "${base[$key]:-}" ]; then
        growth=$(awk -v a="$BEST" -v b="${base[$key]}" 'BEGIN { printf "%.1f", a / b }')
        [ "$size" -eq 1000000 ] && worst_growth=$(awk -v a="$growth" -v b="$worst_growth" 'BEGIN { print (a > b) ? a : b }')
      fi
      per_line=$(awk -v p="$PEAK" -v b="$bytes" -v n="$size" 'BEGIN { printf "%.0f", (p * 1024 - b) / n }')
      ratio="-"
      if [ "$hp" != "-" ]; then
        ratio=$(awk -v a="$BEST" -v b="$hp" 'BEGIN { printf "%.2f", a / b }')
        worst_hp=$(awk -v a="$ratio" -v b="$worst_hp" 'BEGIN { print (a > b) ? a : b }')
      fi
      if [ -n "$BASELINE" ]; then
        printf '%-9s %-11s %-6s %10s %8s %9.1f %9s %7s %9s %9s %9s\n' "$size" "$kind" "$mode" "$BEST" "$growth" \
          "$(awk -v p="$PEAK" 'BEGIN { print p / 1024 }')" "$per_line" "$hp" "$ratio" "$OLD_BEST" \
          "$(awk -v a="$BEST" -v b="$OLD_BEST" 'BEGIN { printf "%.2f", a / b }')"
      else
        printf '%-9s %-11s %-6s %10s %8s %9.1f %9s %7s %9s\n' "$size" "$kind" "$mode" "$BEST" "$growth" \
          "$(awk -v p="$PEAK" 'BEGIN { print p / 1024 }')" "$per_line" "$hp" "$ratio"
      fi
    done
    rm -f "$file"
  done
done
echo "worst time over hp2xx at 32766 lines: $worst_hp (goal: 0.25); worst time at a million lines over 32766 lines: $worst_growth (goal: 40, linear: 30.5)"
