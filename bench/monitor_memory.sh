#!/usr/bin/env bash
# The saver's peak working set on three monitors beside one, for a folder
# show of 300 full-HD photographs with --monitors each, measured in the same
# run: under wine64, one 1920 x 1080 monitor, then 1920 x 1080, 1080 x 1920
# and 1280 x 1024 side by side (Xephyr with Xinerama); each played for
# PLAY_MS (20 s by default), the largest peak of two runs.
#   monitor_memory.sh VISTREL PLAYER TESTCTL MAKE_PHOTOS WORKDIR
set -u
source "$(dirname "$0")/../scripts/lib/e2e.sh"
vistrel=$1 player=$2 testctl=$3 make_photos=$4 work=$(realpath -m "$5")
play_ms=${PLAY_MS:-20000}
mkdir -p "$work"
"$make_photos" "$work/photos" 300 1920 1080 || exit 1
mkdir -p "$work/show300"
find "$work/photos" -name 'photo-*.jpg' | sort | head -n 300 | while read -r f; do ln -sf "$f" "$work/show300/"; done
"$vistrel" build "$work/show300" -o "$work/each.scr" --player "$player" --hold 1 --transition 1 --monitors each \
    --quiet || exit 1

peak() {  # peak: the largest peak working set of two runs, in MiB
    local best=0 out p
    for run in 1 2; do
        out=$(e2e_wine "$testctl" firstpicture "Z:$work/each.scr" "$play_ms")
        p=$(echo "$out" | sed -n 's/^peak working set \([0-9.]*\) MiB.*/\1/p')
        best=$(awk -v a="$best" -v b="${p:-0}" 'BEGIN { print (b > a ? b : a) }')
    done
    echo "$best"
}

e2e_start_display 1920x1080
one=$(peak)
e2e_cleanup
e2e_start_monitors 1920x1080 1080x1920 1280x1024
three=$(peak)
e2e_cleanup
awk -v one="$one" -v three="$three" 'BEGIN {
    printf "monitors: peak working set, 300 photographs: one monitor %.1f MiB, three monitors %.1f MiB, ratio %.2f\n",
        one, three, (one ? three / one : 0) }'
