#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a set time each, starting from the seeds in
# tests/fuzz/corpus/<name> (the corpus it grows stays in the build folder), and prints what each did.
# Fails when a target found a crash, a leak or a broken invariant; the input is kept in the build folder.
#   scripts/fuzz.sh [build folder] [seconds per target] [target names...]   (no names: every target)
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
only=" $* "
root="$(cd "$(dirname "$0")/.." && pwd)"
failed=0
printf '%-20s %10s %8s %s\n' target executions seconds result
for target in "$build"/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  if [ "$only" != "  " ] && [[ "$only" != *" $name "* ]]; then continue; fi
  seeds="$root/tests/fuzz/corpus/$name"
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  log="$build/fuzz-$name.log"
  result=ok
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
      -artifact_prefix="$artifacts" "$corpus" "$seeds" >"$log" 2>&1; then
    result="FAILED (see $log and $artifacts)"
    failed=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  printf '%-20s %10s %8s %s\n' "$name" "$runs" "$seconds" "$result"
done
exit $failed
