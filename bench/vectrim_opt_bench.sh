#!/usr/bin/env bash
# Whole vectrim runs on drawings of 32766 lines (the table's limit) in each
# optimizing mode, timed side by side with hp2xx merely reading and
# rewriting the same file. Prints the best of REPEAT runs of each and the
# ratio vectrim / hp2xx; the goal is a ratio below 1 everywhere.
#
#   BUILD=build bash bench/vectrim_opt_bench.sh
#   VECTRIM=path/to/vectrim REPEAT=7 bash bench/vectrim_opt_bench.sh
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
VECTRIM=$(realpath "${VECTRIM:-$BUILD/vectrim/vectrim}")
REPEAT=${REPEAT:-7}
LINES=32766

if [ ! -x "$VECTRIM" ]; then
  echo "no vectrim at $VECTRIM: build it first (make)" >&2
  exit 1
fi
if ! command -v hp2xx > /dev/null; then
  if [ "$(id -u)" = 0 ] && command -v apt-get > /dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hp2xx > /dev/null
  else
    echo "hp2xx is needed for the comparison (apt-get install hp2xx)" >&2
    exit 1
  fi
fi

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] && echo "inputs kept in $work" >&2 || rm -rf "$work"' EXIT
cd "$work"

# ---- Inputs: one stroke per line, "PU x,y;PD x,y;" ----
# Names in capitals: vectrim takes its arguments in capitals.
generate() {
  awk -v n="$LINES" -v kind="$1" '
  function r(a, b) { return a + int(rand() * (b - a + 1)) }
  function put(pen, x1, y1, x2, y2) { printf "SP%d;PU%d,%d;PD%d,%d;\n", pen, x1, y1, x2, y2 }
  BEGIN {
    srand(4711)
    print "IN;"
    if (kind == "random") {
      for (i = 0; i < n; i++) {
        do { x1 = r(0, 10000); y1 = r(0, 10000); x2 = r(0, 10000); y2 = r(0, 10000) } while (x1 == x2 && y1 == y2)
        put(1, x1, y1, x2, y2)
      }
    } else if (kind == "horizontal") {
      for (i = 0; i < n; i++) { x = r(0, 10000); y = r(0, 10000); put(1, x, y, x + r(1, 500), y) }
    } else if (kind == "vertical") {
      for (i = 0; i < n; i++) { x = r(0, 10000); y = r(0, 10000); put(1, x, y, x, y + r(1, 500)) }
    } else if (kind == "chain") {
      # One straight chain of pieces along (3, 1), some drawn backwards, shuffled.
      x = 0; y = 0
      for (i = 0; i < n; i++) {
        len = r(1, 3)
        if (rand() < 0.3) { a[i] = sprintf("%d,%d;PD%d,%d", x + 3 * len, y + len, x, y) }
        else { a[i] = sprintf("%d,%d;PD%d,%d", x, y, x + 3 * len, y + len) }
        x += 3 * len; y += len
      }
      for (i = n - 1; i > 0; i--) { j = int(rand() * (i + 1)); t = a[i]; a[i] = a[j]; a[j] = t }
      for (i = 0; i < n; i++) printf "SP1;PU%s;\n", a[i]
    } else if (kind == "doubles") {
      # Every segment three times, one copy drawn backwards, shuffled.
      for (i = 0; i < n; i += 3) {
        do { x1 = r(0, 10000); y1 = r(0, 10000); x2 = r(0, 10000); y2 = r(0, 10000) } while (x1 == x2 && y1 == y2)
        a[i] = sprintf("%d,%d;PD%d,%d", x1, y1, x2, y2)
        a[i + 1] = a[i]
        a[i + 2] = sprintf("%d,%d;PD%d,%d", x2, y2, x1, y1)
      }
      for (i = n - 1; i > 0; i--) { j = int(rand() * (i + 1)); t = a[i]; a[i] = a[j]; a[j] = t }
      for (i = 0; i < n; i++) printf "SP1;PU%s;\n", a[i]
    } else if (kind == "fan") {
      # Rays from one point in every direction, some of them copies: long
      # end-point lists of many gradients.
      for (i = 0; i < n; i++) {
        if (i > 0 && rand() < 0.1) { put(1, 5000, 5000, x, y); continue }
        x = r(0, 10000); y = r(0, 10000); if (x == 5000 && y == 5000) x++
        put(1, 5000, 5000, x, y)
      }
    } else if (kind == "pens6") {
      # Grid lines cut into pieces of 10, horizontal and vertical, on six
      # pens, in random order: many equal gradients, much to join.
      for (i = 0; i < n; i++) {
        g = r(0, 200) * 10; s = r(0, 199) * 10
        if (rand() < 0.5) put(r(1, 6), s, g, s + 10, g); else put(r(1, 6), g, s, g, s + 10)
      }
    }
  }' > "$2"
}

inputs=(random horizontal vertical chain doubles pens6 fan)
for kind in "${inputs[@]}"; do generate "$kind" "${kind^^}.PLT"; done

# Best wall time of REPEAT runs, in milliseconds.
best_ms() {
  local best="" start end ms k
  for ((k = 0; k < REPEAT; k++)); do
    rm -f OUT.PLT OUT.HP
    start=$EPOCHREALTIME
    "$@" < /dev/null > console.txt 2>&1
    end=$EPOCHREALTIME
    ms=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
    if [ -z "$best" ] || awk -v a="$ms" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$ms; fi
  done
  echo "$best"
}

modes=("" "/S" "/D" "/A" "/D /S")
printf "%-11s %-6s %10s %10s %7s\n" input mode "vectrim ms" "hp2xx ms" ratio
worst=0
for kind in "${inputs[@]}"; do
  file="${kind^^}.PLT"
  hp=$(best_ms hp2xx -q -m hpgl -f OUT.HP "$file")
  for mode in "${modes[@]}"; do
    # shellcheck disable=SC2086 # the mode's words are separate options
    vt=$(best_ms "$VECTRIM" "$file" OUT.PLT $mode)
    if ! grep -q "Seconds needed" console.txt; then
      echo "vectrim did not finish on $file ${mode:-default}:" >&2
      tail -5 console.txt >&2
      exit 1
    fi
    ratio=$(awk -v a="$vt" -v b="$hp" 'BEGIN { printf "%.2f", a / b }')
    worst=$(awk -v a="$ratio" -v b="$worst" 'BEGIN { print (a > b) ? a : b }')
    printf "%-11s %-6s %10s %10s %7s\n" "$kind" "${mode:-none}" "$vt" "$hp" "$ratio"
  done
done
echo "worst ratio vectrim / hp2xx: $worst ($( awk -v w="$worst" 'BEGIN { print (w < 1) ? "every run faster" : "NOT every run faster" }'))"
