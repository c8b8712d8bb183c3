#!/usr/bin/env bash
# Builds the Debian package (tools/package.sh), checks it with lintian and the desktop's validators,
# unpacks it into a temporary root with dpkg-deb -x and starts the unpacked program headless on a
# throw-away home: it must reach its window with no library or file of the source or build tree in
# use, and a second start must leave it alone.
# Usage: check-package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$(cd "$1" && pwd)"
build="$(cd "$2" && pwd)"
scratch="$(mktemp -d /tmp/velmo-package-check.XXXXXX)"
pid=""
cleanup() {
  [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

began=$(date +%s)
deb="$(bash "$src/tools/package.sh" "$scratch/out" | tail -n 1)"
echo "Package built in $(($(date +%s) - began)) s: $deb"
version="$(sed -n 's/^project(VelmoCore VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")"
[ "$(basename "$deb")" = "velmo-core_${version}_amd64.deb" ] || fail "unexpected package name $deb"

echo "--- lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian found errors"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
echo "--- validators"
desktop-file-validate "$root/usr/share/applications/velmo-core.desktop" || fail "desktop-file-validate"
metainfo="$root/usr/share/metainfo/example.velmo.Core.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

echo "--- layout"
for f in usr/lib/velmo-core/bin/velmo-core usr/lib/velmo-core/lib/libvelmo-app.so \
  usr/share/icons/hicolor/scalable/apps/velmo-core.svg; do
  [ -f "$root/$f" ] || fail "missing /$f"
done
for size in 16 22 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/velmo-core.png"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $size: $(file "$png")"
done
[ "$(readlink "$root/usr/bin/velmo-core")" = ../lib/velmo-core/bin/velmo-core ] || fail "/usr/bin/velmo-core is not the relative link"
for m in app media cipher net firestore keychain reports; do
  [ -f "$root/usr/lib/velmo-core/lib/libvelmo-$m.so" ] || fail "missing libvelmo-$m.so"
done
# Run paths: relative to $ORIGIN only, never a folder of the build.
while IFS= read -r elf; do
  runpath="$(readelf -d "$elf" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
  case "$runpath" in "" | '$ORIGIN' | '$ORIGIN/../lib') ;; *) fail "$elf has the run path $runpath" ;; esac
done < <(find "$root/usr/lib/velmo-core" -type f)

echo "--- the unpacked program"
home="$scratch/home"
mkdir -p "$home"/{home,config,data,cache,runtime}
chmod 700 "$home/runtime"
run_env=(env -u LD_LIBRARY_PATH -u QT_PLUGIN_PATH HOME="$home/home" XDG_CONFIG_HOME="$home/config"
  XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime"
  QT_QPA_PLATFORM=offscreen)
# Started through the link in /usr/bin, as the menu entry starts it.
"${run_env[@]}" LD_DEBUG=libs LD_DEBUG_OUTPUT="$scratch/ld" "$root/usr/bin/velmo-core" >"$scratch/out.log" 2>&1 &
pid=$!
# The keyring module loads once the window has been painted, to read the kept sign-in.
for _ in $(seq 600); do
  grep -q "/libvelmo-keychain.so" "/proc/$pid/maps" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || { cat "$scratch/out.log"; fail "the program ended before its window showed"; }
  sleep 0.2
done
grep -q "/libvelmo-keychain.so" "/proc/$pid/maps" || fail "the program did not reach its window"
maps="$(awk '$6 ~ /^\// {print $6}' "/proc/$pid/maps" | sort -u)"
files="$(for fd in /proc/$pid/fd/*; do readlink "$fd" || true; done)"
# Descriptors the program inherited from whoever runs this check (ctest's own log) are not files it
# opened: they are left out.
inherited="$(for fd in /proc/$$/fd/*; do readlink "$fd" || true; done)"
for used in $maps $files; do
  if printf '%s\n' "$inherited" | grep -qxF -- "$used"; then continue; fi
  case "$used" in
    "$src"/* | "$build"/*) fail "the program uses $used of the source or build tree" ;;
  esac
done
# Each of the program's own libraries came from the unpacked root.
for lib in $(printf '%s\n' $maps | grep '/libvelmo-'); do
  case "$lib" in "$root"/*) ;; *) fail "the program loaded $lib, outside the unpacked package" ;; esac
done
if grep -h "calling init:" "$scratch"/ld.* | grep -e "$src/" -e "$build/"; then
  fail "the loader took a library from the source or build tree"
fi
echo "Loaded from the package: $(printf '%s\n' $maps | grep -c "^$root/")"

# A second start of the installed program leaves the running one alone.
second="$("${run_env[@]}" "$root/usr/bin/velmo-core")" || fail "the second start ended with $?"
case "$second" in *"already running"*) ;; *) fail "the second start did not find the running desk: $second" ;; esac
kill -0 "$pid" || fail "the first desk ended"
kill "$pid"
wait "$pid" || true
pid=""
echo "The package is fine."
