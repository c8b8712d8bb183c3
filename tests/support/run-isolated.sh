#!/bin/sh
# Runs a test program in a throw-away home and on a private D-Bus session bus, so that nothing it
# starts or talks to belongs to the real desktop. Usage: run-isolated.sh PROGRAM [ARGS...]
set -eu
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/config" "$dir/data" "$dir/cache" "$dir/runtime"
chmod 700 "$dir/runtime"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
       XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime" VELMO_PRIVATE_BUS=1
dbus-run-session -- "$@"
