#!/usr/bin/env bash
# Fuzz smoke run: every libFuzzer target builds and runs about 5 s without a
# finding, so the targets keep working as the readers change.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/fuzz.sh "${FUZZ_SMOKE_SECONDS:-5}"
