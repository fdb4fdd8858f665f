#!/usr/bin/env bash
# The Debian package, unpacked into a temporary root and run from there: nothing is installed on
# the machine. The programs must find their libraries through their RUNPATH inside that root (never
# the build folder), answer --version with the package's version and make a data folder.
# Usage: installed.sh BUILD_DIR VERSION. Exit 77 (skipped) when the package has not been built.
set -uo pipefail
build=$1 version=$2
shopt -s nullglob
debs=("$build"/vesperon_"$version"_*.deb)
if [ ${#debs[@]} -eq 0 ]; then
  echo "SKIP: no vesperon_${version}_*.deb in $build; run scripts/package first"
  exit 77
fi
deb=${debs[0]}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x $deb"; exit 1; }

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libsqlite3-0 fonts-liberation; do
  [[ "$depends" == *"$d"* ]] || fail "Depends lacks $d: $depends"
done

for f in usr/bin/vesperon usr/bin/vesperon-cli \
         usr/lib/vesperon/libbase_core.so usr/lib/vesperon/libcorvane.so \
         usr/share/applications/vesperon.desktop \
         usr/share/icons/hicolor/scalable/apps/vesperon.svg \
         usr/share/icons/hicolor/48x48/apps/vesperon.png \
         usr/share/icons/hicolor/256x256/apps/vesperon.png \
         usr/share/metainfo/org.vesperon.Vesperon.metainfo.xml \
         usr/share/doc/vesperon/Vesperon.Pdf usr/share/doc/vesperon/Vesperon.html \
         usr/share/doc/vesperon/copyright \
         usr/share/man/man1/vesperon.1.gz usr/share/man/man1/vesperon-cli.1.gz; do
  [ -e "$root/$f" ] || fail "missing $f"
done
# The manual's pictures travel with it.
[ -n "$(ls "$root"/usr/share/doc/vesperon/manual/*.png 2>/dev/null)" ] || fail "the manual's pictures are missing"

for prog in vesperon vesperon-cli; do
  runpath=$(readelf -d "$root/usr/bin/$prog" | grep -E 'RUNPATH|RPATH')
  [[ "$runpath" == *'$ORIGIN/../lib/vesperon'* ]] || fail "$prog has no private RUNPATH: $runpath"
  [[ "$runpath" != *"$build"* ]] || fail "$prog still points into the build folder: $runpath"
  # Every library of ours resolves inside the unpacked root.
  while read -r lib path; do
    [[ "$(realpath "$path")" == "$root"/usr/lib/vesperon/* ]] || fail "$prog loads $lib from $path"
  done < <(env -u LD_LIBRARY_PATH ldd "$root/usr/bin/$prog" | awk '/lib(base_|corvane|scrivel|aidrune)/ {print $1, $3}')
done

out=$(env -u LD_LIBRARY_PATH "$root/usr/bin/vesperon-cli" --version) || fail "vesperon-cli --version failed"
[ "$out" = "vesperon-cli $version" ] || fail "vesperon-cli --version said: $out"
out=$(env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/vesperon" --version) || fail "vesperon --version failed"
[ "$out" = "Vesperon $version" ] || fail "vesperon --version said: $out"

data="$root/data"
env -u LD_LIBRARY_PATH "$root/usr/bin/vesperon-cli" --data "$data" init || fail "init in a fresh data folder"
ls "$data"/*.db >/dev/null 2>&1 || fail "init made no database in $data"
env -u LD_LIBRARY_PATH "$root/usr/bin/vesperon-cli" --data "$data" check || fail "check after init"

desktop-file-validate "$root/usr/share/applications/vesperon.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.vesperon.Vesperon.metainfo.xml" || fail "metainfo"

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "package $deb: all checks passed"
