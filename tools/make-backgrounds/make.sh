#!/usr/bin/env bash
# Regenerates assets/images/bg_*.png.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
g++ -std=c++20 -fPIC -O1 "$here/main.cpp" -o /tmp/velmo-make-backgrounds $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen /tmp/velmo-make-backgrounds "$here/../../assets/images"
