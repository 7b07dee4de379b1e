#!/usr/bin/env bash
# The hosts matrix: the project built and tested inside root folders of other
# Debian releases and architectures, made with debootstrap from Debian's
# packages, and one fixed set of real-data calls hashed in each and compared
# with this machine's own hashes. Run after scripts/test.sh (it reads
# build/octave/); needs root (debootstrap, chroot, mount).
#
#   bash scripts/test_hosts.sh [HOST...]     default: every host below
#
# The roots are made once and kept in $TINTORA_HOSTS_CACHE (default
# /var/cache/tintora-hosts), one folder per host; a root is made again when
# it is older than a week or when the packages it was made with change.
# A root that cannot be made fails the run, naming the step; so does a
# package the host's release lacks, except on Debian testing, which changes
# daily: there the host is skipped, and the package named. Logs of each
# host: build/hosts/<host>.log.
set -euo pipefail
# All of it in one function, read whole before it runs: the file may change
# while a run takes its time.
main() {
cd "$(dirname "$0")/.."
project=$(pwd -P)

# host: suite architecture set-up profile, then what runs inside.
declare -A suite=([trixie-amd64]=trixie [testing-amd64]=testing [bookworm-arm64]=bookworm)
declare -A arch=([trixie-amd64]=amd64 [testing-amd64]=amd64 [bookworm-arm64]=arm64)
declare -A profile=([trixie-amd64]="" [testing-amd64]="" [bookworm-arm64]=--package-tests)
all_hosts=(trixie-amd64 testing-amd64 bookworm-arm64)
# Packages whose steps say themselves that they are skipped without them.
optional_packages=" wine wine64 octave-parallel "

mirror=http://deb.debian.org/debian
logs="$project/build/hosts"
max_age_days=7

fail() { echo "hosts: $*" >&2; exit 1; }
# The cache of roots, and mounting and entering one.
source scripts/hosts/roots.sh
trap unbind_all EXIT
trap 'exit 130' INT TERM

local run_start=$SECONDS
hosts=("$@")
[ ${#hosts[@]} -gt 0 ] || hosts=("${all_hosts[@]}")
for h in "${hosts[@]}"; do
  [ -n "${suite[$h]:-}" ] || fail "unknown host '$h' (hosts: ${all_hosts[*]})"
done
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mount)"
first_module=$(head -n 1 build/tintora_modules.txt 2>/dev/null || true)
[ -n "$first_module" ] && [ -f "build/octave/$first_module.mex" ] ||
  fail "build/octave/ has no module files: run scripts/test.sh first (with Octave's development files)"
mkdir -p "$logs" "$cache"

# --- Tools on this machine ----------------------------------------------------
need_tools=(debootstrap)
for h in "${hosts[@]}"; do
  [ "${arch[$h]}" = amd64 ] || need_tools+=(qemu-user-static binfmt-support)
done
missing=()
for p in "${need_tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "hosts: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
    fail "step 'tools': apt-get update failed (is Debian's archive reachable?)"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
    fail "step 'tools': cannot install ${missing[*]}"
fi

# Foreign architectures run through qemu-user-static, registered with the
# kernel's binfmt_misc (mounted here when the machine has not).
enable_emulation() {  # Debian architecture
  local qemu
  case "$1" in
    arm64) qemu=aarch64 ;;
    *) fail "step 'emulation': no emulator known for $1" ;;
  esac
  [ -d /proc/sys/fs/binfmt_misc ] || fail "step 'emulation': the kernel has no binfmt_misc"
  [ -f /proc/sys/fs/binfmt_misc/status ] ||
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc ||
    fail "step 'emulation': cannot mount binfmt_misc"
  [ -f "/proc/sys/fs/binfmt_misc/qemu-$qemu" ] || update-binfmts --enable "qemu-$qemu" >/dev/null ||
    fail "step 'emulation': cannot register qemu-$qemu with binfmt_misc"
}

# The project as it stands here (tracked and new files, and .git, so that
# the release steps find their commit), copied to /root/tintora in a root.
copy_project() {  # root
  local dest="$1/root/tintora"
  rm -rf "$dest"
  mkdir -p "$dest"
  { git ls-files -z --cached --others --exclude-standard; printf '.git\0'; } |
    tar --null -T - -cf - 2>/dev/null | tar -xf - -C "$dest"
}

# --- Roots --------------------------------------------------------------------
# What a root was made with: its release, architecture and package list.
# The packages the host needs are from the project's own set-up.
root_recipe() {  # host
  local h="$1"
  printf 'suite %s\narch %s\n' "${suite[$h]}" "${arch[$h]}"
  bash scripts/setup.sh --list ${profile[$h]}
}

# Makes the root of host when it is missing, old or made from another
# recipe. Returns 3 when Debian testing lacks a package the host needs.
make_root() {  # host
  local h="$1" dir="$cache/$1" root="$cache/$1/root" log="$logs/$1.log"
  local recipe stamp="$cache/$1/recipe"
  recipe=$(root_recipe "$h")
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ] &&
     [ -z "$(find "$stamp" -mtime +$max_age_days)" ]; then
    return 0
  fi
  echo "hosts: $h: making the root (Debian ${suite[$h]}, ${arch[$h]}) in $root"
  local start=$SECONDS
  rm -rf "$dir"
  mkdir -p "$dir"
  [ "${arch[$h]}" = amd64 ] || enable_emulation "${arch[$h]}"
  debootstrap --variant=minbase --arch="${arch[$h]}" "${suite[$h]}" "$root" "$mirror" >>"$log" 2>&1 ||
    fail "$h: step 'debootstrap ${suite[$h]} ${arch[$h]}' failed (is Debian's archive reachable? log: $log)"
  # Debian testing's Release file may carry an expired date.
  echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99tintora"
  copy_project "$root"
  bind_root "$root"
  local setup_status=0
  in_root "$root" bash /root/tintora/scripts/setup.sh ${profile[$h]} >>"$log" 2>&1 || setup_status=$?
  unbind_all
  [ $setup_status -eq 0 ] || fail "$h: step 'set-up in the root' failed (log: $log)"
  local unavailable
  unavailable=$(sed -n 's/^setup: this Debian release has no installable \(.*\); the steps.*/\1/p' "$log" | tail -1)
  local needed="" p
  for p in $unavailable; do
    [[ "$optional_packages" == *" $p "* ]] || needed+=" $p"
  done
  if [ -n "$needed" ]; then
    if [ "${suite[$h]}" = testing ]; then
      echo "hosts: $h: SKIPPED, Debian testing's archive has no installable$needed today"
      rm -rf "$dir"
      return 3
    fi
    fail "$h: step 'set-up in the root': Debian ${suite[$h]} has no installable$needed"
  fi
  [ -z "$unavailable" ] || echo "hosts: $h: Debian ${suite[$h]} has no installable $unavailable"
  printf '%s\n' "$recipe" >"$stamp"
  echo "hosts: $h: root made in $((SECONDS - start)) s"
}

# --- What runs inside ---------------------------------------------------------
hashes_here="$logs/hashes-this-machine.txt"
hash_calls() {  # module folder, output file, [flip] -- run with octave-cli of the current root
  printf "addpath('%s'); addpath('%s'); real_data_hashes('%s', '%s', '%s'%s); exit(0);" \
    tests/hosts octave "$1" testdata "$2" "${3:+, true}"
}

# Hosts that build nothing themselves (everything there runs emulated) take
# the Octave package, the result calls and the module list from this build.
declare -A takes_package=([bookworm-arm64]=1)
copy_package() {  # root
  local dest="$1/root/tintora/build"
  cmake --build build --target octave_package >/dev/null || fail "step 'the Octave package' failed here"
  mkdir -p "$dest/package"
  cp build/package/tintora-*.tar.gz "$dest/package/"
  cp -r build/octave_results build/tintora_modules.txt "$dest/"
}

run_host() {  # host
  local h="$1" root="$cache/$1/root" log="$logs/$1.log" start=$SECONDS
  copy_project "$root"
  [ -z "${takes_package[$h]:-}" ] || copy_package "$root"
  bind_root "$root"
  local status=0
  in_root "$root" bash -c "cd /root/tintora && bash scripts/hosts/inside.sh $h" >>"$log" 2>&1 || status=$?
  unbind_all
  grep '^inside:' "$log" | sed "s/^inside:/hosts: $h:/" || true
  if [ $status -ne 0 ]; then
    echo "hosts: $h: FAILED after $((SECONDS - start)) s; the end of $log:" >&2
    tail -40 "$log" >&2
    return 1
  fi
  cp "$root/root/tintora/build/hosts/hashes.txt" "$logs/hashes-$h.txt"
  if ! diff -u "$hashes_here" "$logs/hashes-$h.txt" >"$logs/hashes-$h.diff"; then
    echo "hosts: $h: FAILED: its results differ from this machine's (diff: $logs/hashes-$h.diff)" >&2
    head -20 "$logs/hashes-$h.diff" >&2
    return 1
  fi
  echo "hosts: $h: passed, $(wc -l <"$hashes_here") real-data results identical to this machine's ($((SECONDS - start)) s)"
}

# This machine's hashes, and the proof that one changed bit is caught.
octave-cli --norc --no-history -q --eval "$(hash_calls build/octave "$hashes_here")" >/dev/null
octave-cli --norc --no-history -q --eval "$(hash_calls build/octave "$logs/hashes-flipped.txt" flip)" >/dev/null
if cmp -s "$hashes_here" "$logs/hashes-flipped.txt"; then
  fail "one bit changed in one result, and the hashes did not change: the comparison would catch nothing"
fi
echo "hosts: this machine: $(wc -l <"$hashes_here") real-data results hashed; one flipped bit changes them (checked)"

# The roots are made side by side (each mostly waits for the archive or,
# emulated, for its own core), then the hosts run one after the other.
local pids=() h status
for h in "${hosts[@]}"; do
  : >"$logs/$h.log"
  ( trap unbind_all EXIT; make_root "$h" ) &
  pids+=($!)
done
failed=()
skipped=()
local ready=()
for i in "${!hosts[@]}"; do
  h="${hosts[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  case $status in
    0) ready+=("$h") ;;
    3) skipped+=("$h") ;;
    *) failed+=("$h") ;;
  esac
done
for h in "${ready[@]}"; do
  [ "${arch[$h]}" = amd64 ] || enable_emulation "${arch[$h]}"
  run_host "$h" || failed+=("$h")
done

local total=$((SECONDS - run_start))
summary="hosts: $(( ${#hosts[@]} - ${#failed[@]} - ${#skipped[@]} )) passed, ${#failed[@]} failed"
[ ${#skipped[@]} -eq 0 ] || summary+=", ${#skipped[@]} skipped"
echo "hosts: the matrix took $total s$([ ${#skipped[@]} -eq 0 ] || echo "; skipped: ${skipped[*]}")"
echo "$summary"
[ ${#failed[@]} -eq 0 ] || fail "failed: ${failed[*]}"
}
main "$@"
