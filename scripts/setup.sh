#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, when any is missing.
# As root it runs apt-get itself; otherwise it prints the one line to run and fails.
# Packages named as arguments (a tool's own, such as the fuzzer's compiler) are added.
set -euo pipefail

PACKAGES=(
    g++ cmake ninja-build pkg-config ccache
    libsdl2-dev libbullet-dev libvorbis-dev libogg-dev libopusfile-dev libopus-dev
    liblz4-dev picojson-dev libboost-dev libpng-dev libepoxy-dev libdw-dev libavcodec-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libegl-dev libopengl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
    "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Run this once, then start again:"
    echo "sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
