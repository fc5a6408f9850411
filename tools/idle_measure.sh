#!/bin/bash
# Idle cost of the running program: CPU share of one core and context switches per second (voluntary
# plus involuntary, all threads) of the whole process, read from /proc over a window after a settling
# time. Starts the program itself with the arguments given after "--" (default: --emulate all) under
# Xvfb when there is no display.
#
#   tools/idle_measure.sh [--settle S] [--window S] [--binary PATH] [--static] [-- PROGRAM ARGS...]
#   tools/idle_measure.sh [--settle S] [--window S] [--binary PATH] --states
#
# The program gets a fresh XDG data and config folder, so it runs on its default profiles. --static
# puts every emulated device on its static effect first: the keyboard and the mouse start so
# (--emulate-static), and the pad's and headset's profiles, which they take their lighting from, are
# set to it after a first start, as a user who chose it on their pages would have them. --states
# measures the four states the idle goals name, one after the other, each on a fresh display:
#   static-hidden   every emulated device on its static effect, window in the tray (--static)
#   static-shown    the same with the window shown (the keyboard page)
#   default-hidden  the default profiles (animated effects), window in the tray
#   animated-shown  the keyboard page shown on its default animated effect (wave)
# Each line also says whether the program had a window mapped on the display, so a "shown" figure
# is known to include the painting.
set -euo pipefail

settle=10
window=30
states=0
static=0
binary="$(dirname "$0")/../build/bin/talonyx"
while [[ $# -gt 0 ]]; do
    case "$1" in
    --settle) settle="$2"; shift 2 ;;
    --window) window="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --states) states=1; shift ;;
    --static) static=1; shift ;;
    --) shift; break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
args=("$@")
[[ ${#args[@]} -eq 0 ]] && args=(--emulate all)
if [[ $states -eq 1 ]]; then
    self="$0"
    for state in "static-hidden:--static:--hidden" "static-shown:--static:" "default-hidden::--hidden" \
        "animated-shown::"; do
        IFS=: read -r name option program <<<"$state"
        printf '%-15s ' "$name"
        # shellcheck disable=SC2086
        "$self" --settle "$settle" --window "$window" --binary "$binary" $option -- --emulate all $program
    done
    exit 0
fi

work="$(mktemp -d)"
cleanup() {
    [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null || true
    [[ -n "${runner:-}" ]] && wait "$runner" 2>/dev/null || true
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
start() {
    # A private session bus, so a running copy of the program is not asked to come to the front instead.
    dbus-run-session -- "$binary" "$@" >"$work/log" 2>&1 &
    runner=$!
    sleep 1
    # Our own copy: other copies of the program may be running on the machine.
    pid="$(pgrep -n -x talonyx -P "$runner" || true)"
    [[ -z "$pid" ]] && { echo "the program did not start" >&2; cat "$work/log" >&2; exit 1; }
    return 0
}

if [[ $static -eq 1 ]]; then
    args+=(--emulate-static)
    start "${args[@]}"
    for _ in $(seq 30); do
        compgen -G "$XDG_DATA_HOME/TALONYX/emulated/HD/*.Json" >/dev/null &&
            compgen -G "$XDG_DATA_HOME/TALONYX/emulated/MousePad/*.Json" >/dev/null && break
        sleep 0.5
    done
    sleep 2
    kill "$pid"
    wait "$runner" 2>/dev/null || true
    # Effect 3 of the pad's and the headset's lists is their static effect.
    python3 - "$XDG_DATA_HOME/TALONYX/emulated" <<'PY'
import glob, json, sys
for name in glob.glob(sys.argv[1] + "/HD/*.Json") + glob.glob(sys.argv[1] + "/MousePad/*.Json"):
    with open(name) as f:
        document = json.load(f)
    for part in document.get("Device", []):
        if "LightInfo" in part:
            part["LightInfo"]["SelectItem"] = 3
    with open(name, "w") as f:
        json.dump(document, f, indent=3)
PY
fi
start "${args[@]}"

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
# The main window, not the tray icon: a mapped window of the program larger than an icon.
mapped="unknown"
if command -v xdotool >/dev/null; then
    mapped="no"
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        width=$(xdotool getwindowgeometry "$id" | awk '/Geometry/ {split($2, g, "x"); print g[1]}')
        [[ ${width:-0} -gt 200 ]] && mapped="yes"
    done
fi
awk -v t="$((t1 - t0))" -v s="$((s1 - s0))" -v w="$window" -v hz="$hz" -v a="${args[*]}" -v m="$mapped" \
    'BEGIN { printf "%s: CPU %.2f %% of one core, %.0f context switches/s (over %d s), window mapped: %s\n", a, 100 * t / hz / w, s / w, w, m }'
