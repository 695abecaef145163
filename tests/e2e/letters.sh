#!/usr/bin/env bash
# Texts in other scripts, under wine with a font of Chinese letters
# installed (fonts-wqy-microhei): a folder named 照片 holding Фото写真.jpg,
# built with --captions name, at 1280 x 720:
# - the settings dialog's title reads 照片;
# - the caption over the picture is the player's drawing of "Фото写真"
#   (testctl drawcaption), which differs from "????????" and from the
#   same caption in Arial alone (whose missing glyphs are empty boxes).
#   letters.sh VISTREL PLAYER TESTCTL
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/e2e.sh"
vistrel=$(realpath "$1")
player=$(realpath "$2")
testctl=$(realpath "$3")
work=$(mktemp -d)

name="Фото写真"
mkdir "$work/照片"
convert -size 1280x720 "xc:rgb(40,90,140)" -quality 95 "$work/照片/$name.jpg"
"$vistrel" build "$work/照片" -o "$work/letters.scr" --player "$player" --captions name --hold 30 --quiet ||
    e2e_fail "the tool could not build the show"

e2e_start_display 1280x720
# The caption's white letters in the band at the bottom of the screen.
mask() { convert "$1" -crop 1280x80+0+640 +repage -fill black +opaque white "$2"; }
hex=$(printf '%s' "$name" | od -An -tx1 | tr -d ' \n')
e2e_wine "$testctl" drawcaption 1280 720 720 "utf8:$hex" "$work/own.bmp" || e2e_fail "testctl could not draw the caption"
e2e_wine "$testctl" drawcaption 1280 720 720 "????????" "$work/marks.bmp" || e2e_fail "testctl could not draw ????????"
e2e_wine "$testctl" drawcaption 1280 720 720 "utf8:$hex" "$work/arial.bmp" nofallback ||
    e2e_fail "testctl could not draw the caption in Arial"
for m in own marks arial; do mask "$work/$m.bmp" "$work/$m.png"; done
letters=$(convert "$work/own.png" -format '%[fx:int(mean * w * h)]' info:)
[ "$letters" -gt 200 ] || e2e_fail "the caption has $letters white pixels"
for other in marks arial; do
    d=$(compare -metric AE "$work/own.png" "$work/$other.png" null: 2>&1)
    [ "$d" -gt $((letters / 5)) ] || e2e_fail "the caption drawn in its own letters is like the one of $other ($d pixels differ)"
done

e2e_run "$work/letters.scr" /c
e2e_wait_for e2e_wine "$testctl" info '#32770' || e2e_fail "/c showed no dialog"
title=$(e2e_wine "$testctl" unicode '#32770')
[ "$title" = "照片" ] || e2e_fail "the settings dialog's title reads '$title'"
e2e_wine "$testctl" close '#32770'
e2e_wait_exit 20 || e2e_fail "/c still running after its dialog was closed"

e2e_run "$work/letters.scr" /s
e2e_wait_for e2e_wine "$testctl" info WindowsScreenSaverClass || e2e_fail "no saver window"
deadline=$(e2e_deadline_us 20)
best=""
while [ "$(e2e_now_us)" -lt "$deadline" ]; do
    e2e_screenshot "$work/shot.ppm"
    mask "$work/shot.ppm" "$work/shot.png"
    d=$(compare -metric AE "$work/shot.png" "$work/own.png" null: 2>&1)
    best=$d
    [ "$d" -le $((letters / 50)) ] && break
done
[ -n "$best" ] && [ "$best" -le $((letters / 50)) ] || {
    convert "$work/shot.ppm" "${E2E_OUT:-/tmp}/letters-failed.png" 2>/dev/null
    e2e_fail "the caption on the screen is not the player's drawing of $name ($best of $letters pixels differ)"
}
e2e_log "caption $name on the screen: $best of $letters pixels differ from its own drawing"
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 20 || e2e_fail "still running after its window was closed"
rm -rf "$work"
e2e_log "letters: ok"
