#!/usr/bin/env bash
# Coverage-guided fuzzing of the readers of outside bytes (see fuzz/README.md).
#
#   ./fuzz.sh [TARGET|all] [SECONDS]     default: all, 60 seconds per target
#
# Installs clang-14 and libFuzzer when missing, builds every target of fuzz/ with
# -fsanitize=fuzzer,address,undefined in build/fuzz/ and runs one target, or all of them one
# after another, for the given time each. Prints per target the executions per second, the
# coverage reached (edges) and any crash file; exits non-zero when a target crashed, leaked,
# ran out of memory or timed out.
#
# Environment: FUZZ_JOBS (build jobs, default: processor count), FUZZ_ARGS (extra libFuzzer
# flags). New inputs the fuzzer finds stay in build/fuzz/corpus/<target>/; crash files go to
# build/fuzz/artifacts/<target>/ (copy one to fuzz/regressions/<target>/ once it is mended).
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

TARGET=${1:-all}
SECONDS_EACH=${2:-60}
if ! [[ "$SECONDS_EACH" =~ ^[0-9]+$ ]] || [ "$SECONDS_EACH" -lt 1 ]; then
    echo "usage: ./fuzz.sh [TARGET|all] [SECONDS]" >&2
    exit 2
fi

# The build's packages, and the fuzzer's compiler and runtime.
./scripts/setup.sh clang-14 libclang-rt-14-dev

TARGETS=()
for source in fuzz/*.cpp; do
    [ -e "$source" ] || continue
    TARGETS+=("$(basename "$source" .cpp)")
done
if [ ${#TARGETS[@]} -eq 0 ]; then
    echo "No fuzz targets in fuzz/" >&2
    exit 1
fi
if [ "$TARGET" != all ]; then
    found=0
    for t in "${TARGETS[@]}"; do [ "$t" = "$TARGET" ] && found=1; done
    if [ $found -eq 0 ]; then
        echo "Unknown target '$TARGET'. Targets: all ${TARGETS[*]}" >&2
        exit 2
    fi
    TARGETS=("$TARGET")
fi

# Its own build folder and compiler: the GCC builds are never touched.
BUILD=$ROOT/build/fuzz
JOBS=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DYOHA_SANITIZE=fuzzer -DYOHA_TESTS=OFF -DYOHA_BENCH=OFF -DYOHA_TOOLS=ON >/dev/null
build_targets=()
for t in "${TARGETS[@]}"; do build_targets+=("fuzz-$t"); done
cmake --build "$BUILD" -j "$JOBS" --target "${build_targets[@]}"

# The targets' scratch folders (every input is written as a data file) go to memory when
# /dev/shm is there, which runs them several times faster than a disk; this run's folder goes
# at the end, with whatever an interrupted target left in it.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    TMPDIR=$(mktemp -d /dev/shm/yoha-fuzz.XXXXXX)
else
    mkdir -p "$BUILD/tmp"
    TMPDIR=$(mktemp -d "$BUILD/tmp/yoha-fuzz.XXXXXX")
fi
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

status=0
summary=()
for t in "${TARGETS[@]}"; do
    corpus=$BUILD/corpus/$t
    artifacts=$BUILD/artifacts/$t
    log=$BUILD/logs/$t.log
    mkdir -p "$corpus" "$artifacts" "$BUILD/logs"
    args=(-max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -close_fd_mask=1 -artifact_prefix="$artifacts/")
    [ -f "fuzz/$t.dict" ] && args+=(-dict="$ROOT/fuzz/$t.dict")
    # A target's own libFuzzer flags (one line), e.g. a longer -max_len for large formats.
    if [ -f "fuzz/$t.flags" ]; then
        read -r -a own <"fuzz/$t.flags"
        args+=("${own[@]}")
    fi
    # New inputs go to the first folder; the seeds and regressions are only read.
    dirs=("$corpus")
    [ -d "fuzz/corpus/$t" ] && dirs+=("$ROOT/fuzz/corpus/$t")
    [ -d "fuzz/regressions/$t" ] && dirs+=("$ROOT/fuzz/regressions/$t")
    echo "== $t: ${SECONDS_EACH}s"
    before=$(ls -1 "$artifacts" | wc -l)
    rc=0
    # shellcheck disable=SC2086
    "$BUILD/bin/$t" "${args[@]}" ${FUZZ_ARGS:-} "${dirs[@]}" >"$log" 2>&1 || rc=$?
    execs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
    edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
    line="$t: ${execs:-?} exec/s, ${edges:-?} edges"
    if [ $rc -ne 0 ]; then
        status=1
        crash=$(ls -1t "$artifacts" | head -1)
        reason=$(grep -m1 -oE 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer): [^ ]+( [^ ]+)?|runtime error: .*|SUMMARY: .*' "$log" || true)
        line="$line, FAILED (status $rc): ${reason:-see $log}"
        if [ "$(ls -1 "$artifacts" | wc -l)" -gt "$before" ] && [ -n "$crash" ]; then
            line="$line; crash file $artifacts/$crash"
        fi
        tail -n 40 "$log"
    else
        line="$line, no crash"
    fi
    echo "$line"
    summary+=("$line")
done

echo "== summary"
printf '%s\n' "${summary[@]}"
exit $status
