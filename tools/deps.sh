#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need, when any is missing.
# Usage: tools/deps.sh [run|test|package]
set -euo pipefail

# Qt Charts' CMake files ask for Qt OpenGL's, which Debian ships apart (libqt6opengl6-dev); Qt Print
# Support comes with qt6-base-dev.
run_pkgs=(cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-charts-dev libqt6opengl6-dev qt6-tools-dev qt6-svg-dev qt6-l10n-tools qt6-tools-dev-tools
  libxcb1-dev qtkeychain-qt6-dev libsecret-1-0 libsodium-dev libssl-dev libsqlite3-dev
  libgrpc++-dev protobuf-compiler-grpc libprotobuf-dev protobuf-compiler
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good)
# Building the Debian package (tools/package.sh) and checking it (lintian, the validators).
package_pkgs=(debhelper dpkg-dev fakeroot lintian appstream desktop-file-utils librsvg2-bin)
test_pkgs=(xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools libgtest-dev libbenchmark-dev sqlite3
  "${package_pkgs[@]}")

pkgs=("${run_pkgs[@]}")
case "${1:-run}" in
  test) pkgs+=("${test_pkgs[@]}") ;;
  package) pkgs+=("${package_pkgs[@]}") ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q -o DPkg::Lock::Timeout=600
$sudo apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
