#!/usr/bin/env bash
# The README's two commands on a bare Debian 12: builds a minimal root with
# mmdebstrap (essential packages and apt, nothing else), copies the working
# tree in (and ../shared beside it), and runs as root inside it
# `bash scripts/run.sh` (until its window shows on an Xvfb started out here,
# then closes it) and `bash scripts/test.sh`, then builds the Debian source
# package there with its tests. Prints each command's time; exits non-zero
# when one fails or any test skips. Needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
if [ "$(id -u)" -ne 0 ]; then
  echo "a chroot needs root; run as root: su -c 'bash scripts/test-bare-debian.sh'" >&2
  exit 1
fi
needed=()
for package in mmdebstrap xvfb xauth xdotool x11-xkb-utils; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || needed+=("$package")
done
if [ ${#needed[@]} -gt 0 ]; then
  echo "== installing ${needed[*]}: to make the root and show its window"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${needed[@]}"
fi

work=$(mktemp -d /var/tmp/kalvorin-bare-XXXXXX)
root=$work/root
mounts=()
# Every process whose root is ours was started in it: none may outlive it.
end_processes_inside() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill -9 "${proc#/proc/}" 2>/dev/null
  done
  return 0
}
cleanup() {
  local i
  [ -z "${XVFB_PID:-}" ] || kill "$XVFB_PID" 2>/dev/null || true
  end_processes_inside
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${mounts[i]}" 2>/dev/null || umount -R -l "${mounts[i]}" || true
  done
  # Only once nothing is mounted below it any more.
  if ! grep -qF " $root" /proc/self/mounts; then
    rm -rf "$work"
  else
    echo "still mounted below $root, left in place" >&2
  fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
bind() { # FROM TO
  mount --bind "$1" "$2"
  mounts+=("$2")
}
elapsed() { echo "$((SECONDS - $1)) s"; }

echo "== a bare Debian 12 root in $root (mmdebstrap --variant=apt bookworm)"
started=$SECONDS
mmdebstrap --quiet --variant=apt bookworm "$root"
echo "   made in $(elapsed "$started")"
# unshare --mount fails inside a chroot whose / is no mount point.
bind "$root" "$root"
bind /proc "$root/proc"
# With what is mounted below them (the blkio cgroup, /dev/pts, /dev/shm),
# as slaves: nothing unmounted in here reaches the machine's own.
for dir in sys dev; do
  mount --rbind "/$dir" "$root/$dir"
  mount --make-rslave "$root/$dir"
  mounts+=("$root/$dir")
done

source scripts/xvfb.sh
start_xvfb
trap cleanup EXIT  # start_xvfb put its own in place
display=${DISPLAY#:}
display=${display%%.*}
mkdir -p "$root/tmp/.X11-unix"
touch "$root/tmp/.X11-unix/X$display"
bind "/tmp/.X11-unix/X$display" "$root/tmp/.X11-unix/X$display"

echo "== copying $project (without its build folders and .git) into the root"
mkdir "$root/root/project"
(cd "$project" && tar cf - --exclude='./build*' --exclude=./.git .) | tar xf - -C "$root/root/project"
if [ -d "$project/../shared" ]; then
  cp -a "$project/../shared" "$root/root/shared"
fi
# As root, with nothing of this shell's environment but CI; the inner
# test.sh must not start another bare root.
inside() {
  chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root DISPLAY=":$display" CI="${CI:-}" KALVORIN_BARE_ROOT=1 \
    bash -c "cd /root/project && $1"
}

status=0
echo "== bash scripts/run.sh"
started=$SECONDS
inside 'exec bash scripts/run.sh' >"$work/run.log" 2>&1 &
run_pid=$!
window=""
# Set-up and the build come first: minutes on a slow line or 2 cores.
deadline=$((SECONDS + 1200))
while [ -z "$window" ] && kill -0 "$run_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
  sleep 1
  window=$(timeout 5 xdotool search --name '^mp3 Kalvorin$' 2>/dev/null | head -n1 || true)
done
if [ -n "$window" ]; then
  echo "   window after $(elapsed "$started"); closing it"
  xdotool key --window "$window" Escape 2>/dev/null || true
  run_status=0
  wait "$run_pid" || run_status=$?
  [ "$run_status" -eq 0 ] || { echo "FAILED: run.sh ended with status $run_status" >&2; status=1; }
else
  end_processes_inside
  wait "$run_pid" 2>/dev/null || true
  echo "FAILED: run.sh showed no window ($(elapsed "$started")):" >&2
  tail -n 40 "$work/run.log" >&2
  status=1
fi
echo "   run.sh: $(elapsed "$started")"

echo "== bash scripts/test.sh"
started=$SECONDS
test_status=0
inside 'bash scripts/test.sh' 2>&1 | tee "$work/test.log" || test_status=$?
echo "   test.sh: $(elapsed "$started"), status $test_status"
[ "$test_status" -eq 0 ] || status=1
skipped=$(grep -E '\*\*\*Skipped|Not Run|^SKIPPED|\] SKIP:' "$work/test.log" || true)
if [ -n "$skipped" ]; then
  echo "FAILED: tests skipped on the bare root:" >&2
  echo "$skipped" >&2
  status=1
fi
# The source package with its own tests, in a copy of its own: test.sh
# installed what it needs to build.
echo "== dpkg-buildpackage -us -uc -b, with its tests"
started=$SECONDS
if inside "mkdir -p /root/deb/mp3-kalvorin && tar cf - --exclude='./build*' . | tar xf - -C /root/deb/mp3-kalvorin &&
    cd /root/deb/mp3-kalvorin && DEB_BUILD_OPTIONS=parallel=\$(nproc) dpkg-buildpackage -us -uc -b" \
    >"$work/deb.log" 2>&1; then
  echo "   made $(cd "$root/root/deb" && ls ./*.deb | tr '\n' ' ')in $(elapsed "$started")"
else
  echo "FAILED: dpkg-buildpackage ($(elapsed "$started")):" >&2
  tail -n 40 "$work/deb.log" >&2
  status=1
fi
skipped=$(grep -E '\*\*\*Skipped|Not Run' "$work/deb.log" || true)
if [ -n "$skipped" ]; then
  echo "FAILED: tests skipped in dh_auto_test on the bare root:" >&2
  echo "$skipped" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "== both commands and the source package pass on a bare Debian 12"
exit $status
