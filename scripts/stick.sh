# Sourced: a medium as slow as a USB stick. An ext4 or exFAT image on a loop
# device whose writes the root blkio cgroup throttles (root only, cgroup v1).
#   stick_make FS MIB IMAGE DIR   makes the image, mounts it on DIR; sets STICK_LOOP
#   stick_throttle LOOP BPS       writes of LOOP held to BPS bytes a second (0 lifts it)
#   stick_remove DIR              lifts the throttle, unmounts, frees the loop device
#   stick_remove_all              stick_remove of every stick made (for a trap)
# The caller arranges for stick_remove_all on every exit, failures included:
# a throttle left behind slows every later user of that loop device number.

STICK_THROTTLE=/sys/fs/cgroup/blkio/blkio.throttle.write_bps_device
declare -A STICK_LOOPS STICK_IMAGES

# Why no stick can be had here, or nothing.
stick_missing() {
  [ "$(id -u)" -eq 0 ] || { echo "a throttled loop device needs root"; return; }
  [ -w "$STICK_THROTTLE" ] || { echo "no blkio throttle at $STICK_THROTTLE (cgroup v1)"; return; }
  local tool
  for tool in losetup mkfs.ext4 mkfs.exfat mount.exfat-fuse; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; return; }
  done
}

stick_make() { # FS MIB IMAGE DIR
  local fs=$1 mib=$2 image=$3 dir=$4
  truncate -s "${mib}M" "$image"
  case $fs in
    # Without the lazy initialisation switched off, the kernel goes on
    # writing inode tables in the background and steals the stick's bandwidth.
    ext4) mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$image" ;;
    exfat) mkfs.exfat "$image" >/dev/null ;;
    *) echo "stick_make: no file system $fs" >&2; return 1 ;;
  esac
  STICK_LOOP=$(losetup -f --show "$image")
  STICK_LOOPS[$dir]=$STICK_LOOP
  STICK_IMAGES[$dir]=$image
  mkdir -p "$dir"
  case $fs in
    ext4) mount "$STICK_LOOP" "$dir" ;;
    exfat) mount.exfat-fuse "$STICK_LOOP" "$dir" >/dev/null 2>&1 ;;
  esac
}

stick_throttle() { # LOOP BPS
  echo "$(cat "/sys/block/$(basename "$1")/dev") $2" >"$STICK_THROTTLE"
}

stick_remove() { # DIR
  local dir=$1 loop=${STICK_LOOPS[$1]:-}
  [ -n "$loop" ] || return 0
  stick_throttle "$loop" 0 || true
  mountpoint -q "$dir" && { umount "$dir" || umount -l "$dir"; }
  losetup -d "$loop" || true
  rm -f "${STICK_IMAGES[$dir]}"
  unset "STICK_LOOPS[$dir]" "STICK_IMAGES[$dir]"
}

stick_remove_all() {
  local dir
  for dir in "${!STICK_LOOPS[@]}"; do stick_remove "$dir"; done
}
