#!/usr/bin/env bash
# `make run`: starts the program with every emulated device attached.
set -euo pipefail
build=${1:-build}
exec "$build/bin/talonyx" --list-devices --emulate all
