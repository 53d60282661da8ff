#!/usr/bin/env bash
# Installs the Debian packages Orvix needs to build, test and run. Idempotent:
# when everything is present it only checks and returns, without any apt command.
# Only real package names are listed (no virtual names that apt satisfies
# through a provider), so the installed check is exact.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  fonts-wqy-microhei
  libgtest-dev libgmock-dev libbenchmark-dev libproj-dev
  espeak-ng libespeak-ng-dev
  libsqlite3-dev
  libosmium2-dev libprotozero-dev libbz2-dev zlib1g-dev libexpat1-dev liblz4-dev
  unicode-data python3 curl
  clang libclang-rt-14-dev
)

# Extra packages for the optional checks (cross-builds), installed when asked:
# install-deps.sh --with NAME... ; a check whose packages cannot be installed skips.
while [ $# -gt 0 ]; do
  case "$1" in
    --with) shift; while [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; do packages+=("$1"); shift; done ;;
    *) echo "install-deps.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
