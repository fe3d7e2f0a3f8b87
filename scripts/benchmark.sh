#!/usr/bin/env bash
# Times the program with its window shown against cp -r + sync and rsync -r
# + sync (small files also against cp into one flat folder), interleaved
# round by round, on the folder's own file system, a tmpfs and an exFAT image
# through exfat-fuse; then on a stick (ext4 and exFAT images on a loop device
# throttled to 10 and 30 MB/s): the fill against cp -r + sync, "Abbruch"
# pressed at random moments, the longest time the window went unserviced;
# then the drain and the abort of long lists, the drain of a medium run
# full, a fill of many tiny files and the scan against find. Prints min,
# median and max of every figure as Markdown tables, with the machine and
# its load. Not part of the tests.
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
EOF
}

dir=${TMPDIR:-/tmp} rounds=5 quick=0 exfat=1 stick=1 stick_rounds=3 build=""
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 ;;
    --rounds) rounds=$2; shift ;;
    --dir) dir=$2; shift ;;
    --no-exfat) exfat=0 ;;
    --no-stick) stick=0 ;;
    --stick-rounds) stick_rounds=$2; shift ;;
    --build) build=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
  shift
done
args=(--rounds "$rounds" --stick-rounds "$stick_rounds" --dir "$dir" --build "${build:-}")
[ "$quick" = 1 ] && args+=(--quick)
[ "$exfat" = 0 ] && args+=(--no-exfat)
[ "$stick" = 0 ] && args+=(--no-stick)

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
[ -z "$build" ] || build=$(cd "$build" && pwd)

music_files=400 small_files=20000 many_files=100000 counts="20000 100000 200000"
stick_files=40 stick_rates="10 30" stick_mib=512 presses=2
tmpfs_size=3g exfat_gib=3
if [ "$quick" = 1 ]; then
  [ "$rounds" = 5 ] && rounds=2
  [ "$stick_rounds" = 3 ] && stick_rounds=1
  music_files=40 small_files=2000 many_files=10000 counts="2000 10000 20000"
  stick_files=10 tmpfs_size=512m exfat_gib=1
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

# Other work on the machine shows in the spread; the load says how much there was.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== starting Xvfb"
source "$root/scripts/xvfb.sh"
source "$root/scripts/stick.sh"
start_xvfb
work=$(mktemp -d "$dir/kalvorin-bench.XXXXXX")
loop=""
cleanup() {
  echo "== removing $work"
  stick_remove_all
  mountpoint -q "$work/exfat" 2>/dev/null && umount "$work/exfat"
  [ -n "$loop" ] && losetup -d "$loop"
  mountpoint -q "$work/tmpfs" 2>/dev/null && umount "$work/tmpfs"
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
# A target made fresh and empty, with the last step's writes on the medium.
fresh_target() { rm -rf "$1"; sync; mkdir "$1"; }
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
sync

# --- media ---------------------------------------------------------------------
media=(ext4)
mkdir "$work/ext4"
ext4_fs=$(df -PT "$work/ext4" | awk 'NR == 2 { print $2 " (" $1 ")" }')
echo "== medium ext4: a folder on $ext4_fs"
mkdir "$work/tmpfs"
mount -t tmpfs -o "size=$tmpfs_size" tmpfs "$work/tmpfs"
media+=(tmpfs)
echo "== medium tmpfs: $tmpfs_size"
exfat_note="exFAT-FUSE: skipped (needs root for a loop device)"
if [ "$exfat" = 1 ] && [ -z "${KALVORIN_BENCH_USERNS:-}" ]; then
  truncate -s "${exfat_gib}G" "$work/exfat.img"
  mkfs.exfat "$work/exfat.img" >/dev/null
  loop=$(losetup -f --show "$work/exfat.img")
  mkdir "$work/exfat"
  mount.exfat-fuse "$loop" "$work/exfat" >/dev/null 2>&1
  media+=(exfat)
  exfat_note=""
  echo "== medium exfat: ${exfat_gib} GiB image on $loop through exfat-fuse"
elif [ "$exfat" = 0 ]; then
  exfat_note="exFAT-FUSE: skipped (--no-exfat or not root)"
fi
[ -z "$exfat_note" ] || echo "== $exfat_note"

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
# The tools a workload is timed with: small files also against cp writing
# one flat folder, as the program does.
tools_of() {
  case $1 in small) echo "program cp rsync flat" ;; *) echo "program cp rsync" ;; esac
}

# sync, and where medium m is an image on a loop device, the image file's own
# flush: sync leaves what it wrote through a loop device in the page cache of
# the image file (here 0.23 s of writing for 450 MB on exFAT), where the
# program's flush of the folder puts it on the disk. Durable copies against
# durable copies.
durable() {
  sync
  [ ! -f "$work/$1.img" ] || sync "$work/$1.img"
}

# One timed copy of workload w onto medium m by tool t; prints seconds. For
# the program, the longest time its window went unserviced goes to the file
# $work/gap.
time_copy() {
  local t=$1 w=$2 m=$3 target=$work/$3/t start out
  local -a src; read -ra src <<<"$(sources_of "$w")"
  fresh_target "$target"
  case $t in
    program)
      out=$("$driver" fill "${src[0]}" "$target" shown "${src[@]:1}")
      check_run "program on $w/$m" "$out"
      field longest_gap "$out" >"$work/gap"
      field fill_seconds "$out" ;;
    cp)
      start=$(now); cp -r "${src[@]}" "$target/"; durable "$m"; since "$start" ;;
    rsync)
      start=$(now); rsync -r "${src[@]}" "$target/"; durable "$m"; since "$start" ;;
    flat)
      start=$(now); find "${src[@]}" -type f -exec cp -t "$target/" {} +; durable "$m"; since "$start" ;;
  esac
  check_copies "$t on $w/$m" "$target" "$(files_of "$w")"
}

# --- side by side ----------------------------------------------------------------
declare -A times gaps
echo "== side by side: ${media[*]} x music, small x program, cp, rsync (and flat cp for small), $rounds rounds"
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
    rm -rf "$work/$m/t"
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
        order=(program cp)
        [ $(( round % 2 )) = 0 ] && order=(cp program)
        line="   round $round, $m at $rate MB/s:"
        for t in "${order[@]}"; do
          s=$(time_copy "$t" stick "$m")
          times[$t,stick,$k]="${times[$t,stick,$k]:-} $s"
          [ "$t" = program ] && sgaps[$k]="${sgaps[$k]:-} $(cat "$work/gap")"
          [ "$t" = cp ] || check_whole "program on $m" "$lib/stick" "$work/$m/t"
          line+=" $t $s s"
        done
        # "Abbruch" at a random moment of a fill as long as the one just timed.
        full=${times[program,stick,$k]##* }
        for _ in $(seq "$presses"); do
          after=$(awk -v f="$full" -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.3 + (0.9 * f - 0.3) * r / 32767 }')
          fresh_target "$work/$m/t"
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
        rm -rf "$work/$m/t"; sync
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
    fresh_target "$work/ext4/t"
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

echo "== fill of $many_files files of 1 KiB on ext4 against cp -r + sync, $rounds rounds"
for round in $(seq "$rounds"); do
  for t in program cp; do
    s=$(time_copy "$t" many ext4)
    times[$t,many,ext4]="${times[$t,many,ext4]:-} $s"
  done
  echo "   round $round: program ${times[program,many,ext4]##* } s, cp ${times[cp,many,ext4]##* } s"
done
rm -rf "$work/ext4/t"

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
target_of() {
  case $1,$2 in
    music,ext4|small,ext4|music,exfat) echo 1.3 ;;
    small,tmpfs) echo 1.2 ;;
    *) echo "" ;;
  esac
}
echo
echo "== results"
echo
echo "Machine: $(nproc) CPUs ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1))," \
     "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) RAM," \
     "Linux $(uname -r), FLTK $(dpkg-query -W -f='${Version}' libfltk1.3 2>/dev/null || echo '?')," \
     "Xvfb, $(cp --version | head -n1), $(rsync --version | head -n1 | awk '{ print $1, $2, $3 }')." \
     "ext4 is a folder on $ext4_fs. Seconds, min / median / max of $rounds rounds; the program is timed" \
     "inside its process from the start button to the window drawn at rest, cp and rsync with their start."
echo "Load average (1, 5, 15 min) at the start: $load_before; at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
echo "Workloads: music $music_files files of 3-6 MiB in two trees, small $small_files files of 10-100 KiB."
[ -z "$exfat_note" ] || echo "$exfat_note."
echo
echo "| workload | medium | program | cp + sync | rsync + sync | program / (cp + sync), min / median | target | longest time without a redraw, max |"
echo "|---|---|---|---|---|---|---|---|"
for w in music small; do
  for m in "${media[@]}"; do
    read -ra p <<<"${times[program,$w,$m]}"; read -ra c <<<"${times[cp,$w,$m]}"; read -ra r <<<"${times[rsync,$w,$m]}"
    rmed=$(ratio "$(median "${p[@]}")" "$(median "${c[@]}")")
    rmin=$(ratio "$(minimum "${p[@]}")" "$(minimum "${c[@]}")")
    t=$(target_of "$w" "$m")
    read -ra g <<<"${gaps[$w,$m]}"
    echo "| $w | $m | $(stats "${p[@]}") | $(stats "${c[@]}") | $(stats "${r[@]}") | $rmin / $rmed |" \
         "${t:+at most $t: $(verdict "$rmed" "$t")} | $(printf '%s\n' "${g[@]}" | sort -g | tail -n1) s |"
  done
done
echo
echo "Small files against cp writing the same files into one flat folder, as the program does (find SRC -type f -exec cp -t TARGET {} + and sync):"
echo
echo "| workload | medium | program, min / median / max | flat cp + sync, min / median / max | program / (flat cp + sync), min / median | target |"
echo "|---|---|---|---|---|---|"
for m in "${media[@]}"; do
  read -ra p <<<"${times[program,small,$m]}"; read -ra f <<<"${times[flat,small,$m]}"
  rmed=$(ratio "$(median "${p[@]}")" "$(median "${f[@]}")")
  rmin=$(ratio "$(minimum "${p[@]}")" "$(minimum "${f[@]}")")
  t=""; [ "$m" = tmpfs ] || t=1.0
  echo "| small | $m | $(stats "${p[@]}") | $(stats "${f[@]}") | $rmin / $rmed | ${t:+at most $t: $(verdict "$rmed" "$t")} |"
done
if [ ${#sticks[@]} -gt 0 ]; then
  echo
  echo "On a stick: $stick_files files of 3-6 MiB onto a $stick_mib MiB image on a loop device whose writes the root blkio cgroup throttles; ext4 made with lazy initialisation off, exFAT through exfat-fuse; $stick_rounds rounds, \"Abbruch\" pressed $presses times a round at random moments (from 0.3 s to 0.9 of the fill's time)."
  echo
  echo "| medium | MB/s | program, min / median / max | cp + sync, min / median / max | program / (cp + sync), min / median | press of \"Abbruch\" to the window at rest, max / median | longest time without a redraw, max / median |"
  echo "|---|---|---|---|---|---|---|"
  for rate in $stick_rates; do
    for fs in ext4 exfat; do
      k=$fs,$rate
      read -ra p <<<"${times[program,stick,$k]}"; read -ra c <<<"${times[cp,stick,$k]}"
      read -ra a <<<"${sabort[$k]}"; read -ra g <<<"${sgaps[$k]}"
      rmed=$(ratio "$(median "${p[@]}")" "$(median "${c[@]}")")
      rmin=$(ratio "$(minimum "${p[@]}")" "$(minimum "${c[@]}")")
      amax=$(printf '%s\n' "${a[@]}" | sort -g | tail -n1)
      gmax=$(printf '%s\n' "${g[@]}" | sort -g | tail -n1)
      echo "| $fs | $rate | $(stats "${p[@]}") | $(stats "${c[@]}") | $rmin / $rmed (at most 1.05: $(verdict "$rmed" 1.05)) |" \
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
read -ra p <<<"${times[program,many,ext4]}"; read -ra c <<<"${times[cp,many,ext4]}"
echo "| fill of $many_files × 1 KiB on ext4: program; cp + sync | $(stats "${p[@]}") s; $(stats "${c[@]}") s;" \
     "ratio $(ratio "$(minimum "${p[@]}")" "$(minimum "${c[@]}")") / $(ratio "$(median "${p[@]}")" "$(median "${c[@]}")") | |"
srat=$(ratio "$(median "${scans[@]}")" "$(median "${finds_net[@]}")")
echo "| scan of $(( 2 * many_files )): program; find -type f (its start, $find_start s, taken off) |" \
     "$(stats "${scans[@]}") s; $(stats "${finds_net[@]}") s; ratio $(ratio "$(minimum "${scans[@]}")" "$(minimum "${finds_net[@]}")") / $srat |" \
     "at most 1.0: $(verdict "$srat" 1.0) |"
echo "| peak memory per candidate (drain of $last against $first, no window) | $per_candidate bytes | at most 288 |"
