#!/usr/bin/env bash
# Runs every benchmark program of the build (drawing ones inside Xvfb).
set -euo pipefail
build=${1:-build}
export LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
for bin in "$build"/bench/*; do
  [[ -x "$bin" && -f "$bin" ]] || continue
  echo "== $(basename "$bin")"
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$bin"
done
