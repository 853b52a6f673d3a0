#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the threading tests with ThreadSanitizer, then runs them.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

JOBS=$(nproc 2>/dev/null || echo 2)
export YOHA_NO_DIALOGS=1

# Line tables (-g1) are all the sanitizer reports need; full debug information and -O2 would
# cost a third more compile time on a cold build.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYOHA_SANITIZE=thread \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DYOHA_BENCH=OFF -DYOHA_TOOLS=OFF
cmake --build build/tsan -j "$JOBS"

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DYOHA_SANITIZE=address \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
cmake --build build/test -j "$JOBS"

status=0
echo "== ThreadSanitizer: threading tests"
(cd build/tsan && ctest --output-on-failure -j "$JOBS") || status=1
echo "== AddressSanitizer + UndefinedBehaviorSanitizer: all tests"
(cd build/test && ctest --output-on-failure -j "$JOBS") || status=1
exit $status
