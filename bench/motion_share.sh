#!/usr/bin/env bash
# The processor share of a folder show whose pictures move beside the same
# show standing still, measured in the same run: eight 3000 x 2000
# photographs, each fading in over 1.5 s and staying 5 s, played for
# PLAY_SECONDS (60 by default) on a 1920 x 1080 display under wine64. The
# saver's own share, and the X server's, which puts the frames on the
# display, each of one processor.
#   motion_share.sh VISTREL PLAYER TESTCTL MAKE_PHOTOS WORKDIR
set -u
source "$(dirname "$0")/../scripts/lib/e2e.sh"
vistrel=$1 player=$2 testctl=$3 make_photos=$4 work=$(realpath -m "$5")
seconds=${PLAY_SECONDS:-60}
mkdir -p "$work"
"$make_photos" "$work/photos" 8 3000 2000 || exit 1
"$vistrel" build "$work/photos" -o "$work/still.scr" --player "$player" --quiet || exit 1
"$vistrel" build "$work/photos" -o "$work/moving.scr" --player "$player" --motion --quiet || exit 1

ticks=$(getconf CLK_TCK)
cpu() {  # cpu PID: the processor time the process used so far, in ticks
    awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0
}

# share SAVER: "saver% xserver%" over the seconds played
share() {
    e2e_start_display 1920x1080
    e2e_run "$1" /s
    e2e_wait_for e2e_wine "$testctl" info WindowsScreenSaverClass >/dev/null || { echo "0 0"; return; }
    local saver0 x0 saver1 x1 start end
    saver0=$(cpu "$E2E_PID") x0=$(cpu "$E2E_XVFB_PID") start=$(e2e_now_us)
    sleep "$seconds"
    saver1=$(cpu "$E2E_PID") x1=$(cpu "$E2E_XVFB_PID") end=$(e2e_now_us)
    e2e_wine "$testctl" close WindowsScreenSaverClass
    e2e_wait_exit 20
    e2e_cleanup
    awk -v s="$((saver1 - saver0))" -v x="$((x1 - x0))" -v t="$ticks" -v us="$((end - start))" \
        'BEGIN { printf "%.1f %.1f\n", 100 * s / t / (us / 1e6), 100 * x / t / (us / 1e6) }'
}

read -r still_saver still_x <<<"$(share "$work/still.scr")"
read -r moving_saver moving_x <<<"$(share "$work/moving.scr")"
echo "motion: processor share over ${seconds} s at 1920 x 1080, saver (X server): moving ${moving_saver} % (${moving_x} %)," \
    "still ${still_saver} % (${still_x} %)"
