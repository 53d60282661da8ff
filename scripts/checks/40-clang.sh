#!/usr/bin/env bash
# The second compiler: builds the whole tree with clang (warnings as errors,
# no debug info, so it stays quick) and runs every test. Its
# compile_commands.json is what the clang-tidy check reads.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset clang >/dev/null
cmake --build --preset clang -j"$(nproc)" >/dev/null
ctest --preset clang -j"$(nproc)" | tail -n 3
