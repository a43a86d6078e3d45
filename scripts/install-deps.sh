#!/usr/bin/env bash
# Installs the Debian packages the program needs (and, with --test, what the
# test suite needs too). Quick when everything is already there.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config ccache qt6-base-dev libqt6opengl6-dev libgl-dev libegl-dev
  libgl1-mesa-dri libegl-mesa0 xvfb xauth libfreetype-dev fontconfig libfontconfig-dev fonts-dejavu-core
  fonts-liberation firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils libgif-dev gifsicle
  libtbb-dev libxml2-dev)
test_packages=(libgtest-dev libgmock-dev googletest libbenchmark-dev python3 python3-ezdxf proj-bin
  libxml2-utils gdal-bin libboost-dev clang libclang-rt-14-dev poppler-utils libproj-dev libgdal-dev
  lld libcgal-dev libgmp-dev libmpfr-dev python3-shapely python3-scipy python3-fastkml python3-numpy python3-pil imagemagick libwmf-bin
  fonts-urw-base35 python3-networkx openbox x11-utils)

if [[ "${1:-}" == "--test" ]]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
