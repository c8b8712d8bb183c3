#!/usr/bin/env bash
# Builds the Debian package velmo-core_<version>_amd64.deb (the version is the project version in the
# top CMakeLists.txt) from a clean copy of the source tree: the files git knows, as they are now.
# Usage: tools/package.sh [OUT_DIR]   (default: the repository folder)
# Installs what the build needs, then builds in a temporary folder, in Release, without the tests,
# through ccache when it is there. Install the result with: apt install ./velmo-core_<version>_amd64.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "${1:-$root}" && cd "${1:-$root}" && pwd)"
"$root/tools/deps.sh" package
# The Firestore .proto files the build generates its client from.
"$root/tools/emulators.sh" install

version="$(sed -n 's/^project(VelmoCore VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
logged="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
if [ "$version" != "$logged" ]; then
  echo "debian/changelog ends at $logged but the project version is $version: add a changelog entry (and a release in assets/velmo-core.metainfo.xml)" >&2
  exit 1
fi

# Always the same folder (its own build folder, emptied first): the compiler cache then finds what
# an earlier package build compiled, since the folder's path is part of every compile command.
work="$root/build-package"
src="$work/velmo-core-$version"
rm -rf "$work"
mkdir -p "$src"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked and new files, not the ignored ones (build folders, node_modules); deleted ones are gone.
  (cd "$root" && git ls-files -z --cached --others --exclude-standard \
    | while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done \
    | tar --null --files-from=- -cf - | tar -xf - -C "$src")
else
  tar -C "$root" --exclude='./build*' --exclude=./tools/node_modules --exclude=./.cache -cf - . | tar -xf - -C "$src"
fi
mkdir -p "$src/tools/node_modules"
ln -s "$root/tools/node_modules/google-proto-files" "$src/tools/node_modules/google-proto-files"

# Lean: no debug-symbol package (and no debug information to strip), the tests are not built.
export DEB_BUILD_OPTIONS="noddebs nocheck ${DEB_BUILD_OPTIONS:-}"
export DEB_CFLAGS_STRIP=-g DEB_CXXFLAGS_STRIP=-g
if command -v ccache >/dev/null; then
  # debhelper gives the build a home of its own: the cache is named here, as the caller's.
  export VELMO_CCACHE=1 CCACHE_DIR="${CCACHE_DIR:-$(ccache --get-config cache_dir)}"
fi
(cd "$src" && dpkg-buildpackage -b -us -uc -j"$(nproc)")
deb="velmo-core_${version}_amd64.deb"
cp "$work/$deb" "$out/$deb"
rm -rf "$work"
echo "$out/$deb"
