#!/usr/bin/env bash
# Builds the Debian package from the build folder (as `make deb` does) into a scratch folder and
# checks its contents and control data. Skipped where dpkg-deb or cpack is missing.
set -euo pipefail
build=$1
command -v dpkg-deb >/dev/null && command -v cpack >/dev/null || { echo "no dpkg-deb or cpack: skipped"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/talonyx ./usr/lib/udev/rules.d/70-talonyx.rules ./usr/share/applications/org.talonyx.Talonyx.desktop \
         ./usr/share/icons/hicolor/scalable/apps/talonyx.svg ./usr/share/icons/hicolor/48x48/apps/talonyx.png \
         ./usr/share/metainfo/org.talonyx.Talonyx.metainfo.xml ./usr/share/talonyx/DefaultData/keyboard.Json \
         ./usr/share/talonyx/skin/main.ui; do
  grep -q " $f\$" <<<"$contents" || fail "the package does not hold $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || fail "the dependencies do not name Qt: $depends"
grep -q libjsoncpp <<<"$depends" || fail "the dependencies do not name jsoncpp: $depends"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./postinst | grep -q 'udevadm trigger' || fail "postinst does not trigger udev"
echo "debian package: ok ($(basename "$deb"))"
