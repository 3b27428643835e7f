#!/usr/bin/env bash
# Runs the whole CTest suite inside one virtual X server, so drawing tests get
# a display; OpenGL uses Mesa's software renderer and OpenAL the null device.
set -euo pipefail
build=${1:-build}
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null
export SDL_AUDIODRIVER=dummy
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
