#!/usr/bin/env bash
# Cold start of velmo-core over a year of data (100,000 play records, 50 consoles) to its first
# painted window, against a bare Qt Widgets window. Usage: bench/startup/measure.sh BUILD_DIR
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
home="$(mktemp -d /tmp/velmo-startup.XXXXXX)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data/velmo-core" "$home/config" "$home/runtime"
chmod 700 "$home/runtime"
"$build/bench/velmo-bench-make-db" "$home/data/velmo-core/db.sqlite"
common=(env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime"
  QT_QPA_PLATFORM=offscreen)
# One run first, so the settings file and seed rows exist: we measure a normal start, not the first.
"${common[@]}" "$build/host/velmo-core" --exit-after-first-paint
farm-bench -n ${RUNS:-10} --vs "${common[*]} $build/bench/startup/bench_bare_window" -- \
  "${common[@]}" "$build/host/velmo-core" --exit-after-first-paint
