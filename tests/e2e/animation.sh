#!/usr/bin/env bash
# An animation over the pictures of a show: its window at the bottom right
# shows its white frame with the show's background in the transparent
# corners, then its cyan middle; the pictures go on beside it, and a key
# ends the saver with exit code 1.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/e2e.sh"
scr=$1
testctl=$2
makeshow=$3
shots=${E2E_OUT:-$(mktemp -d)}/animation
mkdir -p "$shots"
work=$(mktemp -d)
show="$work/animation.scr"

e2e_start_display 800x600
e2e_wine "$makeshow" "$scr" "$show" "Animation" 1 2 animation || e2e_fail "could not write the show"
e2e_move_settled "$testctl" 400 300 || e2e_fail "the cursor did not settle"
e2e_run "$show" /s
e2e_wait_for e2e_wine "$testctl" foreground WindowsScreenSaverClass || e2e_fail "no active saver window"

background="16,32,64"
# The root is white, as the frame is: the show's background first.
e2e_wait_for e2e_shows "$shots/first.png" 100,550 "$background" ||
    e2e_fail "the saver window never showed the show's background"
# The window spans (720, 520) to (780, 580): a corner, the white edge, the
# middle; the centred red picture beside it.
corner="722,522"
edge="750,525"
middle="750,550"
picture="400,300"
seen_white=0
seen_cyan=0
seen_picture=0
deadline=$(e2e_deadline_us 20)
i=0
while [ $((seen_white * seen_cyan * seen_picture)) = 0 ] && [ "$(e2e_now_us)" -lt "$deadline" ]; do
    i=$((i + 1))
    shot="$shots/shot-$i.png"
    e2e_screenshot "$shot"
    e2e_alive || e2e_fail "the saver ended"
    mapfile -t got < <(e2e_colours "$shot" "$corner" "$edge" "$middle" "$picture")
    if [ "${got[1]}" = "255,255,255" ]; then
        [ "${got[0]}" = "$background" ] || e2e_fail "$shot: the transparent corner shows ${got[0]}"
        seen_white=1
        [ "${got[2]}" = "0,255,255" ] && seen_cyan=1
        [ "${got[2]}" = "255,255,255" ] || [ "${got[2]}" = "0,255,255" ] || e2e_fail "$shot: middle ${got[2]}"
    fi
    [ "${got[3]}" = "255,0,0" ] && seen_picture=1
    sleep 0.1
done
e2e_log "$i screenshots"
[ $seen_white = 1 ] || e2e_fail "the animation's frame was never seen"
[ $seen_cyan = 1 ] || e2e_fail "the animation's second frame was never seen"
[ $seen_picture = 1 ] || e2e_fail "the picture beside the animation was never seen"

e2e_key space
e2e_wait_exit 5 || e2e_fail "a key did not end the saver within 5 s"
[ "$E2E_EXIT" = 1 ] || e2e_fail "ended with $E2E_EXIT, not 1"
rm -rf "$work"
e2e_log "animation: ok"
