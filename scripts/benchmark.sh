#!/usr/bin/env bash
# Times the program against the shell's own tools on a synthetic music
# library: its scan against find, a whole fill against cp, and draining
# candidate lists of growing length. Ratios are taken side by side in one
# run; the results end as a Markdown table. Not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<EOF
usage: scripts/benchmark.sh [options]
  --dir DIR       folder for the library and the targets, all on its file
                  system (default: \${TMPDIR:-/tmp}); everything made there is removed
  --files N       files in the library (default 20000)
  --kib MIN-MAX   file sizes in KiB, at most 1024 (default 10-100: about 1 GiB)
  --small         100000 files of 1 KiB
  --large         100000 files of 10-100 KiB (about 5.4 GiB)
  --repeat R      runs of each timed step; the fastest counts (default 3)
  --drain "N ..." candidate counts for the drain (default "20000 50000 100000")
  --build DIR     use fill_bench from this build directory instead of building
EOF
}

dir=${TMPDIR:-/tmp} files=20000 min_kib=10 max_kib=100 repeat=3
drain_counts="20000 50000 100000" build=""
while [ $# -gt 0 ]; do
  case $1 in
    --dir) dir=$2; shift ;;
    --files) files=$2; shift ;;
    --kib) min_kib=${2%-*}; max_kib=${2#*-}; shift ;;
    --small) files=100000 min_kib=1 max_kib=1 ;;
    --large) files=100000 min_kib=10 max_kib=100 ;;
    --repeat) repeat=$2; shift ;;
    --drain) drain_counts=$2; shift ;;
    --build) build=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
  shift
done

missing=()
for tool in cmake g++ Xvfb find xargs cp awk; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -x /usr/bin/time ] || missing+=("/usr/bin/time")
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing: ${missing[*]}; install them with:" >&2
  echo "  sudo apt-get install -y cmake g++ libfltk1.3-dev xvfb xauth time" >&2
  exit 1
fi

if [ -z "$build" ]; then
  build=$root/build-bench
  echo "== building fill_bench in $build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target fill_bench skip_fsync >/dev/null
fi
driver=$build/bench/fill_bench
skip_fsync=$build/bench/skip_fsync.so

need_kib=$(( files * (min_kib + max_kib) + files * 8 ))   # library and one copy, with slack
free_kib=$(df -Pk "$dir" | awk 'NR == 2 { print $4 }')
if [ "$free_kib" -lt "$need_kib" ]; then
  echo "$dir has $(( free_kib / 1024 )) MiB free; the benchmark needs about $(( need_kib / 1024 )) MiB" >&2
  exit 1
fi

echo "== starting Xvfb"
source "$root/scripts/xvfb.sh"
start_xvfb
work=$(mktemp -d "$dir/kalvorin-bench.XXXXXX")
cleanup() {
  echo "== removing $work"
  rm -rf "$work"
  kill "${XVFB_PID:-}" 2>/dev/null || true
}
trap cleanup EXIT
lib=$work/library
fs=$(df -PT "$work" | awk 'NR == 2 { print $2 " (" $1 ", mounted on " $7 ")" }')

# --- helpers -----------------------------------------------------------------
# Wall-clock seconds of one command, its output dropped (bash's own clock:
# no process is started to read it).
seconds_of() {
  local start end
  start=$EPOCHREALTIME; "$@" >/dev/null; end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}
smallest() { printf '%s\n' "$@" | sort -g | head -n1; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
copy_all() { find "$lib" -type f -print0 | xargs -0 cp -t "$1"; }
# A target is removed and everything written is on the medium before the
# next step starts, so no step pays for the one before.
drop_target() { sync; rm -rf "$1"; sync; }
# A fill that did not copy every file would only look fast.
check_fill() {
  local copies status
  copies=$(field copies "$1"); status=$(sed -n 's/.*status="\(.*\)"/\1/p' <<<"$1")
  if [ "$copies" != "$files" ] || [ "$status" != "Fertig!" ]; then
    echo "fill went wrong: $1" >&2; exit 1
  fi
}

# --- library -----------------------------------------------------------------
echo "== making the library: $files files of $min_kib to $max_kib KiB in $lib"
"$driver" make-library "$lib" "$files" "$min_kib" "$max_kib"
echo "   $(du -sh "$lib" | cut -f1) in $(find "$lib" -type d | wc -l) folders on $fs"
# Both sides read from the page cache: the source medium is not what is timed.
find "$lib" -type f -print0 | xargs -0 cat >/dev/null
sync

# --- scan against find -------------------------------------------------------
echo "== scan against find -type f (fastest of $repeat x 5)"
mkdir "$work/empty"
scans=() finds=() starts=()
for _ in $(seq "$repeat"); do
  out=$("$driver" scan "$lib" 5)
  [ "$(field candidates "$out")" = "$files" ] || { echo "scan went wrong: $out" >&2; exit 1; }
  scans+=("$(field scan_seconds "$out")")
  for _ in 1 2 3 4 5; do
    finds+=("$(seconds_of find "$lib" -type f)")
    starts+=("$(seconds_of find "$work/empty" -type f)")
  done
done
scan_s=$(smallest "${scans[@]}")
find_start_s=$(smallest "${starts[@]}")
# find runs as a process of its own; its start is taken off, as the scan is
# timed inside the running program.
find_s=$(calc "%.6f" "$(smallest "${finds[@]}") - $find_start_s")
echo "   scan $scan_s s, find $find_s s (its start, $find_start_s s, taken off)"

# --- whole fill against cp ---------------------------------------------------
echo "== fill (the start button's callback, real widgets) against cp, $repeat rounds"
cps=() shown=() headless=() nofsync_shown=() nofsync_headless=()
for round in $(seq "$repeat"); do
  mkdir "$work/cp"
  cps+=("$(seconds_of copy_all "$work/cp")")
  [ "$(find "$work/cp" -type f | wc -l)" = "$files" ] || { echo "cp went wrong" >&2; exit 1; }
  drop_target "$work/cp"
  for mode in shown headless; do
    mkdir "$work/fill"
    out=$("$driver" fill "$lib" "$work/fill" "$mode"); check_fill "$out"
    drop_target "$work/fill"
    if [ "$mode" = shown ]; then shown+=("$(field fill_seconds "$out")")
    else headless+=("$(field fill_seconds "$out")"); fi
  done
  # Diagnostic only: the same fills with fsync made a no-op tell what
  # flushing every copy to the medium costs, and what the window costs
  # without the medium's noise. The program never runs so.
  for mode in shown headless; do
    mkdir "$work/fill"
    out=$(LD_PRELOAD=$skip_fsync "$driver" fill "$lib" "$work/fill" "$mode"); check_fill "$out"
    drop_target "$work/fill"
    if [ "$mode" = shown ]; then nofsync_shown+=("$(field fill_seconds "$out")")
    else nofsync_headless+=("$(field fill_seconds "$out")"); fi
  done
  echo "   round $round: cp ${cps[-1]} s; fill shown ${shown[-1]} s, headless ${headless[-1]} s;" \
       "fsync a no-op: shown ${nofsync_shown[-1]} s, headless ${nofsync_headless[-1]} s"
done
cp_s=$(smallest "${cps[@]}")
shown_s=$(smallest "${shown[@]}"); headless_s=$(smallest "${headless[@]}")
nofsync_shown_s=$(smallest "${nofsync_shown[@]}"); nofsync_headless_s=$(smallest "${nofsync_headless[@]}")

# --- drain -------------------------------------------------------------------
echo "== drain (minimum 101 %: every pass picks, walks, measures, drains), $repeat rounds"
declare -A drain_s drain_rss
for round in $(seq "$repeat"); do
  for n in $drain_counts; do
    out=$(/usr/bin/time -f "maxrss_kib=%M" "$driver" drain "$n" "$work" 2>&1)
    [ "$(field left "$out")" = 0 ] || { echo "drain went wrong: $out" >&2; exit 1; }
    drain_s[$n]=$(smallest "$(field drain_seconds "$out")" ${drain_s[$n]:-})
    drain_rss[$n]=$(smallest "$(field maxrss_kib "$out")" ${drain_rss[$n]:-})
    echo "   round $round, $n candidates, no window: $(field drain_seconds "$out") s," \
         "peak $(field maxrss_kib "$out") KiB"
  done
done

# --- results -----------------------------------------------------------------
per_file_us() { calc "%.0f" "($1 - $cp_s) / $files * 1e6"; }
ratio() { calc "%.2f" "$1 / $2"; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "met" : "missed") }'; }
scan_ratio=$(ratio "$scan_s" "$find_s")
beyond_shown=$(per_file_us "$shown_s"); beyond_headless=$(per_file_us "$headless_s")
beyond_nofsync=$(per_file_us "$nofsync_shown_s")
fsync_us=$(calc "%.0f" "($shown_s - $nofsync_shown_s) / $files * 1e6")
window_us=$(calc "%.0f" "($nofsync_shown_s - $nofsync_headless_s) / $files * 1e6")
set -- $drain_counts
first=$1; shift $(( $# - 1 )); last=$1

echo
echo "== results"
echo
echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1)," \
     "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) RAM," \
     "Linux $(uname -r), FLTK $(dpkg-query -W -f='${Version}' libfltk1.3 2>/dev/null || echo '?')," \
     "Xvfb; library and targets on $fs."
echo "Library: $files files of $min_kib to $max_kib KiB, $(du -sh "$lib" | cut -f1); fastest of $repeat rounds."
echo
echo "| figure | measured | target |"
echo "|---|---|---|"
echo "| scan / find -type f | $scan_ratio ($scan_s s / $find_s s) | at most 1.3: $(verdict "$scan_ratio" 1.3) |"
echo "| fill / cp, window shown | $(ratio "$shown_s" "$cp_s") ($shown_s s / $cp_s s) | |"
echo "| fill / cp, no window | $(ratio "$headless_s" "$cp_s") ($headless_s s / $cp_s s) | |"
echo "| cost per file beyond cp, window shown | $beyond_shown µs | at most 50: $(verdict "$beyond_shown" 50) |"
echo "| cost per file beyond cp, no window | $beyond_headless µs | |"
echo "| of that, fsync of each copy | $fsync_us µs | kept: a pulled stick holds whole copies |"
echo "| beyond cp, window shown, fsync a no-op (diagnostic) | $beyond_nofsync µs | at most 50: $(verdict "$beyond_nofsync" 50) |"
echo "| beyond cp, no window, fsync a no-op (diagnostic) | $(per_file_us "$nofsync_headless_s") µs | |"
echo "| of that, the shown window (one Fl::check() a pass, Xvfb) | $window_us µs | |"
for n in $drain_counts; do
  echo "| drain of $n | ${drain_s[$n]} s | |"
done
for n in $drain_counts; do
  [ "$n" = "$first" ] && continue
  echo "| drain growth $n / $first | $(ratio "${drain_s[$n]}" "${drain_s[$first]}") | linear: $(ratio "$n" "$first") |"
done
if [ "$first" != "$last" ]; then
  echo "| peak memory per candidate | $(calc "%.0f" "(${drain_rss[$last]} - ${drain_rss[$first]}) * 1024 / ($last - $first)") bytes | |"
fi
