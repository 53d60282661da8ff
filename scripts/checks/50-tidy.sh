#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over the product and tool
# sources (libraries, platform, program, tools), in parallel, with the clang
# build's compile commands. Tests, benchmarks and fuzz targets are left out:
# they are not shipped, and the test macros expand to code the checks flag.
# Any finding fails the check.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/clang
if [ ! -f "$build/compile_commands.json" ]; then
  # Run alone: the generated sources must exist before clang-tidy reads them.
  cmake --preset clang >/dev/null
  cmake --build --preset clang -j"$(nproc)" >/dev/null
fi
sources='^(?!.*/(tests|bench|fuzz|testing)/)(?!.*_autogen/).*/(libs|platform|app|tools)/.*\.cpp$'
log="$build/clang-tidy.log"
if run-clang-tidy -p "$build" -quiet -j"$(nproc)" "$sources" >"$log" 2>&1; then
  echo "tidy: clean"
else
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(warning|error):' | sort -u | head -50
  echo "tidy: findings above, see $log"
  exit 1
fi
