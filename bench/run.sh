#!/bin/sh
# make bench: every benchmark of the project, one after the other. Each one
# prints its figures side by side with hp2xx, measured in the same run.
set -eu
here=$(dirname "$0")
: "${BUILD:=build}"
export BUILD
for bench in vectrim_bench.sh travel_bench.sh plotpic_bench.sh; do
  if [ -f "$here/$bench" ]; then
    echo "== $bench"
    bash "$here/$bench"
  fi
done
