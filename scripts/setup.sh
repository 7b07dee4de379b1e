#!/usr/bin/env bash
# Installs the Debian packages this project needs and the machine lacks.
# Only root can install; anyone else gets a list of what is missing.
set -euo pipefail

packages=(cmake g++ make libgtest-dev googletest octave octave-dev clang libclang-rt-14-dev valgrind
          g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 python3)
if [ "${1:-}" = "--bench" ]; then
  # Eigen and librsb are the kernel benchmark's peers; gnuplot and the font
  # are what octave-cli draws the benchmark picture with.
  packages+=(libbenchmark-dev libeigen3-dev librsb-dev gnuplot-nox fonts-freefont-otf)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing Debian packages (install them as root): ${missing[*]}" >&2
  exit 0
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
