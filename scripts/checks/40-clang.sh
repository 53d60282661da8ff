#!/usr/bin/env bash
# The second compiler: builds the product, its libraries and tools with clang
# (warnings as errors, no debug info, so it stays quick; the tests are built and
# run by the sanitizer build). Its compile_commands.json is what the clang-tidy
# check reads.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset clang >/dev/null
log=build/clang/build.log
if ! cmake --build --preset clang -j"$(nproc)" >"$log" 2>&1; then
  grep -E 'error|FAILED' "$log" | head -40
  echo "clang: the build failed, see $log"
  exit 1
fi
echo "clang: the product and its tools build"
