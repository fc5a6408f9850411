#!/bin/bash
# Idle cost of the running program: CPU share of one core and context switches per second (voluntary
# plus involuntary, all threads) of the whole process, read from /proc over a window after a settling
# time. Starts the program itself with the arguments given after "--" (default: --emulate all) under
# Xvfb when there is no display.
#
#   tools/idle_measure.sh [--settle S] [--window S] [--binary PATH] [-- PROGRAM ARGS...]
#
# The program gets a fresh XDG data and config folder, so it runs on its default profiles.
set -euo pipefail

settle=10
window=30
binary="$(dirname "$0")/../build/bin/talonyx"
while [[ $# -gt 0 ]]; do
    case "$1" in
    --settle) settle="$2"; shift 2 ;;
    --window) window="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
args=("$@")
[[ ${#args[@]} -eq 0 ]] && args=(--emulate all)

work="$(mktemp -d)"
cleanup() {
    [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    [[ -n "${tray:-}" ]] && kill "$tray" 2>/dev/null || true
    [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [[ -z "${DISPLAY:-}" && "${QT_QPA_PLATFORM:-}" != offscreen ]]; then
    display=":$((90 + RANDOM % 100))"
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY="$display"
    sleep 1
    # A notification area, so that --hidden hides the window instead of minimising it.
    if command -v trayer >/dev/null; then
        trayer --expand false >/dev/null 2>&1 &
        tray=$!
        sleep 1
    fi
fi

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
# A private session bus, so a running copy of the program is not asked to come to the front instead.
dbus-run-session -- "$binary" "${args[@]}" >"$work/log" 2>&1 &
sleep 1
pid="$(pgrep -n -x talonyx || true)"
[[ -z "$pid" ]] && { echo "the program did not start" >&2; cat "$work/log" >&2; exit 1; }

sample() {
    local ticks switches=0 f
    ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    for f in /proc/"$pid"/task/*/status; do
        switches=$((switches + $(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {s += $2} END {print s}' "$f" 2>/dev/null || echo 0)))
    done
    echo "$ticks $switches"
}

sleep "$settle"
read -r t0 s0 < <(sample)
sleep "$window"
read -r t1 s1 < <(sample)
hz=$(getconf CLK_TCK)
# Switches of threads that ended meanwhile are lost; the figure is a lower bound when threads come and go.
awk -v t="$((t1 - t0))" -v s="$((s1 - s0))" -v w="$window" -v hz="$hz" -v a="${args[*]}" \
    'BEGIN { printf "%s: CPU %.2f %% of one core, %.0f context switches/s (over %d s)\n", a, 100 * t / hz / w, s / w, w }'
