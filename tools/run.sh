#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the local cloud emulators (no
# internet needed), which it stops again when the program ends. The emulators' accounts are kept in
# the user's data folder between runs. VELMO_CLOUD=production starts the program on the real cloud
# instead, without emulators.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/deps.sh" run
# The emulators, and the cloud's published interface files the build generates its client from.
"$root/tools/emulators.sh" install
build="$root/build-release"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMO_BUILD_TESTS=OFF -DVELMO_BUILD_BENCH=OFF
cmake --build "$build" --target velmo-core

case "${VELMO_CLOUD:-local}" in
  production)
    unset FIREBASE_AUTH_EMULATOR_HOST FIRESTORE_EMULATOR_HOST
    exec "$build/host/velmo-core" "$@" ;;
  local) ;;
  *) echo "VELMO_CLOUD must be local or production" >&2; exit 2 ;;
esac

auth_port="${VELMO_AUTH_EMULATOR_PORT:-9099}"
firestore_port="${VELMO_FIRESTORE_EMULATOR_PORT:-8080}"
state="${XDG_DATA_HOME:-$HOME/.local/share}/velmo-core/emulators"
mkdir -p "$state"
chmod 700 "$state"
auth_pid="$state/auth.pid"
firestore_pid="$state/firestore.pid"
stop_emulators() {
  "$root/tools/emulators.sh" stop "$firestore_pid" || true
  # A clean stop writes the accounts back into the data folder.
  "$root/tools/emulators.sh" stop "$auth_pid" || true
}
trap stop_emulators EXIT
trap 'exit 130' INT TERM
"$root/tools/emulators.sh" start-auth "$auth_port" "$auth_pid" "$state/auth"
"$root/tools/emulators.sh" start-firestore "$firestore_port" "$firestore_pid"
echo "Authentication emulator on 127.0.0.1:$auth_port, Firestore emulator on 127.0.0.1:$firestore_port"

status=0
FIREBASE_AUTH_EMULATOR_HOST="127.0.0.1:$auth_port" FIRESTORE_EMULATOR_HOST="127.0.0.1:$firestore_port" \
  "$build/host/velmo-core" "$@" || status=$?
exit "$status"
