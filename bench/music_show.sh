#!/usr/bin/env bash
# A folder show of 20 photographs (3000 x 2000, kept as they are) built with
# and without --music of two MP3 tracks of 3 and 4 minutes: the saver's size
# beside the bytes of the photographs and the MP3s, and the peak working set
# of each played under wine64 on a 1920 x 1080 screen for PLAY_MS (20 s by
# default; the larger of two runs), measured in the same run.
#   music_show.sh VISTREL PLAYER TESTCTL MAKE_PHOTOS MAKE_TONE WORKDIR
set -u
source "$(dirname "$0")/../scripts/lib/e2e.sh"
vistrel=$1 player=$2 testctl=$3 make_photos=$4 make_tone=$5 work=$(realpath -m "$6")
play_ms=${PLAY_MS:-20000}
mkdir -p "$work/music"
"$make_photos" "$work/photos" 20 3000 2000 || exit 1
[ -s "$work/music/1-three.mp3" ] || "$make_tone" tone "$work/music/1-three.mp3" 180 440 44100 2 || exit 1
[ -s "$work/music/2-four.mp3" ] || "$make_tone" tone "$work/music/2-four.mp3" 240 330 44100 2 || exit 1
"$vistrel" build "$work/photos" -o "$work/music.scr" --player "$player" --hold 2 --music "$work/music" --quiet || exit 1
"$vistrel" build "$work/photos" -o "$work/still.scr" --player "$player" --hold 2 --quiet || exit 1

bytes() { cat "$@" | wc -c; }
photos=$(bytes "$work"/photos/*.jpg)
mp3s=$(bytes "$work"/music/*.mp3)
player_bytes=$(bytes "$player")
saver=$(bytes "$work/music.scr")
still=$(bytes "$work/still.scr")

peak() {  # peak SCR: the larger peak working set of two runs, in MiB
    local best=0 out p
    for run in 1 2; do
        out=$(e2e_wine "$testctl" firstpicture "Z:$1" "$play_ms")
        p=$(echo "$out" | sed -n 's/^peak working set \([0-9.]*\) MiB.*/\1/p')
        best=$(awk -v a="$best" -v b="${p:-0}" 'BEGIN { print (b > a ? b : a) }')
    done
    echo "$best"
}

# ALSA's default output is a file, so that the music really plays.
printf 'pcm.!default {\n type file\n slave.pcm "null"\n file "%s/output.raw"\n format "raw"\n}\n' "$work" \
    >"$work/alsa.conf"
export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf"
e2e_start_display 1920x1080
with=$(peak "$work/music.scr")
without=$(peak "$work/still.scr")
e2e_cleanup
heard=$(tr -d '\000\377' <"$work/output.raw" 2>/dev/null | head -c 1048576 | wc -c)
rm -f "$work/output.raw"
awk -v photos="$photos" -v mp3s="$mp3s" -v player="$player_bytes" -v saver="$saver" -v still="$still" \
    -v with="$with" -v without="$without" -v heard="$heard" 'BEGIN {
    mib = 1048576
    printf "music: photographs %.2f MiB, MP3s %.2f MiB, player %.2f MiB\n", photos / mib, mp3s / mib, player / mib
    printf "music: saver with music %.2f MiB, %.3fx the photographs and MP3s (%.3fx with the player counted)\n",
        saver / mib, saver / (photos + mp3s), saver / (photos + mp3s + player)
    printf "music: saver without music %.2f MiB; the music added %.2f MiB for %.2f MiB of MP3s\n",
        still / mib, (saver - still) / mib, mp3s / mib
    printf "music: peak working set with music %.1f MiB, without %.1f MiB, difference %.1f MiB\n",
        with, without, with - without
    printf "music: the output device got %s\n", heard > 0 ? "sound" : "silence only" }'
