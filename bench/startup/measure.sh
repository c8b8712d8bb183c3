#!/usr/bin/env bash
# Cold start of velmo-core over a year of data (100,000 play records, 50 consoles, 10 plays
# running) to its signed-in home screen, against a bare Qt Widgets window.
# Usage: bench/startup/measure.sh BUILD_DIR (a Release build with VELMO_BUILD_BENCH=ON; RUNS=10
# pairs unless given).
# The program measured is bench_signed_in_start: velmo-core's own start-up (the same entry, window
# and modules) with a stand-in hub account signed in, since velmo-core itself shows the home screen
# only once a real account has signed in. Two timings, each paired run by run with the bare window:
#   1. to the home screen's first paint with its 10 tiles (the process ends there);
#   2. to the end of the home screen's fade-in (the first paint once no transition runs).
# Each run also prints both moments as the program sees them (ms since the kernel started the
# process); their medians follow the two timings.
# Everything runs in a private session bus, as on a desktop: the kept sign-in is read from the
# keyring through it.
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
runs="${RUNS:-10}"
home="$(mktemp -d /tmp/velmo-startup.XXXXXX)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data/velmo-core" "$home/config" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
"$build/bench/velmo-bench-make-db" "$home/data/velmo-core/db.sqlite" 100000 10
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen
program="$build/bench/startup/bench_signed_in_start"
bare="$build/bench/startup/bench_bare_window"

# One run first, so the settings file and seed rows exist: we measure a normal start, not the first.
dbus-run-session -- "$program" --tiles 10 >/dev/null

dbus-run-session -- sh -c '
  set -e
  echo "== to the first paint of the signed-in home screen with its tiles =="
  farm-bench -n "$1" --timeout 600 --vs "$3" -- sh -c "exec \"$2\" --tiles 10 >>\"$4/paint.log\" 2>&1"
  echo "== to the end of the home screen fade-in =="
  farm-bench -n "$1" --timeout 600 --vs "$3" -- sh -c "exec \"$2\" --tiles 10 --until-settled >>\"$4/settled.log\" 2>&1"
' measure "$runs" "$program" "$bare" "$home"

# The program's own view: medians of the moments it printed (the warm-up run of each call included).
median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
    else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
paint="$(awk '/first painted/ { print $(NF - 9) }' "$home/paint.log" | median)"
faded="$(awk '/faded in/ { print $(NF - 9) }' "$home/settled.log" | median)"
echo "in the program, median ms after the process started: first paint with tiles $paint, fade-in ended $faded"
if grep -qv -e 'first painted' -e 'faded in' "$home/paint.log" "$home/settled.log"; then
  echo "the program also said:"
  grep -hv -e 'first painted' -e 'faded in' "$home/paint.log" "$home/settled.log" | sort | uniq -c | head -20
fi
