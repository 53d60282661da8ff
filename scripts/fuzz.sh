#!/usr/bin/env bash
# Builds every libFuzzer target with the fuzz preset and runs each for the
# given number of seconds (default 60), one after another, with a corpus
# folder of its own under build/fuzz/corpus/. Prints one line per target:
# its executions and whether it found a crash (the reproducer is kept in
# build/fuzz/findings/). Exits non-zero when any target found something.
#   scripts/fuzz.sh [seconds] [target-name-regex]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
filter="${2:-.}"
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"
build=build/fuzz

cmake --preset fuzz >/dev/null
cmake --build "$build" -j"$jobs" --target orvix_fuzzers >/dev/null

mapfile -t targets < <(find "$build" -path "$build/CMakeFiles" -prune -o -type f -executable \
                         -name '*fuzz*' -print | grep -E "$filter" | sort)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz target matches '$filter'" >&2
  exit 1
fi

mkdir -p "$build/findings"
found=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  log="$build/findings/$name.log"
  mkdir -p "$corpus"
  status=0
  "$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" "$corpus" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    printf '%-36s %12s executions, no finding\n' "$name" "${runs:-?}"
  else
    found=1
    printf '%-36s %12s executions, FINDING (exit %d), see %s\n' "$name" "${runs:-?}" "$status" "$log"
  fi
done
exit "$found"
