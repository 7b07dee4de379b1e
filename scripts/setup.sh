#!/usr/bin/env bash
# Installs the Debian packages this project needs and the machine lacks.
# Only root can install; anyone else gets a list of what is missing. A
# package this Debian release has no candidate for (Wine on some releases)
# is named and left out; the rest is installed, and the steps that need the
# missing one say they are skipped.
#
#   bash scripts/setup.sh                    everything the test command uses
#   bash scripts/setup.sh --octave-package   what installing the Octave package needs
#   bash scripts/setup.sh --package-tests    that, and what the package's tests and the
#                                            stand-in host's unit suites need
#   bash scripts/setup.sh --bench            everything, plus the benchmarks' peers
#   bash scripts/setup.sh --list [PROFILE]   print the packages, one a line
set -euo pipefail

octave_package=(octave octave-dev g++ make)
package_tests=("${octave_package[@]}" cmake libgtest-dev googletest git python3)
# octave-parallel: the test of the modules in Octave's worker processes.
everything=(cmake g++ make libgtest-dev googletest octave octave-dev octave-parallel clang libclang-rt-dev
            valgrind g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 git python3
            python3-pyelftools python3-pefile)
# Eigen and librsb are the kernel benchmark's peers; gnuplot and the font
# are what octave-cli draws the benchmark picture with.
bench=(libbenchmark-dev libeigen3-dev librsb-dev gnuplot-nox fonts-freefont-otf)

list_only=0
if [ "${1:-}" = "--list" ]; then
  list_only=1
  shift
fi
case "${1:-}" in
  "") packages=("${everything[@]}") ;;
  --octave-package) packages=("${octave_package[@]}") ;;
  --package-tests) packages=("${package_tests[@]}") ;;
  --bench) packages=("${everything[@]}" "${bench[@]}") ;;
  *) echo "setup: unknown profile '$1' (--octave-package, --package-tests, --bench)" >&2; exit 2 ;;
esac
if [ "$list_only" = 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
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
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq

# A package without an installation candidate here would fail the whole
# install: name it and install the others.
installable=()
unavailable=()
for p in "${missing[@]}"; do
  candidate=$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: *//p')
  if [ -n "$candidate" ] && [ "$candidate" != "(none)" ]; then
    installable+=("$p")
  else
    unavailable+=("$p")
  fi
done
if [ ${#unavailable[@]} -gt 0 ]; then
  echo "setup: this Debian release has no installable ${unavailable[*]}; the steps that need them will say they are skipped" >&2
fi
[ ${#installable[@]} -eq 0 ] && exit 0
echo "setup: installing ${installable[*]}"
apt-get install -y -qq --no-install-recommends "${installable[@]}" >/dev/null
