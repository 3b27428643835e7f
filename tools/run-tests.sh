#!/usr/bin/env bash
# Runs the whole CTest suite inside one virtual X server, so drawing tests get
# a display; OpenGL uses Mesa's software renderer and OpenAL the null device
# (the sound and movie tests choose its wave writer themselves).
set -euo pipefail
build=${1:-build}
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null
export SDL_AUDIODRIVER=dummy
# No test judges real time (they count frames and samples, or read the wave
# writer's clock), so each runs once: a test that fails found a fault. The
# server must not reset when its last client leaves: tests connect and
# leave all the time, and a reset drops a connection that is being opened.
exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
