#!/usr/bin/env bash
# vectrim /O on every drawing of the corpus: the pen-up travel (plotter
# units) and the pen lifts of the input as read, of a plain greedy
# nearest-neighbour order of the same lines (bench/greedy_baseline.cc, on
# vectrim's output without /O) and of /O, with the output sizes. "/O vs
# greedy" is /O's travel over the baseline's.
#
#   make bench
#   CORPUS=/path/to/corpus BUILD=build bash bench/travel_bench.sh
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
VECTRIM=$(realpath "${VECTRIM:-$BUILD/vectrim/vectrim}")
BASELINE=$(realpath "$BUILD/bench/greedy_baseline")
CORPUS=${CORPUS:-${HPGL_CORPUS:-../shared/corpus}}
[ -d "$CORPUS" ] || { echo "no corpus at $CORPUS (set CORPUS)" >&2; exit 0; }
CORPUS=$(realpath "$CORPUS")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

printf '%-44s %10s %6s %10s %6s %10s %6s %7s %9s %9s %9s\n' drawing "in travel" lifts "greedy" lifts "/O" lifts \
  "/O/greedy" "in bytes" "out bytes" "/O bytes"
sum_in=0 sum_greedy=0 sum_o=0
for file in "$CORPUS"/*; do
  case $file in *.md) continue ;; esac
  [ -f "$file" ] || continue
  name=$(basename "$file")
  rm -f plain.plt ordered.plt
  "$VECTRIM" "$file" plain.plt < /dev/null > plain.txt 2>&1 || true
  "$VECTRIM" "$file" ordered.plt /O < /dev/null > ordered.txt 2>&1 || true
  line=$(grep "Pen-up travel" ordered.txt || true)
  if [ -z "$line" ]; then
    printf '%-44s %s\n' "$name" "(vectrim ended with a failure)"
    continue
  fi
  read -r in_travel o_travel in_lifts o_lifts < <(echo "$line" |
    sed -E 's/.*travel: ([0-9]+) -> ([0-9]+) .*lifts: ([0-9]+) -> ([0-9]+).*/\1 \2 \3 \4/')
  read -r g_travel g_lifts < <("$BASELINE" plain.plt)
  ratio=$(awk -v a="$o_travel" -v b="$g_travel" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
  printf '%-44s %10s %6s %10s %6s %10s %6s %7s %9s %9s %9s\n' "${name:0:44}" "$in_travel" "$in_lifts" "$g_travel" \
    "$g_lifts" "$o_travel" "$o_lifts" "$ratio" "$(stat -c %s "$file")" "$(stat -c %s plain.plt)" \
    "$(stat -c %s ordered.plt)"
  sum_in=$((sum_in + in_travel))
  sum_greedy=$((sum_greedy + g_travel))
  sum_o=$((sum_o + o_travel))
done
printf 'total travel: input %s, greedy %s, /O %s (/O over greedy %s)\n' "$sum_in" "$sum_greedy" "$sum_o" \
  "$(awk -v a="$sum_o" -v b="$sum_greedy" 'BEGIN { printf "%.2f", a / b }')"
