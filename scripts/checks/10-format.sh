#!/usr/bin/env bash
# Every tracked C++ source and header is formatted with the repository's
# .clang-format; lists the files that are not and fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
status=0
report=$(git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -r -P"$(nproc)" -n 50 clang-format --dry-run -Werror 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  grep -oE '^[^: ]+\.(cpp|h)' <<<"$report" | sort -u || echo "$report"
  echo "format: the files above differ from .clang-format (clang-format -i FILE)"
  exit 1
fi
echo "format: $(git ls-files -- '*.cpp' '*.h' | wc -l) files clean"
