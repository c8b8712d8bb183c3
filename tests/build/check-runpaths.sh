#!/bin/sh
# check-runpaths.sh BUILD_DIR FILE...
# Fails when a run-time search path (RUNPATH or RPATH) of one of our ELF files could make the
# loader look somewhere other than where we put our libraries:
#   - an empty entry ("::", a leading or trailing ':') means the current folder;
#   - a relative entry that does not start with $ORIGIN is relative to the current folder too.
# The FILEs are checked as built; then the build is installed into a temporary prefix, where every
# entry of every installed ELF file must be $ORIGIN-relative, and the program and each module must
# find libvelmo-app.so inside that prefix.
set -u
build=$1
shift
status=0

runpaths() {
    readelf -d "$1" | sed -n 's/.*Library \(runpath\|rpath\): \[\(.*\)\]$/\2/p'
}

# check FILE ORIGIN_ONLY
check() {
    if ! readelf -h "$1" >/dev/null 2>&1; then
        echo "FAIL $1: not an ELF file"
        status=1
        return
    fi
    runpaths "$1" | while IFS= read -r path; do
        bad=$(printf '%s\n' "$path" | awk -F: -v originOnly="$2" '{
            for (i = 1; i <= NF; i++) {
                e = $i
                if (e == "") { print "empty entry"; exit }
                isOrigin = (e ~ /^\$ORIGIN(\/|$)/ || e ~ /^\$\{ORIGIN\}(\/|$)/)
                if (!isOrigin && e !~ /^\//) { print "relative entry " e; exit }
                if (originOnly && !isOrigin) { print "absolute entry " e; exit }
            }
        }')
        if [ -n "$bad" ]; then
            echo "FAIL $1: search path [$path] has an $bad"
            exit 1
        fi
        echo "ok   $1: [$path]"
    done || status=1
}

for file in "$@"; do
    check "$file" 0
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
if ! "${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >/dev/null; then
    echo "FAIL: cmake --install into $prefix"
    exit 1
fi
# Wherever the install puts our library (the program's private folder), everything must find it there.
library=$(find "$prefix" -name libvelmo-app.so -type f)
if [ -z "$library" ]; then
    echo "FAIL libvelmo-app.so is not installed"
    exit 1
fi
for file in "$@"; do
    installed=$(find "$prefix" -name "$(basename "$file")" -type f)
    if [ -z "$installed" ]; then
        echo "FAIL $(basename "$file") is not installed"
        status=1
        continue
    fi
    check "$installed" 1
    # The loader, with nothing in the environment to help it, must find our library in the prefix.
    if readelf -d "$installed" | grep -q 'NEEDED.*\[libvelmo-app\.so\]'; then
        found=$(env -u LD_LIBRARY_PATH ldd "$installed" | awk '$1 == "libvelmo-app.so" { print $3 }')
        if [ -z "$found" ] || [ "$(realpath "$found")" != "$(realpath "$library")" ]; then
            echo "FAIL $installed: libvelmo-app.so resolves to '$found', not $library"
            status=1
        fi
    fi
done
exit $status
