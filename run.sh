#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the release build and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DYOHA_TESTS=OFF
cmake --build build/release -j "$JOBS"

cd build/release/bin
exec ./Yoha
