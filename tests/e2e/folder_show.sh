#!/usr/bin/env bash
# A saver built from a folder as an author would (the tool's defaults, with
# transitions of one second), played on two screens:
# - at 1920 x 1080 its first picture, red and 16:9, comes in with whatever
#   effect the player picks and covers the whole screen within the
#   transition's second plus one, counted from the last screenshot that was
#   still all background;
# - at 1024 x 768 the same saver fits the picture to the width, centred
#   between bands of the background.
# The tool may be vistrel.exe, run through wine (RUNNER).
#   folder_show.sh VISTREL PLAYER TESTCTL [RUNNER]
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/e2e.sh"
vistrel=$(realpath "$1")
player=$(realpath "$2")
testctl=$(realpath "$3")
runner=${4:-}
shots=${E2E_OUT:-$(mktemp -d)}/folder_show
mkdir -p "$shots"
work=$(mktemp -d)

mkdir "$work/photos"
convert -size 1600x900 xc:'rgb(255,0,0)' "$work/photos/a.png"
convert -size 1600x900 xc:'rgb(0,0,255)' "$work/photos/b.png"
${runner:+"$runner"} "$vistrel" build "$work/photos" -o "$work/photos.scr" --player "$player" --transition 1 --hold 30 \
    --quiet || e2e_fail "the tool could not build the folder show"

# The share of a screenshot's pixels that are the picture's red, 0 to 1.
red_share() { convert "$1" -fill black +opaque 'rgb(255,0,0)' -format '%[fx:mean.r]' info:; }

e2e_start_display 1920x1080
e2e_run "$work/photos.scr" /s
# Screenshots one after another from the start: the picture's coming starts
# after the last one without any of its red (the white root, or the show's
# background) and has ended by the first that is all red.
deadline=$(e2e_deadline_us 30)
last_before=$(e2e_now_us)
done_at=""
i=0
share=0
while [ "$(e2e_now_us)" -lt "$deadline" ]; do
    i=$((i + 1))
    taken=$(e2e_now_us)
    shot="$shots/1920-$i.png"
    e2e_screenshot "$shot"
    share=$(red_share "$shot")
    if [ "$share" = 0 ]; then
        last_before=$taken
    elif [ "$share" = 1 ]; then
        done_at=$(e2e_now_us)
        cp "$shot" "$shots/1920-filled.png"
        break
    fi
done
e2e_alive || e2e_fail "the saver ended"
[ -n "$done_at" ] || e2e_fail "the first picture never covered the screen in $i screenshots (red in the last: $share)"
took_ms=$(((done_at - last_before) / 1000))
e2e_log "the first picture came in at most $took_ms ms ($i screenshots)"
[ "$took_ms" -le 2000 ] || e2e_fail "a one-second transition took $took_ms ms"
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 20 || e2e_fail "still running after close"
e2e_cleanup

# The same saver on a 4:3 screen: the picture across the whole width,
# 1024 x 576, with bands of 96 rows above and below.
e2e_start_display 1024x768
e2e_run "$work/photos.scr" /s
e2e_wait_for e2e_wine "$testctl" info WindowsScreenSaverClass || e2e_fail "no saver window"
black="0,0,0"
fitted() {  # fitted SHOT
    e2e_screenshot "$1" || return 1
    mapfile -t got < <(e2e_colours "$1" 0,96 1023,671 512,384 0,95 1023,672 512,0 512,767)
    [ "${got[*]}" = "255,0,0 255,0,0 255,0,0 $black $black $black $black" ]
}
E2E_TIMEOUT=30 e2e_wait_for fitted "$shots/1024-fitted.png" ||
    e2e_fail "the picture is not fitted to 1024 x 768: $(e2e_colours "$shots/1024-fitted.png" 0,96 1023,671 512,384 0,95 1023,672)"
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 20 || e2e_fail "still running after close"
rm -rf "$work"
e2e_log "folder show: ok"
