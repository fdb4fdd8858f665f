#!/usr/bin/env bash
# The Windows installer, run silently in a fresh Wine folder as a parish office would run it: the
# program lands in the user's programs with a Start-menu entry, starts to its log-in window (a
# screenshot is kept), makes and checks the parish's data from the installed command line, and its
# uninstaller removes the program and leaves the data where it was.
# Usage: windows-installed.sh BUILD_DIR VERSION. Exit 77 (skipped) when there is no installer.
set -uo pipefail
build=$1 version=$2
setup="$build/Vesperon-$version-setup.exe"
if [ ! -f "$setup" ]; then
  echo "SKIP: no $setup; run scripts/windows --installer first"
  exit 77
fi
export WINEPREFIX
WINEPREFIX=$(mktemp -d)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() { wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

wineboot -i >/dev/null 2>&1; wineserver -w
# Nothing of the build may help the installed program find what it needs.
unset WINEPATH QT_PLUGIN_PATH
wine "$setup" /S /CurrentUser >/dev/null 2>&1 || fail "the silent install failed"
wineserver -w
users="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}"
cli=$(find "$WINEPREFIX/drive_c" -iname vesperon-cli.exe | head -n1)
[ -n "$cli" ] || { echo "FAIL: nothing was installed"; exit 1; }
dir=$(dirname "$cli")
echo "Installed in ${dir#"$WINEPREFIX"/}"
for f in vesperon.exe vesperon-cli.exe Uninstall.exe Vesperon.Pdf Qt6Core.dll platforms/qwindows.dll fonts/DancingScript-Bold.otf; do
  [ -e "$dir/$f" ] || fail "missing $f"
done
[ -n "$(find "$users" -iname 'Vesperon.lnk' -path '*Start Menu*')" ] || fail "no Start-menu entry"
[ -z "$(find "$users" -iname 'Vesperon.lnk' -path '*Desktop*')" ] || fail "a desktop shortcut nobody asked for"

out=$(wine "$dir/vesperon-cli.exe" --version 2>/dev/null | tr -d '\r')
[ "$out" = "vesperon-cli $version" ] || fail "vesperon-cli --version said: $out"
wine "$dir/vesperon-cli.exe" init >/dev/null 2>&1 || fail "init of the default data folder"
data="$users/AppData/Local/Vesperon"
[ -f "$data/vesperon.db" ] || fail "init made no database in the user's local application data"
wine "$dir/vesperon-cli.exe" check >/dev/null 2>&1 || fail "check of the installed program's data"

# The program itself, on Wine's own desktop driver, to its log-in window (untitled: the first
# window of the program the size of a window).
shot="$build/windows-login.png"
rm -f "$shot"
# The Wine session so far had no display; a new one starts with Xvfb's.
wineserver -k 2>/dev/null; wineserver -w
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  started=$(date +%s.%N)
  wine "$1/vesperon.exe" >/dev/null 2>&1 &
  for i in $(seq 1 600); do
    sleep 0.1
    if xwininfo -root -tree 2>/dev/null | grep -qE "\"vesperon.exe\".* [0-9]{3,}x[0-9]{3,}"; then
      echo "Log-in window after $(echo "$(date +%s.%N) - $started" | bc) s"
      sleep 2; import -window root "$2"; exit 0
    fi
  done
  exit 1' _ "$dir" "$shot" || fail "the program did not reach its log-in window"
wineserver -k 2>/dev/null; wineserver -w
[ -s "$shot" ] && echo "Log-in window: $shot"

wine "$dir/Uninstall.exe" /S >/dev/null 2>&1
wineserver -w
sleep 1; wineserver -w
[ ! -e "$dir/vesperon.exe" ] || fail "the uninstaller left the program"
[ -z "$(find "$users" -iname 'Vesperon.lnk')" ] || fail "the uninstaller left a shortcut"
[ -f "$data/vesperon.db" ] || fail "the uninstaller took the parish's data"

[ $failures -eq 0 ] && echo "PASS" || exit 1
