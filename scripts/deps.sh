#!/usr/bin/env bash
# Installs the Debian packages the build needs, quietly, only what is missing.
set -euo pipefail
PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libepoxy-dev libimgui-dev libbullet-dev libglm-dev
          nlohmann-json3-dev libsqlite3-dev libstb-dev fonts-dejavu-core libgtest-dev libgmock-dev
          libbenchmark-dev libgl1-mesa-dri libegl1 libgl1 python3)
# Extra packages a caller needs only for itself (the fuzzers' clang, say).
read -r -a extra <<< "${EXTRA_PACKAGES:-}"
PACKAGES+=("${extra[@]}")
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
