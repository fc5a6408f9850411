#!/usr/bin/env bash
# `make run`: opens the main window with every emulated device attached. Without a display it runs
# offscreen instead, writes a screenshot of every window and says where they are.
set -euo pipefail
build=${1:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: writing screenshots instead of opening the window"
  QT_QPA_PLATFORM=offscreen "$build/bin/talonyx" --emulate all --screenshots "$build/screenshots"
  echo "screenshots: $build/screenshots/"
  exit 0
fi
exec "$build/bin/talonyx" --emulate all
