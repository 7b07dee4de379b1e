# The roots of the hosts matrix, shared by its scripts (sourced): where they
# are kept, and mounting and entering one. The caller defines fail and
# unmounts with unbind_all when it is done (an EXIT trap).
cache=${TINTORA_HOSTS_CACHE:-/var/cache/tintora-hosts}

# /proc, /dev and /sys inside a root, recorded for unbind_all.
mounted=()
bind_root() {  # root
  local root="$1" m
  for m in proc dev dev/pts sys; do
    mkdir -p "$root/$m"
    case "$m" in
      proc) mount -t proc proc "$root/proc" ;;
      sys) mount -t sysfs sys "$root/sys" ;;
      *) mount --bind "/$m" "$root/$m" ;;
    esac || fail "step 'mount': cannot mount /$m in $root"
    mounted=("$root/$m" "${mounted[@]}")
  done
  cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
}
unbind_all() {
  local m
  for m in "${mounted[@]}"; do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || echo "hosts: could not unmount $m" >&2
  done
  mounted=()
}
in_root() {  # root command...
  local root="$1"
  shift
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb TINTORA_JOBS="${TINTORA_JOBS:-$(nproc)}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

