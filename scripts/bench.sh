#!/usr/bin/env bash
# `make bench`: runs every benchmark program; the figures are recorded by hand in docs/performance.md.
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
