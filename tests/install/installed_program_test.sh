#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR under /usr, checks that the desktop finds what it needs
# there (validated), and runs the installed program, which must find its data below its own folder.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
root="$scratch/root/usr"
for f in bin/talonyx share/talonyx/skin/main.ui share/talonyx/DefaultData/keyboard.Json \
         share/talonyx/DefaultData/Language.config share/applications/org.talonyx.Talonyx.desktop \
         share/metainfo/org.talonyx.Talonyx.metainfo.xml share/icons/hicolor/scalable/apps/talonyx.svg \
         share/icons/hicolor/48x48/apps/talonyx.png share/icons/hicolor/256x256/apps/talonyx.png \
         lib/udev/rules.d/70-talonyx.rules; do
  [ -e "$root/$f" ] || fail "$f is not installed"
done
[ -x "$root/bin/talonyx" ] || fail "the program is not executable"
file "$root/share/icons/hicolor/48x48/apps/talonyx.png" | grep -q '48 x 48' || fail "the 48 px icon is not 48 px"

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/install-deps.sh)"
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (scripts/install-deps.sh)"
desktop-file-validate "$root/share/applications/org.talonyx.Talonyx.desktop"
appstreamcli validate --no-net --pedantic "$root/share/metainfo/org.talonyx.Talonyx.metainfo.xml" >/dev/null \
  || appstreamcli validate --no-net "$root/share/metainfo/org.talonyx.Talonyx.metainfo.xml"

export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=offscreen
out=$("$root/bin/talonyx" --emulate all --list-devices) || fail "--list-devices failed: $out"
for kind in keyboard mouse headset; do
  grep -q "$kind" <<<"$out" || fail "the installed program lists no $kind: $out"
done
"$root/bin/talonyx" --version | grep -Eq '^talonyx [0-9]+\.[0-9]+' || fail "--version says no version"
"$root/bin/talonyx" --help | grep -q -- "--version" || fail "--help does not list --version"
# The main window is built from the installed skin: a screenshot run fails without it.
"$root/bin/talonyx" --emulate keyboard --screenshots "$scratch/shots" >/dev/null 2>&1 \
  || fail "the installed program could not draw its windows from its installed data"
ls "$scratch/shots"/*.png >/dev/null 2>&1 || fail "no screenshot was written"
echo "installed program: ok"
