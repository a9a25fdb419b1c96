#!/usr/bin/env bash
# Sets up, builds and runs every test, with warnings as errors in every build:
#  - build-asan: everything, the window included, under AddressSanitizer + UBSan; runs the
#    core, command-line and window tests (offscreen) and replays the inputs kept in
#    fuzz/regressions/;
#  - build-tsan: the tests of the threaded engines (ELS, rank, matrices, simulation, PLS) under ThreadSanitizer;
#  - build-fuzz: the fuzz targets (clang + libFuzzer), each run for QEL_FUZZ_SECONDS
#    (default 20) from seeds the tests make; a crash fails the run.
# Each stage's time goes to stderr; the output ends with the summary of the main tests.
# scripts/run.sh makes the normal build of the application.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

# Objects from another clone of the repository are reused when the relative paths match.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

started=$SECONDS
stage_started=$SECONDS
stage_done() {
  echo "test.sh: $1: $((SECONDS - stage_started)) s (total $((SECONDS - started)) s)" >&2
  stage_started=$SECONDS
}

bash scripts/setup.sh
stage_done "setup"

common=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_WERROR=ON -DQEL_BUILD_BENCH=OFF)

cmake -S . -B build-asan "${common[@]}" -DQEL_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
stage_done "AddressSanitizer build"

cmake -S . -B build-tsan "${common[@]}" -DQEL_SANITIZE=thread -DQEL_BUILD_UI=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target test_search test_stats test_matrix test_simulation
stage_done "ThreadSanitizer build"

CC=clang CXX=clang++ cmake -S . -B build-fuzz "${common[@]}" -DQEL_FUZZ=ON \
  -DQEL_FUZZ_SECONDS="${QEL_FUZZ_SECONDS:-20}" >/dev/null
cmake --build build-fuzz -j "$jobs"
stage_done "fuzz build"

# Two fuzzers at a time, one per core.
if ! ctest --test-dir build-fuzz -L fuzz -j "$jobs" --output-on-failure; then
  echo "test.sh: a fuzz target failed; its input is build-fuzz/fuzz/crash-*. Once the" \
    "fault is mended, keep the input in fuzz/regressions/TARGET/." >&2
  exit 1
fi
stage_done "fuzz runs"

# The threaded engines' tests; setarch -R keeps ThreadSanitizer's memory
# layout valid on kernels with wide address randomisation.
setarch "$(uname -m)" -R env TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan -R '^(ElsEngine|Rank|MatrixEnumeration|MatrixLimit|TrialRunner|SimulationFixture|PlsFixture)' -j "$jobs" \
    --output-on-failure
stage_done "ThreadSanitizer tests"

# The window tests bring their own LeakSanitizer suppressions (tests/lsan.supp).
echo "test.sh: core, command-line and window tests under AddressSanitizer follow" >&2
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure
