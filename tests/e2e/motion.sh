#!/usr/bin/env bash
# Folder shows built with --motion, at 1920 x 1080:
# - a photograph with five coloured marks: screenshots one second apart
#   during its stay find the marks moved by a little (less than 80 pixels a
#   second, one of them more than a pixel), each by about the same move
#   every second (in the same direction, by about as much), as a slow,
#   steady pan and zoom moves them;
# - a panorama of 6000 x 1500, red at its left end and blue at its right:
#   it fills the screen's height, its left end at the screen's left edge when
#   its stay begins, its right end at the right edge as the stay ends.
#   motion.sh VISTREL PLAYER TESTCTL
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/e2e.sh"
vistrel=$(realpath "$1")
player=$(realpath "$2")
testctl=$(realpath "$3")
shots=${E2E_OUT:-$(mktemp -d)}/motion
mkdir -p "$shots"
work=$(mktemp -d)

# Screenshots are taken uncompressed; those a failure is about are kept as
# PNGs.
shoot() { import -window root "$1"; }
failed_with() {  # failed_with MESSAGE SHOT...
    local message=$1 shot
    shift
    for shot in "$@"; do convert "$shot" "$shots/$(basename "${shot%.*}").png"; done
    e2e_fail "$message"
}
# The colour at a point as "r g b".
colour_at() { convert "$1" -format "%[fx:int(255*p{$2}.r)] %[fx:int(255*p{$2}.g)] %[fx:int(255*p{$2}.b)]" info:; }

marks=("255,0,0" "0,255,0" "0,0,255" "255,255,0" "255,0,255")
places=("700,500" "1700,500" "1200,800" "700,1100" "1700,1100")
# The centre of a mark on a screenshot, "x y", from the bounds of its colour;
# nothing when the screenshot does not show it.
mark_centre() {  # mark_centre SHOT COLOUR
    local box
    box=$(convert "$1" -fuzz 25% -fill white -opaque "rgb($2)" -fill black +opaque white -format '%@' info: 2>/dev/null)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
    local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    # A mark is about 70 pixels across on the screen; anything else is not one.
    [ "$w" -ge 30 ] && [ "$w" -le 140 ] && [ "$h" -ge 30 ] && [ "$h" -le 140 ] || return 0
    awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" 'BEGIN { printf "%.1f %.1f\n", x + w / 2, y + h / 2 }'
}

# The photograph: soft grey light, the marks as discs.
mkdir "$work/photos"
draw=()
for k in 0 1 2 3 4; do
    IFS=, read -r x y <<<"${places[$k]}"
    draw+=(-fill "rgb(${marks[$k]})" -draw "circle $x,$y $((x + 40)),$y")
done
convert -size 2400x1600 gradient:'rgb(150,150,150)'-'rgb(100,100,110)' "${draw[@]}" -quality 95 "$work/photos/a.jpg"
convert -size 2400x1600 xc:'rgb(90,60,40)' -quality 95 "$work/photos/b.jpg"
"$vistrel" build "$work/photos" -o "$work/marks.scr" --player "$player" --motion --hold 8 --transition 1 --quiet ||
    e2e_fail "the tool could not build the moving show"

e2e_start_display 1920x1080
e2e_run "$work/marks.scr" /s
e2e_wait_for e2e_wine "$testctl" info WindowsScreenSaverClass || e2e_fail "no saver window"
# The photograph's stay: every mark in full colour.
all_marks() {
    shoot "$work/look.ppm"
    local k
    for k in 0 1 2 3 4; do [ -n "$(mark_centre "$work/look.ppm" "${marks[$k]}")" ] || return 1; done
}
e2e_wait_for all_marks || failed_with "the marks never showed" "$work/look.ppm"
# Five screenshots a second apart, from half a second on.
start=$(($(e2e_now_us) + 500000))
taken=()
for n in 0 1 2 3 4; do
    at=$((start + n * 1000000))
    while [ "$(e2e_now_us)" -lt "$at" ]; do sleep 0.01; done
    taken+=("$(e2e_now_us)")
    shoot "$work/second-$n.ppm"
done
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 20 || e2e_fail "still running after its window was closed"
e2e_cleanup

# Each mark's place on each screenshot, then its move a second, in pixels.
declare -A cx cy
for n in 0 1 2 3 4; do
    for k in 0 1 2 3 4; do
        read -r x y <<<"$(mark_centre "$work/second-$n.ppm" "${marks[$k]}")"
        [ -n "${x:-}" ] || failed_with "mark ${marks[$k]} is not on the screenshot $n" "$work/second-$n.ppm"
        cx[$n,$k]=$x cy[$n,$k]=$y
    done
done
moves=""
for n in 0 1 2 3; do
    seconds=$(awk -v a="${taken[$n]}" -v b="${taken[$((n + 1))]}" 'BEGIN { print (b - a) / 1e6 }')
    for k in 0 1 2 3 4; do
        moves+="$n $k $(awk -v x0="${cx[$n,$k]}" -v y0="${cy[$n,$k]}" -v x1="${cx[$((n + 1)),$k]}" \
            -v y1="${cy[$((n + 1)),$k]}" -v s="$seconds" 'BEGIN { printf "%.2f %.2f", (x1 - x0) / s, (y1 - y0) / s }')"$'\n'
    done
done
e2e_log "moves a second (interval, mark, dx, dy):"$'\n'"$moves"
verdict=$(awk '
    NF == 4 { dx[$1, $2] = $3; dy[$1, $2] = $4; n = $1 > n ? $1 : n }
    END {
        for (i = 0; i <= n; ++i) {
            most = 0
            for (k = 0; k < 5; ++k) {
                len = sqrt(dx[i, k] ^ 2 + dy[i, k] ^ 2)
                if (len > 80) { print "mark " k " moved " len " pixels in a second: not slow"; exit }
                most = len > most ? len : most
            }
            if (most < 1) { print "no mark moved more than a pixel in second " i; exit }
        }
        # Steady: no mark turns from one second to the next, and its move in
        # the last second is the one in the first within a quarter of its
        # mean move and two pixels and a half (finding a centre costs a pixel
        # either way; a zoom quickens a mark a little).
        for (k = 0; k < 5; ++k) {
            mx = 0; my = 0
            for (i = 0; i <= n; ++i) { mx += dx[i, k] / (n + 1); my += dy[i, k] / (n + 1) }
            mean = sqrt(mx ^ 2 + my ^ 2)
            for (i = 1; i <= n; ++i)
                if (mean > 3 && dx[i - 1, k] * dx[i, k] + dy[i - 1, k] * dy[i, k] <= 0) {
                    print "mark " k " turned between seconds " i - 1 " and " i; exit
                }
            off = sqrt((dx[n, k] - dx[0, k]) ^ 2 + (dy[n, k] - dy[0, k]) ^ 2)
            if (off > 0.25 * mean + 2.5) {
                print "mark " k " moved (" dx[0, k] ", " dy[0, k] ") in the first second and (" dx[n, k] ", " dy[n, k] ") in the last: not steady"
                exit
            }
        }
        print "ok"
    }' <<<"$moves")
[ "$verdict" = ok ] || failed_with "$verdict" "$work"/second-*.ppm

# The panorama: red at its left end, blue at its right, greens between.
mkdir "$work/panorama"
convert -size 6000x1500 gradient:'rgb(40,160,60)'-'rgb(60,110,40)' -rotate 90 -resize '6000x1500!' \
    -fill 'rgb(255,0,0)' -draw 'rectangle 0,0 299,1499' -fill 'rgb(0,0,255)' -draw 'rectangle 5700,0 5999,1499' \
    -quality 95 "$work/panorama/a.jpg"
cp "$work/photos/b.jpg" "$work/panorama/b.jpg"
"$vistrel" build "$work/panorama" -o "$work/panorama.scr" --player "$player" --motion --hold 5 --transition 1 \
    --quiet || e2e_fail "the tool could not build the panorama's show"
red() { [ "$1" -ge 200 ] && [ "$2" -le 60 ] && [ "$3" -le 60 ]; }
blue() { [ "$1" -le 60 ] && [ "$2" -le 60 ] && [ "$3" -ge 200 ]; }
# The left end whole at the left edge: the stay has begun.
left_end() {
    shoot "$work/left.ppm"
    # shellcheck disable=SC2046
    red $(colour_at "$work/left.ppm" 5,540) && red $(colour_at "$work/left.ppm" 150,540)
}
right_end() {
    shoot "$work/right.ppm"
    # shellcheck disable=SC2046
    blue $(colour_at "$work/right.ppm" 1914,540) && blue $(colour_at "$work/right.ppm" 1770,540)
}
e2e_start_display 1920x1080
e2e_run "$work/panorama.scr" /s
e2e_wait_for e2e_wine "$testctl" info WindowsScreenSaverClass || e2e_fail "no saver window (panorama)"
e2e_wait_for left_end || failed_with "the panorama's left end never showed at the left edge" "$work/left.ppm"
began=$(e2e_now_us)
# At the screen's height: its greens at the top and bottom rows, no
# background above or below it; its right end not yet on the screen.
for point in 960,1 960,1078; do
    read -r r g b <<<"$(colour_at "$work/left.ppm" "$point")"
    [ "$g" -ge 80 ] && [ "$r" -le 90 ] || failed_with "the panorama does not fill the screen's height ($r $g $b at $point)" \
        "$work/left.ppm"
done
# shellcheck disable=SC2046
! blue $(colour_at "$work/left.ppm" 1914,540) || failed_with "both ends of the panorama show at once" "$work/left.ppm"
E2E_TIMEOUT=12 e2e_wait_for right_end || failed_with "the panorama's right end never reached the right edge" \
    "$work/right.ppm"
travelled=$((($(e2e_now_us) - began) / 1000))
e2e_log "the panorama went from its left end to its right in $travelled ms (a stay of 5 s)"
# shellcheck disable=SC2046
! red $(colour_at "$work/right.ppm" 5,540) || failed_with "the left end is still on the screen" "$work/right.ppm"
[ "$travelled" -ge 3500 ] && [ "$travelled" -le 7000 ] ||
    failed_with "the panorama travelled in $travelled ms, not over its stay of 5 s" "$work/right.ppm"
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 20 || e2e_fail "still running after its window was closed (panorama)"
rm -rf "$work"
e2e_log "motion: ok"
