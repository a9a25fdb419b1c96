#!/usr/bin/env bash
# Sets up, builds, creates the data root with the default books when they are missing,
# and starts QEL on the default book.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

bin=build/bin
root="${QEL_DATA_ROOT:-$bin}"
if [ ! -f "$root/Books/BERESHIT.Book" ] || [ ! -f "$root/Dictionaries/DICO.IDX" ]; then
  "$bin/qel-cli" mkbook --defaults --data-root "$root"
fi
"$bin/qel-cli" info --data-root "$root"
exec "$bin/qel" --data-root "$root" --book BERESHIT "$@"
