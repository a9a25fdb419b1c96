#!/usr/bin/env bash
# Installs the Debian packages QEL needs to build, test and run. Safe to run again:
# it only calls apt-get when a package is missing.
set -euo pipefail

packages=(
  g++ cmake make ninja-build pkg-config clang-format ccache
  clang libclang-rt-14-dev llvm  # fuzz targets: clang, libFuzzer, llvm-symbolizer
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-svg-dev
  libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
  libpugixml-dev
  libopenmpi-dev openmpi-bin  # qel-cli simulate --mpi (optional: built when found)
  nlohmann-json3-dev
  culmus fonts-dejavu-core
  xvfb xauth x11-apps imagemagick
  desktop-file-utils shared-mime-info  # the install check validates the menu entry
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
