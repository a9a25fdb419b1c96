#!/usr/bin/env bash
# Sets up, builds and runs every test: the core and command-line tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the window tests (offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQEL_SANITIZE=ON -DQEL_BUILD_UI=OFF -DQEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
QT_QPA_PLATFORM=offscreen ctest --test-dir build -L ui --output-on-failure --no-tests=ignore
