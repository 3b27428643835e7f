#!/usr/bin/env bash
# Runs every fuzzer of the fuzz build for a number of seconds each, starting
# from the seed corpus in fuzz/corpus/NAME and with the dictionary
# fuzz/NAME.dict where there are. Fails on the first crash, leak or
# sanitizer report: by the fuzzer's exit status, and by the report in its
# log should a sanitizer have carried on after it.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
reports='runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer'
shopt -s nullglob
for bin in "$build"/fuzz/*_fuzz; do
  name=$(basename "$bin")
  work="$build/corpus/$name"
  log="$build/$name.log"
  mkdir -p "$work"
  seeds=()
  [[ -d "$top/fuzz/corpus/$name" ]] && seeds+=("$top/fuzz/corpus/$name")
  dictionary=()
  [[ -f "$top/fuzz/$name.dict" ]] && dictionary+=("-dict=$top/fuzz/$name.dict")
  echo "== $name for ${seconds}s"
  status=0
  "$bin" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 "${dictionary[@]}" \
    "$work" "${seeds[@]}" 2>"$log" || status=$?
  if ((status != 0)) || grep -qE "$reports" "$log"; then
    tail -50 "$log"
    echo "$name failed (exit status $status); its log is $log" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$log" || true
done
