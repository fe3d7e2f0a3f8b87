#!/usr/bin/env bash
# Times the program with its window shown against cp -r and rsync -r (small
# and tiny files also against cp into one flat folder), interleaved round by
# round, each peer made durable the way the program is, on its target only
# (sync -f TARGET, and the image file's own flush where the medium is an
# image; never a global sync), on media made fresh for the run: an ext4 image
# on a loop device, a tmpfs, an exFAT image through exfat-fuse (and FAT32 and
# exFAT through the kernel's own drivers where the kernel has them); then on
# a stick (ext4 and exFAT images on a loop device throttled to 10 and 30
# MB/s): the fill against cp -r and the medium's own limit, "Abbruch" pressed
# at random moments, the longest time the window went unserviced; then the
# drain and the abort of long lists, the drain of a medium run full and the
# scan against find. With --before, an older build's driver is timed in the
# same rounds. Prints min and median of paired ratios as Markdown tables,
# with the machine and its load. Not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<EOF
usage: scripts/benchmark.sh [options]
  --quick         a few minutes: 2 rounds, libraries a tenth of the size
  --rounds R      rounds of every timed step (default 5)
  --dir DIR       folder for the libraries, the ext4 targets and the exFAT
                  image (default: \${TMPDIR:-/tmp}); everything made there is removed
  --no-exfat      leave the exFAT medium out
  --no-stick      leave the throttled sticks out
  --stick-rounds R  rounds on each stick (default 3)
  --build DIR     use fill_bench from this build directory instead of building
  --before DIR    also time fill_bench from this build directory (an older
                  build), interleaved with the program, as "before"
  --cpus LIST     pin the benchmark and everything it starts to these CPUs
                  (taskset -c LIST)
EOF
}

dir=${TMPDIR:-/tmp} rounds=5 quick=0 exfat=1 stick=1 stick_rounds=3 build="" before="" cpus=""
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 ;;
    --rounds) rounds=$2; shift ;;
    --dir) dir=$2; shift ;;
    --no-exfat) exfat=0 ;;
    --no-stick) stick=0 ;;
    --stick-rounds) stick_rounds=$2; shift ;;
    --build) build=$2; shift ;;
    --before) before=$2; shift ;;
    --cpus) cpus=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
  shift
done
[ -z "$build" ] || build=$(cd "$build" && pwd)
[ -z "$before" ] || before=$(cd "$before" && pwd)
args=(--rounds "$rounds" --stick-rounds "$stick_rounds" --dir "$dir" --build "${build:-}" --before "${before:-}")
[ "$quick" = 1 ] && args+=(--quick)
[ "$exfat" = 0 ] && args+=(--no-exfat)
[ "$stick" = 0 ] && args+=(--no-stick)
if [ -n "$cpus" ] && [ -z "${KALVORIN_BENCH_PINNED:-}" ]; then
  echo "== pinned to CPUs $cpus"
  exec env KALVORIN_BENCH_PINNED="$cpus" taskset -c "$cpus" bash "$0" "${args[@]}"
fi

# A tmpfs needs a mount: an ordinary user gets one in a user namespace of
# its own, where loop devices (and so exFAT) are out of reach.
if [ "$(id -u)" -ne 0 ]; then
  echo "== not root: running inside a user and mount namespace (no exFAT there)"
  exec unshare --user --map-root-user --mount env KALVORIN_BENCH_USERNS=1 \
    bash "$0" "${args[@]}" --no-exfat --no-stick
fi
# As root, the mounts go into a mount namespace of their own: a namespace
# another program makes meanwhile would otherwise copy them and keep their
# loop devices busy after the benchmark is over.
if [ -z "${KALVORIN_BENCH_PRIVATE:-}" ] && [ -z "${KALVORIN_BENCH_USERNS:-}" ]; then
  exec unshare --mount --propagation private env KALVORIN_BENCH_PRIVATE=1 bash "$0" "${args[@]}"
fi

music_files=400 small_files=20000 many_files=100000 counts="20000 100000 200000"
stick_files=40 stick_rates="10 30" stick_mib=512 presses=2
tmpfs_size=3g image_gib=3
if [ "$quick" = 1 ]; then
  [ "$rounds" = 5 ] && rounds=2
  [ "$stick_rounds" = 3 ] && stick_rounds=1
  music_files=40 small_files=2000 many_files=10000 counts="2000 10000 20000"
  stick_files=10 tmpfs_size=512m image_gib=1
fi

missing=()
for tool in cmake g++ Xvfb find cp rsync awk sort; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -x /usr/bin/time ] || missing+=("/usr/bin/time")
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing: ${missing[*]}; scripts/setup.sh installs them" >&2
  exit 1
fi
if [ "$exfat" = 1 ] && ! command -v mount.exfat-fuse >/dev/null; then
  echo "== exFAT skipped: mount.exfat-fuse is missing (scripts/setup.sh installs it)"
  exfat=0
fi

if [ -z "$build" ]; then
  build=$root/build-bench
  echo "== building fill_bench in $build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j 6 --target fill_bench >/dev/null
fi
driver=$build/bench/fill_bench
before_driver=""
if [ -n "$before" ]; then
  before_driver=$before/bench/fill_bench
  [ -x "$before_driver" ] || { echo "no fill_bench in $before/bench" >&2; exit 1; }
fi

# Other work on the machine shows in the spread; the load says how much there was.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== starting Xvfb"
source "$root/scripts/xvfb.sh"
source "$root/scripts/stick.sh"
start_xvfb
work=$(mktemp -d "$dir/kalvorin-bench.XXXXXX")
declare -A loops  # medium -> its loop device
cleanup() {
  echo "== removing $work"
  stick_remove_all
  local m
  for m in ext4 exfat fat32 exfat-kernel tmpfs; do
    mountpoint -q "$work/$m" 2>/dev/null && umount "$work/$m"
    [ -z "${loops[$m]:-}" ] || losetup -d "${loops[$m]}"
  done
  rm -rf "$work"
  kill "${XVFB_PID:-}" 2>/dev/null || true
}
trap cleanup EXIT
lib=$work/library

# --- helpers -----------------------------------------------------------------
now() { echo "$EPOCHREALTIME"; }
since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
# "min / median / max" of the numbers given.
stats() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3g / %.3g / %.3g", v[1], m, v[NR] }'
}
# The median alone, and the min alone, for ratios.
median() { stats "$@" | awk '{ print $3 }'; }
minimum() { stats "$@" | awk '{ print $1 }'; }
ratio() { calc "%.2f" "$1 / $2"; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "met" : "missed") }'; }
# A target made fresh and empty on medium m, with the last step's writes on the medium.
fresh_target() { rm -rf "$2"; durable "$1" "$(dirname "$2")"; mkdir "$2"; }
count_files() { find "$1" -type f | wc -l; }
check_copies() {
  local got; got=$(count_files "$2")
  [ "$got" = "$3" ] || { echo "$1 went wrong: $got of $3 files in $2" >&2; exit 1; }
}
check_run() {
  local status; status=$(sed -n 's/.*status="\(.*\)"/\1/p' <<<"$2")
  # "Fertig!" with its counts, and nothing passed over.
  case $status in
    *übersprungen*) ;;
    Fertig!*) return 0 ;;
  esac
  echo "$1 went wrong: $2" >&2
  exit 1
}

# --- libraries -----------------------------------------------------------------
echo "== making the libraries in $lib"
mkdir -p "$lib/music" "$lib/many"
half=$(( music_files / 2 ))
"$driver" make-library "$lib/music/A" "$half" 3072 6144 0
"$driver" make-library "$lib/music/B" "$(( music_files - half ))" 3072 6144 "$half"
"$driver" make-library "$lib/small" "$small_files" 10 100
"$driver" make-library "$lib/stick" "$stick_files" 3072 6144 0
"$driver" make-library "$lib/many/A" "$many_files" 1 1 0
"$driver" make-library "$lib/many/B" "$many_files" 1 1 "$many_files"
for w in music small many stick; do
  echo "   $w: $(count_files "$lib/$w") files, $(du -sh "$lib/$w" | cut -f1)"
done
# Every side reads from the page cache: the source medium is not what is timed.
find "$lib" -type f -print0 | xargs -0 cat >/dev/null
sync -f "$lib"

# --- media ---------------------------------------------------------------------
# Every medium is made fresh for the run, so that nobody else's writes share
# its flushes. An image on a loop device is made in the work folder; ext4
# with lazy initialisation off (the kernel would go on writing inode tables
# in the background).
declare -A medium_text
media=()
can_loop=1
[ -z "${KALVORIN_BENCH_USERNS:-}" ] || can_loop=0
image_medium() { # MEDIUM DESCRIPTION MKFS... ; then the mount command follows
  local m=$1 text=$2; shift 2
  truncate -s "${image_gib}G" "$work/$m.img"
  "$@" "$work/$m.img" >/dev/null
  loops[$m]=$(losetup -f --show "$work/$m.img")
  mkdir "$work/$m"
  medium_text[$m]="$text, ${image_gib} GiB image on a loop device"
}
# A file system type the running kernel offers (loaded on demand where it can be).
kernel_has() {
  command -v modprobe >/dev/null && modprobe -q "$1" 2>/dev/null
  grep -qw "$1" /proc/filesystems
}
skipped_media=()
if [ "$can_loop" = 1 ]; then
  image_medium ext4 "ext4" mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0
  mount "${loops[ext4]}" "$work/ext4"
  media+=(ext4)
else
  mkdir "$work/ext4"
  skipped_media+=("ext4 image (needs root for a loop device; the drain, abort and scan use a folder on $(df -PT "$work" | awk 'NR == 2 { print $2 }'))")
fi
mkdir "$work/tmpfs"
mount -t tmpfs -o "size=$tmpfs_size" tmpfs "$work/tmpfs"
media+=(tmpfs)
medium_text[tmpfs]="tmpfs of $tmpfs_size"
if [ "$exfat" = 1 ] && [ "$can_loop" = 1 ]; then
  image_medium exfat "exFAT through exfat-fuse" mkfs.exfat
  mount.exfat-fuse "${loops[exfat]}" "$work/exfat" >/dev/null 2>&1
  media+=(exfat)
  if kernel_has exfat; then
    image_medium exfat-kernel "exFAT through the kernel's driver" mkfs.exfat
    mount -t exfat "${loops[exfat-kernel]}" "$work/exfat-kernel"
    media+=(exfat-kernel)
  else
    skipped_media+=("exFAT through the kernel's driver (this kernel has none)")
  fi
  if kernel_has vfat && command -v mkfs.vfat >/dev/null; then
    image_medium fat32 "FAT32 through the kernel's driver" mkfs.vfat -F 32
    mount -t vfat "${loops[fat32]}" "$work/fat32"
    media+=(fat32)
  else
    skipped_media+=("FAT32 through the kernel's driver (this kernel has no vfat, or mkfs.vfat is missing)")
  fi
else
  skipped_media+=("exFAT, FAT32 (--no-exfat, or not root)")
fi
for m in "${media[@]}"; do echo "== medium $m: ${medium_text[$m]}"; done
for m in "${skipped_media[@]}"; do echo "== skipped: $m"; done

sources_of() {
  case $1 in
    music) echo "$lib/music/A $lib/music/B" ;;
    small) echo "$lib/small" ;;
    many) echo "$lib/many/A" ;;
    stick) echo "$lib/stick" ;;
  esac
}
files_of() {
  case $1 in
    music) echo "$music_files" ;; small) echo "$small_files" ;;
    many) echo "$many_files" ;; stick) echo "$stick_files" ;;
  esac
}
# The tools a workload is timed with: small and tiny files also against cp
# writing one flat folder, as the program does; the older build where given.
tools_of() {
  local tools="program"
  [ -z "$before_driver" ] || tools+=" before"
  case $1 in
    music|small) echo "$tools cp rsync flat" ;;
    many) echo "$tools cp flat" ;;
    stick) echo "$tools cp" ;;
    *) echo "$tools cp rsync" ;;
  esac
}

# Made durable the way the program makes its copies, on the target only:
# sync -f (syncfs of the target's file system), and where medium m is an
# image on a loop device, the image file's own flush, which the program's
# flush of the folder reaches through the loop device (without it, up to a
# quarter second of writing stayed in the image's page cache). A global sync
# would wait for every other writer on the machine too.
durable() { # MEDIUM TARGET
  sync -f "$2"
  local image=$work/$1.img
  [ -f "$image" ] || image=${STICK_IMAGES[$work/$1]:-}
  [ -z "$image" ] || sync "$image"
}
# How the peers' copies on medium m were made durable, for the tables.
durability_of() {
  if [ -f "$work/$1.img" ] || [ -n "${STICK_IMAGES[$work/$1]:-}" ]; then
    echo "sync -f + image fsync"
  else
    echo "sync -f"
  fi
}

# One timed copy of workload w onto medium m by tool t; prints seconds. For
# the program, the longest time its window went unserviced goes to the file
# $work/gap.
time_copy() {
  local t=$1 w=$2 m=$3 target=$work/$3/t start out bin=$driver
  local -a src; read -ra src <<<"$(sources_of "$w")"
  fresh_target "$m" "$target"
  case $t in
    program|before)
      [ "$t" = program ] || bin=$before_driver
      out=$("$bin" fill "${src[0]}" "$target" shown "${src[@]:1}")
      check_run "$t on $w/$m" "$out"
      field longest_gap "$out" >"$work/gap"
      field fill_seconds "$out" ;;
    cp)
      start=$(now); cp -r "${src[@]}" "$target/"; durable "$m" "$target"; since "$start" ;;
    rsync)
      start=$(now); rsync -r "${src[@]}" "$target/"; durable "$m" "$target"; since "$start" ;;
    flat)
      start=$(now); find "${src[@]}" -type f -exec cp -t "$target/" {} +; durable "$m" "$target"; since "$start" ;;
  esac
  check_copies "$t on $w/$m" "$target" "$(files_of "$w")"
}

# --- side by side ----------------------------------------------------------------
# One untimed copy of each workload onto each fresh medium first: the first
# use of a medium reads its inode tables and waits for what mkfs left in the
# image's page cache, and no tool should pay for that alone.
echo "== warming up every medium with one untimed cp -r of each workload"
for m in "${media[@]}"; do
  for w in music small many; do
    [ "$w" != many ] || [ "$m" = ext4 ] || continue
    fresh_target "$m" "$work/$m/t"
    read -ra src <<<"$(sources_of "$w")"
    cp -r "${src[@]}" "$work/$m/t/"
    durable "$m" "$work/$m/t"
  done
  rm -rf "$work/$m/t"; durable "$m" "$work/$m"
done

declare -A times gaps
echo "== side by side: ${media[*]} x music, small x $(tools_of small), $rounds rounds"
for round in $(seq "$rounds"); do
  for m in "${media[@]}"; do
    for w in music small; do
      # Each round starts with another tool, so that none always follows the same one.
      read -ra tools <<<"$(tools_of "$w")"
      shift_by=$(( (round - 1) % ${#tools[@]} ))
      order=("${tools[@]:shift_by}" "${tools[@]:0:shift_by}")
      line="   round $round, $w on $m:"
      for t in "${order[@]}"; do
        s=$(time_copy "$t" "$w" "$m")
        times[$t,$w,$m]="${times[$t,$w,$m]:-} $s"
        [ "$t" = program ] && gaps[$w,$m]="${gaps[$w,$m]:-} $(cat "$work/gap")"
        line+=" $t $s s"
      done
      echo "$line"
    done
    rm -rf "$work/$m/t"; durable "$m" "$work/$m"
  done
done

# --- a stick -----------------------------------------------------------------------
# Every copy on the medium is whole: its size is that of the source file of
# its name (the program's names carry a number in front).
check_whole() {
  awk -v what="$1" 'NR == FNR { size[$1] = $2; next }
    { name = $1; if (!(name in size)) sub(/^[0-9]+-/, "", name)
      if (size[name] != $2) { print what " left a copy that is not whole: " $1 > "/dev/stderr"; bad = 1 } }
    END { exit bad }' FS='\t' <(find "$2" -type f -printf '%f\t%s\n') <(find "$3" -type f -printf '%f\t%s\n')
}
declare -A stick_loops sgaps sabort spress
sticks=()
stick_note=""
if [ "$stick" = 1 ]; then
  stick_note=$(stick_missing)
  [ -z "${KALVORIN_BENCH_USERNS:-}" ] || stick_note="needs root for a loop device"
fi
if [ "$stick" = 1 ] && [ -z "$stick_note" ]; then
  for fs in ext4 exfat; do
    stick_make "$fs" "$stick_mib" "$work/stick-$fs.img" "$work/stick-$fs"
    stick_loops[$fs]=$STICK_LOOP
    sticks+=("stick-$fs")
    echo "== medium stick-$fs: $stick_mib MiB $fs image on $STICK_LOOP, writes throttled to ${stick_rates// /, } MB/s"
  done
  echo "== on a stick: $stick_files files of 3-6 MiB, program and cp -r + sync, $presses presses of \"Abbruch\" a round, $stick_rounds rounds"
  for round in $(seq "$stick_rounds"); do
    for rate in $stick_rates; do
      for fs in ext4 exfat; do
        m=stick-$fs k=$fs,$rate
        stick_throttle "${stick_loops[$fs]}" $(( rate * 1000000 ))
        read -ra tools <<<"$(tools_of stick)"
        shift_by=$(( (round - 1) % ${#tools[@]} ))
        order=("${tools[@]:shift_by}" "${tools[@]:0:shift_by}")
        line="   round $round, $m at $rate MB/s:"
        for t in "${order[@]}"; do
          s=$(time_copy "$t" stick "$m")
          times[$t,stick,$k]="${times[$t,stick,$k]:-} $s"
          [ "$t" = program ] && sgaps[$k]="${sgaps[$k]:-} $(cat "$work/gap")"
          [ "$t" = cp ] || check_whole "$t on $m" "$lib/stick" "$work/$m/t"
          line+=" $t $s s"
        done
        # "Abbruch" at a random moment of a fill as long as the one just timed.
        full=${times[program,stick,$k]##* }
        for _ in $(seq "$presses"); do
          after=$(awk -v f="$full" -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.3 + (0.9 * f - 0.3) * r / 32767 }')
          fresh_target "$m" "$work/$m/t"
          out=$("$driver" abort-at "$after" "$work/$m/t" "$lib/stick")
          check_run "abort on $m" "$out"
          # A press the window never took before its rest (it was not serviced
          # again) still counts from its moment.
          [ "$(field temporaries "$out")" = 0 ] || { echo "abort on $m left temporary files: $out" >&2; exit 1; }
          check_whole "abort on $m" "$lib/stick" "$work/$m/t"
          sabort[$k]="${sabort[$k]:-} $(field abort_seconds "$out")"
          sgaps[$k]="${sgaps[$k]} $(field longest_gap "$out")"
          spress[$k]="${spress[$k]:-} $after"
          line+=", press at $after s: rest $(field abort_seconds "$out") s"
        done
        stick_throttle "${stick_loops[$fs]}" 0
        rm -rf "$work/$m/t"; durable "$m" "$work/$m"
        echo "$line, longest gap ${sgaps[$k]##* } s"
      done
    done
  done
  for fs in ext4 exfat; do stick_remove "$work/stick-$fs"; done
elif [ "$stick" = 1 ]; then
  echo "== sticks skipped: $stick_note"
fi

# --- long lists --------------------------------------------------------------------
declare -A drains aborts answers
echo "== drain (window shown, \"Zielmedium voll.\" to rest) and abort (press at pass 0 to rest), $rounds rounds"
abort_sources() {
  case $1 in
    "$(echo "$counts" | awk '{ print $1 }')") echo "$lib/small" ;;
    "$(echo "$counts" | awk '{ print $2 }')") echo "$lib/many/A" ;;
    *) echo "$lib/many/A $lib/many/B" ;;
  esac
}
for round in $(seq "$rounds"); do
  for n in $counts; do
    out=$("$driver" drain "$n" "$work/ext4" shown)
    [ "$(field left "$out")" = 0 ] || { echo "drain went wrong: $out" >&2; exit 1; }
    drains[$n]="${drains[$n]:-} $(field drain_seconds "$out")"
    fresh_target ext4 "$work/ext4/t"
    read -ra src <<<"$(abort_sources "$n")"
    out=$("$driver" abort "$work/ext4/t" "${src[@]}")
    check_run "abort of $n" "$out"
    [ "$(field left "$out")" = 0 ] || { echo "abort went wrong: $out" >&2; exit 1; }
    aborts[$n]="${aborts[$n]:-} $(field abort_seconds "$out")"
    answers[$n]="${answers[$n]:-} $(field answer_seconds "$out")"
    echo "   round $round, $n: drain ${drains[$n]##* } s," \
         "abort $(field abort_seconds "$out") s (answered in $(field answer_seconds "$out") s)"
  done
done
first=${counts%% *} last=${counts##* }

# A medium that runs full with a minimum of 0: every candidate left after
# the last copy is taken off, none of them opened.
echo "== drain of $(( 2 * many_files )) candidates onto an 8 MiB tmpfs that runs full, minimum 0, $rounds rounds"
mkdir "$work/full"
fulls=()
for round in $(seq "$rounds"); do
  mount -t tmpfs -o size=8m tmpfs "$work/full"
  out=$("$driver" fill-full "$work/full" "$lib/many/A" "$lib/many/B")
  umount "$work/full"
  check_run "drain of a full medium" "$out"
  fulls+=("$(field last_copy_to_rest "$out")")
  echo "   round $round: $(field copies "$out") copies, last copy to rest ${fulls[-1]} s"
done
rss_first=$(/usr/bin/time -f "maxrss_kib=%M" "$driver" drain "$first" "$work/ext4" 2>&1)
rss_last=$(/usr/bin/time -f "maxrss_kib=%M" "$driver" drain "$last" "$work/ext4" 2>&1)
per_candidate=$(calc "%.0f" "($(field maxrss_kib "$rss_last") - $(field maxrss_kib "$rss_first")) * 1024 / ($last - $first)")

many_media=()
[ "$can_loop" = 0 ] || many_media=(ext4)
for m in "${many_media[@]}"; do
  read -ra tools <<<"$(tools_of many)"
  echo "== fill of $many_files files of 1 KiB on $m: ${tools[*]}, $rounds rounds"
  for round in $(seq "$rounds"); do
    shift_by=$(( (round - 1) % ${#tools[@]} ))
    order=("${tools[@]:shift_by}" "${tools[@]:0:shift_by}")
    line="   round $round:"
    for t in "${order[@]}"; do
      s=$(time_copy "$t" many "$m")
      times[$t,many,$m]="${times[$t,many,$m]:-} $s"
      line+=" $t $s s"
    done
    echo "$line"
  done
  rm -rf "$work/$m/t"
done

echo "== scan of $(( 2 * many_files )) files against find -type f, $rounds rounds"
mkdir "$work/empty"
scans=() finds=() starts=()
for round in $(seq "$rounds"); do
  out=$("$driver" scan "$lib/many" 1)
  [ "$(field candidates "$out")" = $(( 2 * many_files )) ] || { echo "scan went wrong: $out" >&2; exit 1; }
  scans+=("$(field scan_seconds "$out")")
  start=$(now); find "$lib/many" -type f >/dev/null; finds+=("$(since "$start")")
  start=$(now); find "$work/empty" -type f >/dev/null; starts+=("$(since "$start")")
done
# find runs as a process of its own; its start is taken off, as the scan is
# timed inside the running program.
find_start=$(minimum "${starts[@]}")
finds_net=()
for f in "${finds[@]}"; do finds_net+=("$(calc "%.4f" "$f - $find_start")"); done

# --- results -------------------------------------------------------------------------
# "min / median" of the ratios a / b of two lists, round by round (a round
# times both tools one after the other, so the pair shares its moment's load).
paired() {
  local -a a b r=()
  local i
  read -ra a <<<"$1"; read -ra b <<<"$2"
  [ ${#a[@]} -gt 0 ] && [ ${#a[@]} = ${#b[@]} ] || { echo "-"; return; }
  for i in "${!a[@]}"; do r+=("$(calc "%.4f" "${a[$i]} / ${b[$i]}")"); done
  stats "${r[@]}" | awk -F' / ' '{ printf "%.2f / %.2f", $1, $2 }'
}
paired_median() { paired "$1" "$2" | awk -F' / ' '{ print $2 }'; }
# "min / median" seconds of a list, or "-" for none.
min_median() {
  [ -n "${1// /}" ] || { echo "-"; return; }
  local -a v; read -ra v <<<"$1"
  stats "${v[@]}" | awk -F' / ' '{ print $1 " / " $2 }'
}
# The target of a row and how it is judged: small files on exFAT-FUSE against
# the flat cp; every other row within 1.05 of its cp -r, or faster than the
# older build where one was timed.
row_target() { # WORKLOAD MEDIUM PROGRAM CP FLAT BEFORE
  if [ "$1,$2" = small,exfat ]; then
    echo "flat cp: at most 1.0, $(verdict "$(paired_median "$3" "$5")" 1.0)"
  elif [ "$(verdict "$(paired_median "$3" "$4")" 1.05)" = met ]; then
    echo "cp: at most 1.05, met"
  elif [ -n "$6" ] && [ "$(verdict "$(paired_median "$3" "$6")" 1.0)" = met ]; then
    echo "cp: at most 1.05, missed; faster than before"
  else
    echo "cp: at most 1.05, missed"
  fi
}
echo
echo "== results"
echo
echo "Machine: $(nproc --all) CPUs ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1))," \
     "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) RAM," \
     "Linux $(uname -r), FLTK $(dpkg-query -W -f='${Version}' libfltk1.3 2>/dev/null || echo '?')," \
     "Xvfb, $(cp --version | head -n1), $(rsync --version | head -n1 | awk '{ print $1, $2, $3 }')" \
     "${KALVORIN_BENCH_PINNED:+, pinned to CPUs $KALVORIN_BENCH_PINNED}." \
     "Every medium made fresh for this run. Seconds, min / median of $rounds rounds; ratios are min / median" \
     "of the rounds' paired ratios. The program is timed inside its process from the start button to the" \
     "window drawn at rest, cp and rsync with their start and the flush of their target."
echo "Load average (1, 5, 15 min) at the start: $load_before; at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
echo "Workloads: music $music_files files of 3-6 MiB in two trees, small $small_files files of 10-100 KiB," \
     "tiny $many_files files of 1 KiB."
for m in "${skipped_media[@]}"; do echo "Not measured: $m."; done
echo
echo "| workload | medium | peers made durable by | program | before | cp -r | rsync -r | flat cp -t | program / cp -r | program / flat cp -t | program / before | target | longest time without a redraw |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for w in music small many; do
  for m in "${media[@]}"; do
    [ -n "${times[program,$w,$m]:-}" ] || continue
    p=${times[program,$w,$m]} b=${times[before,$w,$m]:-} c=${times[cp,$w,$m]:-}
    r=${times[rsync,$w,$m]:-} f=${times[flat,$w,$m]:-}
    gmax=-
    [ -z "${gaps[$w,$m]:-}" ] || gmax="$(printf '%s\n' ${gaps[$w,$m]} | sort -g | tail -n1 | xargs printf '%.3f') s"
    name=$w; [ "$w" != many ] || name="tiny (1 KiB)"
    echo "| $name | ${medium_text[$m]} | $(durability_of "$m") | $(min_median "$p") | $(min_median "$b") |" \
         "$(min_median "$c") | $(min_median "$r") | $(min_median "$f") | $(paired "$p" "$c") | $(paired "$p" "$f") |" \
         "$(paired "$p" "$b") | $(row_target "$w" "$m" "$p" "$c" "$f" "$b") | $gmax |"
  done
done
if [ ${#sticks[@]} -gt 0 ]; then
  stick_bytes=$(du -sb --apparent-size "$lib/stick" | cut -f1)
  echo
  echo "On a stick: $stick_files files of 3-6 MiB ($stick_bytes bytes) onto a $stick_mib MiB image on a loop device whose writes the root blkio cgroup throttles; ext4 made with lazy initialisation off, exFAT through exfat-fuse; $stick_rounds rounds, \"Abbruch\" pressed $presses times a round at random moments (from 0.3 s to 0.9 of the fill's time). The medium's limit is its bytes at the throttled rate; cp -r is made durable by sync -f and the image file's fsync."
  echo
  echo "| medium | MB/s | program | before | cp -r | the medium's limit | program / limit | cp -r / limit | program / cp -r | program / before | press of \"Abbruch\" to the window at rest, max / median | longest time without a redraw, max / median |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
  for rate in $stick_rates; do
    for fs in ext4 exfat; do
      k=$fs,$rate
      p=${times[program,stick,$k]} b=${times[before,stick,$k]:-} c=${times[cp,stick,$k]}
      limit=$(calc "%.3f" "$stick_bytes / ($rate * 1000000)")
      lim=""; for _ in $p; do lim+=" $limit"; done
      read -ra a <<<"${sabort[$k]}"; read -ra g <<<"${sgaps[$k]}"
      amax=$(printf '%s\n' "${a[@]}" | sort -g | tail -n1)
      gmax=$(printf '%s\n' "${g[@]}" | sort -g | tail -n1)
      echo "| $fs | $rate | $(min_median "$p") | $(min_median "$b") | $(min_median "$c") | $limit |" \
           "$(paired "$p" "$lim") (at most 1.02: $(verdict "$(paired_median "$p" "$lim")" 1.02)) | $(paired "$c" "$lim") |" \
           "$(paired "$p" "$c") | $(paired "$p" "$b") |" \
           "$(calc "%.3g" "$amax") / $(median "${a[@]}") s (at most 0.5: $(verdict "$amax" 0.5)) |" \
           "$(calc "%.3g" "$gmax") / $(median "${g[@]}") s (at most 0.15: $(verdict "$gmax" 0.15)) |"
    done
  done
elif [ "$stick" = 1 ]; then
  echo
  echo "Sticks: skipped ($stick_note)."
fi
echo
echo "| figure | min / median / max | target |"
echo "|---|---|---|"
for n in $counts; do
  read -ra d <<<"${drains[$n]}"
  echo "| drain of $n, \"Zielmedium voll.\" to the window at rest | $(stats "${d[@]}") s |" \
       "$([ "$n" = "$last" ] && echo "at most 1 s: $(verdict "$(median "${d[@]}")" 1)") |"
done
echo "| drain of $(( 2 * many_files )) candidates, minimum 0, onto an 8 MiB tmpfs that runs full: the last copy to the window at rest | $(stats "${fulls[@]}") s | at most 0.5 s: $(verdict "$(median "${fulls[@]}")" 0.5) |"
for n in $counts; do
  read -ra a <<<"${aborts[$n]}"; read -ra q <<<"${answers[$n]}"
  echo "| abort of $n, press to the window at rest (to the first drained pass) | $(stats "${a[@]}") s ($(stats "${q[@]}") s) |" \
       "$([ "$n" = "$last" ] && echo "at most 1 s: $(verdict "$(median "${a[@]}")" 1)") |"
done
srat=$(ratio "$(median "${scans[@]}")" "$(median "${finds_net[@]}")")
echo "| scan of $(( 2 * many_files )): program; find -type f (its start, $find_start s, taken off) |" \
     "$(stats "${scans[@]}") s; $(stats "${finds_net[@]}") s; ratio $(ratio "$(minimum "${scans[@]}")" "$(minimum "${finds_net[@]}")") / $srat |" \
     "at most 1.0: $(verdict "$srat" 1.0) |"
echo "| peak memory per candidate (drain of $last against $first, no window) | $per_candidate bytes | at most 288 |"
