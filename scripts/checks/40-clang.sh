#!/usr/bin/env bash
# The second compiler: builds the whole tree with clang (warnings as errors,
# no debug info, so it stays quick) and runs every test. Its
# compile_commands.json is what the clang-tidy check reads.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset clang >/dev/null
log=build/clang/build.log
if ! cmake --build --preset clang -j"$(nproc)" >"$log" 2>&1; then
  grep -E 'error|FAILED' "$log" | head -40
  echo "clang: the build failed, see $log"
  exit 1
fi
log=build/clang/ctest.log
if ctest --preset clang -j"$(nproc)" >"$log" 2>&1; then
  echo "clang: $(grep -E 'tests passed' "$log")"
else
  grep -E '\*\*\*|Failed|Failure' "$log" | head -40
  echo "clang: tests failed, see $log"
  exit 1
fi
