#!/usr/bin/env bash
# Draws views of the installed sample map with the engine's renderer (day, night, bird's-eye,
# Beijing overview, national) into PNG files, without starting the program.
#   tools/samplemap/preview.sh [build dir] [out dir]
set -euo pipefail
build="${1:-build/release}"
out="${2:-screenshots/samplemap}"
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$build/tools/samplemap/orvix-samplemap-preview" "$build/Orvix" "$out"
