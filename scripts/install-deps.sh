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
  fonts-urw-base35 python3-networkx openbox x11-utils libxtst-dev)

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

# Another install may hold the package manager's locks: on a freshly booted
# desktop the automatic updates often do, and apt-get then stops at once
# ("Could not get lock /var/lib/dpkg/lock-frontend"). Each apt-get call here
# waits for them instead, saying so, for at most VESK_LOCK_WAIT seconds
# (30 minutes) in all. apt-get waits for the dpkg lock itself when told to
# (DPkg::Lock::Timeout), not for the package lists' lock that "update"
# takes: the locks are looked up in the kernel's table, which any user can
# read. VESK_PACKAGE_ROOT puts the lock files under another root (tests).
lock_wait=${VESK_LOCK_WAIT:-1800}
deadline=$((SECONDS + lock_wait))
if ((lock_wait >= 120)); then wait_text="$((lock_wait / 60)) minutes"; else wait_text="$lock_wait seconds"; fi
lock_files=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)
lock_files=("${lock_files[@]/#/${VESK_PACKAGE_ROOT:-}}")

# Prints the first lock file another process holds, and that process, and
# succeeds; fails when none is held. apt and dpkg lock with fcntl (POSIX
# locks); a lock is known by its file's device and inode in /proc/locks.
held_lock() {
  local file dev inode key pid name
  for file in "${lock_files[@]}"; do
    read -r dev inode < <(stat -L -c '%d %i' "$file" 2>/dev/null) || continue
    key=$(printf '%02x:%02x:%d' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) "$inode")
    pid=$(awk -v key="$key" '($2 == "POSIX" || $2 == "OFDLCK") && $6 == key { print $5; exit }' /proc/locks 2>/dev/null)
    [[ -n $pid ]] || continue
    name=$(cat "/proc/$pid/comm" 2>/dev/null || true)
    if [[ $pid -gt 0 && -n $name ]]; then
      echo "$file is held by process $pid ($name)"
    else
      echo "$file is held by another process"
    fi
    return 0
  done
  return 1
}

wait_for_locks() {
  local holder told=""
  while holder=$(held_lock); do
    if [[ -z $told ]]; then
      echo "Waiting for another install to finish: $holder. Waiting up to $wait_text..."
      told=1
    fi
    if ((SECONDS >= deadline)); then
      echo "Another install still holds the package manager's lock after $wait_text" \
        "($holder). Run this again once it has finished." >&2
      return 1
    fi
    sleep 1
  done
  if [[ -n $told ]]; then echo "The other install has finished."; fi
  return 0
}

# apt-get once the locks are free; again when it failed because another
# install took a lock in the meantime.
apt_get() {
  local status
  while true; do
    wait_for_locks || return 1
    status=0
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 1)) "$@" || status=$?
    if [[ $status -eq 0 ]] || ! held_lock >/dev/null || ((SECONDS >= deadline)); then return $status; fi
  done
}

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
