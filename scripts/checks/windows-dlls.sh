#!/usr/bin/env bash
# Cross-builds Projection.dll and HanziSpell.dll with their tests for Windows x86_64 and i686
# (mingw-w64) and runs the x86_64 tests under wine64. Skips when the packages cannot be had.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! ./scripts/install-deps.sh --with mingw-w64 g++-mingw-w64-x86-64-posix \
    g++-mingw-w64-i686-posix wine64; then
  echo "windows-dlls: SKIPPED, mingw-w64 or wine64 cannot be installed here"
  exit 0
fi
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
if [ ! -x "$wine" ]; then
  echo "windows-dlls: SKIPPED, wine64 is installed but has no launcher"
  exit 0
fi

jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
targets=(Projection HanziSpell projection_tests hanzispell_tests)

for arch in x86_64 i686; do
  case "$arch" in
    x86_64) build=build/mingw64 ;;
    i686) build=build/mingw32 ;;
  esac
  cmake -S . -B "$build" -G Ninja --toolchain cmake/mingw-w64.cmake -DMINGW_ARCH="$arch" \
    -DCMAKE_BUILD_TYPE=Release -DORVIX_BUILD_APP=OFF -DORVIX_BUILD_BENCHMARKS=OFF \
    -DORVIX_GTEST_SOURCE_DIR=/usr/src/googletest >/dev/null
  cmake --build "$build" -j"$jobs" --target "${targets[@]}"
  for dll in "$build/libs/projection/Projection.dll" "$build/libs/hanzispell/HanziSpell.dll"; do
    # Only the system's own DLLs may be needed beside ours.
    others=$("${arch}-w64-mingw32-objdump" -p "$dll" | sed -n 's/^\s*DLL Name: //p' |
      grep -viE '^(kernel32|msvcrt|user32|advapi32)\.dll$' || true)
    if [ -n "$others" ]; then
      echo "windows-dlls: $dll needs $others" >&2
      exit 1
    fi
  done
done

build=build/mingw64
export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
for module in projection hanzispell; do
  echo "== ${module}_tests.exe under wine64"
  WINEPATH="$PWD/$build/libs/$module" "$wine" "$build/libs/$module/tests/${module}_tests.exe" \
    --gtest_brief=1
done
