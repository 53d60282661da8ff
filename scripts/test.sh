#!/usr/bin/env bash
# Installs what is missing, builds everything with the given preset (asan by
# default: AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test,
# then runs each extra check in scripts/checks/ (cross-builds, other
# sanitizers, fuzz smoke runs, lint) in name order.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-asan}"
./scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" -j"$(nproc)"
[ "$preset" = asan ] || exit 0
for check in scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  echo "== $(basename "$check" .sh)"
  "$check"
done
