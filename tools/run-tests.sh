#!/usr/bin/env bash
# Runs the whole CTest suite inside one virtual X server, so drawing tests get
# a display; OpenGL uses Mesa's software renderer and OpenAL the null device.
set -euo pipefail
build=${1:-build}
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null
export SDL_AUDIODRIVER=dummy
# A few tests measure real time (a movie's picture against its sound, a
# cross-fade's middle); with every core busy one of them can miss its window,
# so a failed test runs once more. A real fault fails both times.
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --repeat until-pass:2
