#!/usr/bin/env bash
# The local cloud emulators, for the tests and for running the program without the real cloud.
# Usage:
#   tools/emulators.sh install                 installs the emulators from the lock file when needed
#   tools/emulators.sh start-auth PORT PIDFILE [DATADIR]
#                                              starts the Authentication emulator on PORT, waits until
#                                              it answers, writes its process id to PIDFILE; with
#                                              DATADIR, loads the accounts kept there and writes them
#                                              back when it stops
#   tools/emulators.sh start-firestore PORT PIDFILE
#                                              starts the Firestore emulator on PORT (all interfaces),
#                                              waits until it accepts connections, writes its process
#                                              id to PIDFILE
#   tools/emulators.sh stop PIDFILE            stops what start-auth or start-firestore started
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
project=demo-velmo

install() {
  local stamp="$tools/node_modules/.package-lock.json"
  # npm writes its own copy of the lock into node_modules; an older one means the lock changed since.
  if [ ! -d "$tools/node_modules" ] || [ ! -f "$stamp" ] || [ "$tools/package-lock.json" -nt "$stamp" ]; then
    (cd "$tools" && npm ci --omit=optional --no-audit --no-fund)
  fi
}

# A free TCP port on the loopback, for the emulator's hub and logging ports.
free_port() {
  node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close();});'
}

# Whether anything answers an HTTP GET of the address within two seconds.
answers() {
  node -e 'require("http").get(process.argv[1], { timeout: 2000 }, () => process.exit(0))
             .on("timeout", () => process.exit(1)).on("error", () => process.exit(1))' "$1"
}

# Whether anything accepts a TCP connection on the loopback port within two seconds.
accepts() {
  node -e 'const s = require("net").connect(Number(process.argv[1]), "127.0.0.1", () => process.exit(0));
             s.setTimeout(2000, () => process.exit(1)); s.on("error", () => process.exit(1))' "$1"
}

# Waits until the emulator started as PID is ready (the command READY succeeds); on failure shows its
# log, stops it and exits.
wait_ready() {
  local name="$1" pid="$2" pidfile="$3" log="$4"
  shift 4
  for _ in $(seq 1 300); do
    if "$@"; then
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      cat "$log" >&2
      echo "The $name emulator did not start" >&2
      rm -f "$pidfile"
      exit 1
    fi
    sleep 0.2
  done
  cat "$log" >&2
  echo "The $name emulator was not ready within 60 s" >&2
  stop "$pidfile"
  exit 1
}

start_auth() {
  local port="$1" pidfile="$2" data="${3:-}"
  local firebase="$tools/node_modules/.bin/firebase"
  [ -x "$firebase" ] || { echo "firebase-tools is not installed: run $0 install" >&2; exit 1; }
  # An emulator this pid file names (left by a run that was killed) goes first.
  stop "$pidfile"
  # Something else on the port would answer the readiness check in the emulator's place.
  if answers "http://127.0.0.1:$port/"; then
    echo "Port $port is already in use" >&2
    exit 1
  fi
  local dir
  dir="$(mktemp -d /tmp/velmo-auth-emulator.XXXXXX)"
  cat > "$dir/firebase.json" <<JSON
{
  "emulators": {
    "auth": { "host": "127.0.0.1", "port": $port },
    "hub": { "host": "127.0.0.1", "port": $(free_port) },
    "logging": { "host": "127.0.0.1", "port": $(free_port) },
    "ui": { "enabled": false }
  }
}
JSON
  # Its own session and process group (setsid, whose process id it keeps), so that stop ends the
  # emulator's children too. Started directly: a wrapper such as npx would leave the emulator running
  # when it is killed. Its own HOME keeps the tool's settings and caches out of the user's.
  local keep=()
  if [ -n "$data" ]; then
    mkdir -p "$data"
    chmod 700 "$data"
    # Accounts made in earlier runs come back; all of them are written there again at a clean stop.
    [ -f "$data/firebase-export-metadata.json" ] && keep+=(--import "$data")
    keep+=(--export-on-exit "$data")
  fi
  cd "$dir"
  HOME="$dir" XDG_CONFIG_HOME="$dir/config" setsid "$firebase" emulators:start --only auth --project "$project" \
    --config "$dir/firebase.json" "${keep[@]}" > "$dir/emulator.log" 2>&1 < /dev/null &
  local pid=$!
  printf '%s\n%s\n' "$pid" "$dir" > "$pidfile"
  wait_ready Authentication "$pid" "$pidfile" "$dir/emulator.log" \
    answers "http://127.0.0.1:$port/emulator/v1/projects/$project/config"
}

start_firestore() {
  local port="$1" pidfile="$2"
  [ -d "$tools/node_modules/@firestore-emulator/server" ] || {
    echo "The Firestore emulator is not installed: run $0 install" >&2
    exit 1
  }
  stop "$pidfile"
  if accepts "$port"; then
    echo "Port $port is already in use" >&2
    exit 1
  fi
  local dir
  dir="$(mktemp -d /tmp/velmo-firestore-emulator.XXXXXX)"
  # Its own session and process group, like the Authentication emulator: stop ends the whole group,
  # and a test can pause the group to play a server that stopped answering.
  (cd "$tools" && exec setsid node "$tools/firestore-emulator.js" "$port" > "$dir/emulator.log" 2>&1 < /dev/null) &
  local pid=$!
  printf '%s\n%s\n' "$pid" "$dir" > "$pidfile"
  wait_ready Firestore "$pid" "$pidfile" "$dir/emulator.log" accepts "$port"
}

stop() {
  local pidfile="$1"
  [ -f "$pidfile" ] || return 0
  local pid dir
  pid="$(sed -n 1p "$pidfile")"
  dir="$(sed -n 2p "$pidfile")"
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$pid" 2>/dev/null || true
  fi
  case "$dir" in /tmp/velmo-auth-emulator.* | /tmp/velmo-firestore-emulator.*) rm -rf "$dir" ;; esac
  rm -f "$pidfile"
}

case "${1:-}" in
  install) install ;;
  start-auth) [ $# -eq 3 ] || [ $# -eq 4 ] || { echo "usage: $0 start-auth PORT PIDFILE [DATADIR]" >&2; exit 2; }
    start_auth "$2" "$3" "${4:-}" ;;
  start-firestore) [ $# -eq 3 ] || { echo "usage: $0 start-firestore PORT PIDFILE" >&2; exit 2; }
    start_firestore "$2" "$3" ;;
  stop) [ $# -eq 2 ] || { echo "usage: $0 stop PIDFILE" >&2; exit 2; }; stop "$2" ;;
  *) echo "usage: $0 install | start-auth PORT PIDFILE [DATADIR] | start-firestore PORT PIDFILE | stop PIDFILE" >&2; exit 2 ;;
esac
