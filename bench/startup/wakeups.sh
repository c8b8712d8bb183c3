#!/usr/bin/env bash
# How often the program wakes up when left alone with running plays on its home screen, under a real
# X server (Xvfb): the voluntary context switches of all its threads over a minute (each sleep that
# ends is one), per second, per thread, and in total for the program's own threads and for gRPC's.
# Usage: bench/startup/wakeups.sh BUILD_DIR [SECONDS [RUNNING]] (a Release build; 60 seconds and 100
# running plays unless given). With FIRESTORE_EMULATOR_HOST set (tools/emulators.sh start-firestore)
# the hub's cloud stream is open and idle, as in a lounge with a network; without it the stream
# keeps failing to reach the real service from a machine that has none. BENCH_CONNECTIVITY_URL (for
# example a local web server) points the 10 s connectivity check at an address that answers, since
# on a machine without a network each check spends its wake-ups on a name lookup that fails.
# The program measured is bench_home_screen: the assembled program
# (context, connectivity check, navigation, home screen and its tiles) signed in to a stand-in hub
# account, since velmo-core itself opens on the sign-in page until a real account signs in.
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
seconds="${2:-60}"
running="${3:-100}"
home="$(mktemp -d /tmp/velmo-wakeups.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/config" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
settle="${SETTLE_SECONDS:-15}"

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$home/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$home/display")"

# A private session bus: the program's keyring and notifications talk to it, as on a desktop.
env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
  DISPLAY="$display" QT_QPA_PLATFORM=xcb \
  dbus-run-session -- "$build/bench/play/bench_home_screen" "$((settle + seconds + 10))" "$running" \
  >"$home/out.log" 2>&1 &
session=$!
pids+=("$session")
app=""
for _ in $(seq 100); do
  app="$(pgrep -P "$session" -x bench_home_scre || true)"
  [ -n "$app" ] && break
  sleep 0.1
done
[ -n "$app" ] || { echo "the program did not start"; cat "$home/out.log"; exit 1; }
# Let the start-up settle: the window, the home screen's tiles, the first connectivity check.
sleep "$settle"

# "TID NAME WAKE-UPS PREEMPTIONS" for every thread of the program: a voluntary switch is a sleep
# that ended (a wake-up); an involuntary one is the thread pushed off the processor while it ran,
# which tells of load on the machine, not of the program waking.
switches() {
  for task in /proc/"$app"/task/*; do
    awk -v tid="${task##*/}" '/^Name:/ { name = $2 } /^voluntary_ctxt_switches/ { v = $2 }
      /^nonvoluntary_ctxt_switches/ { n = $2 } END { print tid, name, v, n }' "$task/status" 2>/dev/null || true
  done
}
before="$(switches)"
cpu_before="$(awk '{ print $14 + $15 }' /proc/"$app"/stat)"
sleep "$seconds"
after="$(switches)"
cpu_after="$(awk '{ print $14 + $15 }' /proc/"$app"/stat)"
kill -0 "$app" 2>/dev/null || { echo "the program ended during the measurement"; cat "$home/out.log"; exit 1; }

# gRPC's own threads (its timer threads, executors and event engine) are counted apart from the
# program's: the library's timers are its own business, the program's threads are what it controls.
awk -v seconds="$seconds" -v ticks="$(getconf CLK_TCK)" -v cpu="$((cpu_after - cpu_before))" '
  function grpc(name) { return name ~ /^(grpc_|default-execu|resolver-execu|global-execut|event_engine|posix-event|timer_manager)/ }
  NR == FNR { wakes[$1] = $3; pushed[$1] = $4; next }
  {
    w = $3 - ($1 in wakes ? wakes[$1] : 0); p = $4 - ($1 in pushed ? pushed[$1] : 0)
    total += w; preempted += p; per[$2] += w; perPushed[$2] += p; threads[$2]++
    if (grpc($2)) library += w; else own += w
  }
  END {
    printf "  %-20s %7s %9s %12s\n", "thread", "threads", "wake-ups", "preemptions"
    for (name in per) if (!grpc(name))
      printf "  %-20s %7d %7.2f/s %10.2f/s\n", name, threads[name], per[name] / seconds, perPushed[name] / seconds
    for (name in per) if (grpc(name))
      printf "  %-20s %7d %7.2f/s %10.2f/s  (gRPC)\n", name, threads[name], per[name] / seconds, perPushed[name] / seconds
    printf "wake-ups: program threads %.2f /s, gRPC threads %.2f /s, all %.2f /s over %d s; preemptions %.2f /s; CPU %.2f %%\n",
      own / seconds, library / seconds, total / seconds, seconds, preempted / seconds, 100 * cpu / ticks / seconds
  }' <(echo "$before") <(echo "$after")
