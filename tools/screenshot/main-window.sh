#!/usr/bin/env bash
# Saves a screenshot of the main window (offscreen, no display needed).
#   tools/screenshot/main-window.sh [build dir] [out.png]
set -euo pipefail
build="${1:-build/release}"
out="${2:-screenshots/main-window.png}"
mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=offscreen "$build/tools/screenshot/orvix-screenshot" "$build/Orvix" "$out" 2500 >/dev/null
echo "saved $out"
