#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the release build and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DYOHA_TESTS=OFF
cmake --build build/release -j "$JOBS"

# The sample data folder, made by our own tools, unless the folder holds data it did not make
# (anything but the build's own System.arc and the stamp that yoha-data leaves).
DATA=build/release/bin/dataWin
made_here() {
    [ ! -d "$DATA" ] && return 0
    [ -f "$DATA/.yoha-data" ] && return 0
    [ -z "$(find "$DATA" -mindepth 1 ! -name System.arc -print -quit)" ]
}
if made_here; then
    build/release/bin/yoha-data make tools/sample-data "$DATA"
else
    echo "run.sh: $DATA holds data yoha-data did not make; it is left as it is"
fi

cd build/release/bin
exec ./Yoha
