#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what the desktop needs: both programs,
# the help, the menu entry with its icon and the project file type; an installed program
# keeps its data in the user's data folder, not beside itself.
set -euo pipefail
build=$1
cmake=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/usr

DESTDIR= "$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install check: $*" >&2; exit 1; }
for f in bin/qel bin/qel-cli share/applications/qel.desktop \
  share/icons/hicolor/scalable/apps/qel.svg share/mime/packages/qel-project.xml \
  share/doc/QEL/help/index.html; do
  [ -e "$prefix/$f" ] || fail "$f is missing"
done
[ ! -e "$prefix/bin/QEL.buildtree" ] || fail "the build-tree marker was installed"
grep -q '^Exec=qel %f$' "$prefix/share/applications/qel.desktop" || fail "Exec line"
grep -q '^MimeType=application/x-qel-project;$' "$prefix/share/applications/qel.desktop" ||
  fail "MimeType line"
grep -q 'glob pattern="\*.prj"' "$prefix/share/mime/packages/qel-project.xml" || fail "glob"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/qel.desktop"
fi

# No key file in a fresh home: the message names where the installed copy looks.
out=$(env -u QEL_DATA_ROOT -u XDG_DATA_HOME HOME="$scratch/home" "$prefix/bin/qel-cli" info 2>&1 || true)
case "$out" in
  *"$scratch/home/.local/share/QEL/"*) ;;
  *) fail "installed qel-cli does not use the user's data folder: $out" ;;
esac
echo "install check: ok"
