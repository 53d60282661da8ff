#!/usr/bin/env bash
# ThreadSanitizer gate: builds only the test binaries whose code runs threads
# (receiver and port search, version check and download worker, sheet store)
# with the tsan preset and runs them with the Qt suppressions. Any report
# fails the check.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/tsan
tests=(
  app/gps/receiver/orvix_gps_receiver_thread_tests
  app/shell/gps/orvix_gps_link_tests
  app/gps/registry/orvix_gps_registry_thread_tests
  app/mapupdate/tests/orvix_mapupdate_tests
  platform/sheetsync/kelda_sheetsync_tests
)
cmake --preset tsan >/dev/null
targets=()
for test in "${tests[@]}"; do targets+=("$(basename "$test")"); done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan/qt.supp halt_on_error=1 exitcode=66"
export QT_QPA_PLATFORM=offscreen
failed=0
for test in "${tests[@]}"; do
  log="$build/$(basename "$test").tsan.log"
  if "$build/$test" >"$log" 2>&1; then
    echo "$(basename "$test"): $(grep -E '^\[  PASSED  \]' "$log")"
  else
    failed=1
    echo "$(basename "$test"): FAILED under ThreadSanitizer, see $log"
    grep -E 'WARNING: ThreadSanitizer|^\[  FAILED  \]' "$log" | head -20
  fi
done
exit "$failed"
