#!/bin/sh
# Runs both programs on every drawing of a corpus in the option sets of the
# corpus test and keeps each output file and console text, so that two
# builds can be compared byte for byte:
#
#   tools/corpus_outputs.sh OUTDIR [CORPUS]
#   diff -r BEFORE AFTER
#
# The console's "Seconds needed" line and the picture header's date vary
# from run to run and are masked. VECTRIM and PLOTPIC name the programs
# (default: build/vectrim/vectrim and build/plotpic/plotpic).
set -eu

if [ $# -lt 1 ]; then
  sed -n '2,12s/^# \{0,1\}//p' "$0"
  exit 2
fi
out=$1
here=$(cd "$(dirname "$0")/.." && pwd)
corpus=${2:-${HPGL_CORPUS:-$here/../shared/corpus}}
vectrim=$(cd "$(dirname "${VECTRIM:-$here/build/vectrim/vectrim}")" && pwd)/$(basename "${VECTRIM:-vectrim}")
plotpic=$(cd "$(dirname "${PLOTPIC:-$here/build/plotpic/plotpic}")" && pwd)/$(basename "${PLOTPIC:-plotpic}")
mkdir -p "$out"
out=$(cd "$out" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for input in "$corpus"/*; do
  case $input in *.md) continue ;; esac
  [ -f "$input" ] || continue
  name=$(basename "$input")
  cp "$input" "$scratch/in"
  for mode in "" "/D" "/S" "/A" "/N" "/P" "/D /S" "/O" "/O /D"; do
    tag=$(echo "vectrim $mode" | tr ' /' '_-')
    rm -f "$scratch/out.plt"
    # shellcheck disable=SC2086
    (cd "$scratch" && timeout 120 "$vectrim" in out.plt $mode > console 2>&1 < /dev/null) || true
    sed 's/^ *[0-9.]* Seconds needed$/ (seconds) Seconds needed/' "$scratch/console" > "$out/$name.$tag.console"
    [ -f "$scratch/out.plt" ] && cp "$scratch/out.plt" "$out/$name.$tag.plt"
  done
  for mode in "" "/R" "/L" "/W100 /H100"; do
    tag=$(echo "plotpic $mode" | tr ' /' '_-')
    rm -f "$scratch/out.pic"
    # shellcheck disable=SC2086
    (cd "$scratch" && timeout 120 "$plotpic" in out.pic $mode > console 2>&1 < /dev/null) || true
    cp "$scratch/console" "$out/$name.$tag.console"
    [ -f "$scratch/out.pic" ] && sed '1s/ on .*$/ on (date)\r/' "$scratch/out.pic" > "$out/$name.$tag.pic"
  done
done
echo "corpus outputs in $out"
