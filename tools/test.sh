#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test headless,
# on a private D-Bus session with throw-away home and XDG folders. VELMO_SANITIZE=1 does the same
# in a second build under the address and undefined-behaviour sanitizers.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/deps.sh" test
"$root/tools/emulators.sh" install
if [ "${VELMO_SANITIZE:-0}" = 1 ]; then
  # A second build with AddressSanitizer and UndefinedBehaviorSanitizer: any report fails the test.
  build="$root/build-asan"
  [ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMO_WERROR=ON \
    -DVELMO_SANITIZE=ON -DVELMO_BUILD_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
else
  build="$root/build-test"
  [ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMO_WERROR=ON
fi
cmake --build "$build"

scratch="$(mktemp -d /tmp/velmo-test.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,config,data,cache,runtime}
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=offscreen QTEST_FUNCTION_TIMEOUT=60000 QTEST_DISABLE_STACK_DUMP=1
export GST_REGISTRY="$scratch/cache/gst-registry.bin"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

cd "$build"
exec dbus-run-session -- ctest --output-on-failure -j2 "$@"
