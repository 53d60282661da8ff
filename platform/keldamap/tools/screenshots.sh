#!/usr/bin/env bash
# Saves pictures of the map so that a person can judge its look: day, night and bird's-eye
# views of the generated demo city, the demo country and, when the build made it, the sample
# map of the program folder.
#
#   platform/keldamap/tools/screenshots.sh [build folder] [output folder]
#
# The build folder defaults to ./build, the output folder to <build folder>/keldamap-screenshots.
set -euo pipefail

build=${1:-build}
out=${2:-$build/keldamap-screenshots}
cmake --build "$build" --target kelda_screenshots
tool=$build/platform/keldamap/tools/kelda_screenshots

export QT_QPA_PLATFORM=offscreen
"$tool" "$out/demo"
if [ -d "$build/Orvix/map" ]; then
    "$tool" "$out/sample" "$build/Orvix"
fi
echo "screenshots in $out"
