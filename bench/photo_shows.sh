#!/usr/bin/env bash
# Shows of 10, 100, 200 and 1000 full-HD photographs (generated, with
# grain), built from a folder as a new user would: for each, the build's
# time, the saver's size beside the photographs' own, and under wine64 on a
# full-HD display the time from starting the saver to its first picture
# (the median of three runs) and the saver's peak memory after it has
# played five seconds (the largest of the three); each as a ratio to the
# 10-photo show, measured in the same run.
#   photo_shows.sh VISTREL PLAYER TESTCTL MAKE_PHOTOS WORKDIR [COUNTS...]
set -u
source "$(dirname "$0")/../scripts/lib/e2e.sh"
vistrel=$1 player=$2 testctl=$3 make_photos=$4 work=$5
shift 5
counts=${*:-10 100 200 1000}
max=0
for n in $counts; do [ "$n" -gt "$max" ] && max=$n; done
mkdir -p "$work"
echo "photo shows: making $max photographs of 1920 x 1080 in $work/photos (once)"
"$make_photos" "$work/photos" "$max" 1920 1080 || exit 1

e2e_start_display 1920x1080
trap e2e_cleanup EXIT
# The first saver started on a new display also starts Wine's services:
# one run to warm them, not counted.
find "$work/photos" -name 'photo-*.jpg' | sort | head -n 2 >"$work/warm.list"
mkdir -p "$work/warm"
while read -r f; do ln -sf "$f" "$work/warm/"; done <"$work/warm.list"
"$vistrel" build "$work/warm" -o "$work/warm.scr" --player "$player" --quiet &&
    e2e_wine "$testctl" firstpicture "Z:$work/warm.scr" 100 >/dev/null
rows=()
for n in $counts; do
    folder="$work/shows/$n"
    rm -rf "$folder"
    mkdir -p "$folder"
    # The first n photographs, linked.
    find "$work/photos" -name 'photo-*.jpg' | sort | head -n "$n" | while read -r f; do ln -s "$f" "$folder/"; done
    sources=$(find -L "$folder" -name '*.jpg' -printf '%s\n' | awk '{ s += $1 } END { print s }')
    start=$(date +%s.%N)
    "$vistrel" build "$folder" -o "$work/show-$n.scr" --player "$player" --hold 1 --quiet || exit 1
    build=$(echo "$(date +%s.%N) - $start" | bc)
    size=$(stat -c %s "$work/show-$n.scr")
    # Three runs: the median time to the first picture, the largest peak.
    firsts=() peak=0
    for run in 1 2 3; do
        out=$(e2e_wine "$testctl" firstpicture "Z:$work/show-$n.scr" 5000)
        firsts+=("$(echo "$out" | sed -n 's/^first picture \([0-9]*\) ms.*/\1/p')")
        peak=$(echo "$out" | sed -n 's/^peak working set \([0-9.]*\) MiB.*/\1/p' | awk -v p="$peak" '{ print ($1 > p ? $1 : p) }')
    done
    first=$(printf '%s\n' "${firsts[@]}" | sort -n | sed -n 2p)
    rows+=("$n $build $size $sources ${first:-0} ${peak:-0}")
    rm -f "$work/show-$n.scr"
done

printf '%6s %9s %11s %11s %7s %11s %10s %9s %10s %9s\n' photos "build s" "saver MiB" "photos MiB" "size/" \
    "first ms" "vs 10" "peak MiB" "vs 10" "build/ph"
base_first=0 base_peak=0
for row in "${rows[@]}"; do
    read -r n build size sources first peak <<<"$row"
    [ "$base_first" = 0 ] && base_first=$first base_peak=$peak
    awk -v n="$n" -v b="$build" -v s="$size" -v src="$sources" -v f="$first" -v p="$peak" -v bf="$base_first" \
        -v bp="$base_peak" 'BEGIN {
        printf "%6d %9.1f %11.1f %11.1f %7.2f %11d %10.2f %9.1f %10.2f %9.3f\n", n, b, s / 1048576, src / 1048576,
            s / src, f, (bf ? f / bf : 0), p, (bp ? p / bp : 0), b / n }'
done
echo "(size/: the saver over its photographs; vs 10: over the 10-photo show; build/ph: seconds a photograph)"
