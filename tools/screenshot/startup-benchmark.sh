#!/usr/bin/env bash
# Time from process start to the first drawn frame of the main window, median
# of several runs.   tools/screenshot/startup-benchmark.sh [build dir] [runs]
set -euo pipefail
build="${1:-build/release}"
runs="${2:-7}"
tool="$build/tools/screenshot/orvix-screenshot"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  line=$(QT_QPA_PLATFORM=offscreen "$tool" "$build/Orvix" "$tmp/shot.png" 300 | grep first-frame-epoch-ns)
  end=${line##* }
  times+=($(( (end - start) / 1000000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start to first frame (ms): ${sorted[*]}"
echo "median: ${sorted[$(( runs / 2 ))]} ms"
