#!/usr/bin/env bash
# Runs every fuzzer of the fuzz build for a number of seconds each, starting
# from the seed corpus in fuzz/corpus/NAME when there is one. Fails on the
# first crash, leak or sanitizer report.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
for bin in "$build"/fuzz/*_fuzz; do
  name=$(basename "$bin")
  work="$build/corpus/$name"
  mkdir -p "$work"
  seeds=()
  [[ -d "$top/fuzz/corpus/$name" ]] && seeds+=("$top/fuzz/corpus/$name")
  echo "== $name for ${seconds}s"
  "$bin" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 \
    "$work" "${seeds[@]}" 2>"$build/$name.log" || { tail -50 "$build/$name.log"; exit 1; }
  grep -E '^stat::number_of_executed_units' "$build/$name.log" || true
done
