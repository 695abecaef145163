#!/usr/bin/env bash
# Folder shows as a new user makes them, at 1920 x 1080:
# - photographs (different from one another) with --transition 1: from the
#   first picture to the second, no screenshot shows the background alone
#   over more than 2 % of the screen, and the second picture is whole
#   within its second plus one after the last screenshot of the first;
# - with --captions name --shuffle: whatever order the player takes, the
#   caption over each picture is that picture's name (its letters, as the
#   player draws them, compared with the same caption drawn by testctl).
#   crossfade.sh VISTREL PLAYER TESTCTL
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/e2e.sh"
vistrel=$(realpath "$1")
player=$(realpath "$2")
testctl=$(realpath "$3")
shots=${E2E_OUT:-$(mktemp -d)}/crossfade
mkdir -p "$shots"
work=$(mktemp -d)

# Photographs: fractal landscapes of their own, no pure black in them.
mkdir "$work/photos"
for name in a b c; do
    convert -size 1920x1080 -seed "$(printf '%d' "'$name")" plasma:fractal -blur 0x3 +level 8%,92% -quality 92 \
        "$work/photos/$name.jpg"
    convert "$work/photos/$name.jpg" "$work/$name.png"
done
"$vistrel" build "$work/photos" -o "$work/photos.scr" --player "$player" --transition 1 --hold 3 --quiet ||
    e2e_fail "the tool could not build the photographs' show"

# A grid of points over the screen, each an "r,g,b" line, read in one go.
grid() { convert "$1" -sample '7x5!' -depth 8 txt:- | sed -n 's/^[0-9]*,[0-9]*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'; }
for name in a b; do grid "$work/$name.png" >"$work/$name.colours"; done
# Whether a screenshot shows a picture: every point within 10 of its colour
# there (JPEG decoders differ a little).
shows() {  # shows SHOT NAME
    grid "$1" | paste -d' ' - "$work/$2.colours" | awk '{
        split($1, a, ","); split($2, b, ",");
        for (i = 1; i <= 3; ++i) if (a[i] - b[i] > 10 || b[i] - a[i] > 10) exit 1 }'
}
# The share of a screenshot's pixels that are the background (black), from
# every tenth pixel.
background_share() { convert "$1" -sample 10% -fill white +opaque black -negate -format '%[fx:mean]' info:; }

# Screenshots are taken uncompressed (a PNG of a photograph takes half a
# second to write); the one a failure is about is kept as a PNG.
failed_at() {  # failed_at SHOT MESSAGE
    convert "$1" "$shots/$(basename "${1%.*}").png"
    e2e_fail "$2"
}

e2e_start_display 1920x1080
e2e_run "$work/photos.scr" /s
e2e_wait_for e2e_wine "$testctl" info WindowsScreenSaverClass || e2e_fail "no saver window"
deadline=$(e2e_deadline_us 20)
state=before last_a="" first_b="" worst=0 i=0
while [ "$(e2e_now_us)" -lt "$deadline" ] && [ "$state" != done ]; do
    i=$((i + 1))
    taken=$(e2e_now_us)
    shot="$work/flow-$((i % 2)).ppm"
    e2e_screenshot "$shot"
    if [ "$state" = before ]; then
        shows "$shot" a && state=first last_a=$taken
        continue
    fi
    if shows "$shot" a; then
        last_a=$taken
        continue
    fi
    share=$(background_share "$shot")
    worst=$(awk -v a="$worst" -v b="$share" 'BEGIN { print (b > a ? b : a) }')
    awk -v s="$share" 'BEGIN { exit !(s > 0.02) }' &&
        failed_at "$shot" "screenshot $i shows the background over $share of the screen"
    if shows "$shot" b; then
        first_b=$taken
        state=done
    fi
done
[ "$state" != before ] || e2e_fail "the first picture never showed"
[ "$state" = done ] || e2e_fail "the second picture never showed whole"
took=$(((first_b - last_a) / 1000))
e2e_log "from the first picture to the second whole: $took ms ($i screenshots); the background at most $worst of a screenshot"
[ "$took" -le 2000 ] || failed_at "$work/flow-$(((i - 1) % 2)).ppm" "the second picture took $took ms to be whole after a transition of 1 s"
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 20 || e2e_fail "still running after its window was closed"

# Captions over shuffled pictures: each picture's own name.
mkdir "$work/named"
names=(Alpine Boathouse Cornfield)
colours=("150,40,40" "40,120,150" "60,140,60")
for k in 0 1 2; do
    convert -size 1600x900 "xc:rgb(${colours[$k]})" -quality 95 "$work/named/${names[$k]}.jpg"
    e2e_wine "$testctl" drawcaption 1920 1080 1080 "${names[$k]}" "$work/${names[$k]}.bmp" ||
        e2e_fail "testctl could not draw the caption ${names[$k]}"
    # The letters' pure white, in the band at the bottom of the screen.
    convert "$work/${names[$k]}.bmp" -crop 1920x120+0+960 +repage -fill black +opaque white "$work/${names[$k]}-mask.png"
done
"$vistrel" build "$work/named" -o "$work/named.scr" --player "$player" --captions name --shuffle --transition 1 \
    --hold 3 --quiet || e2e_fail "the tool could not build the captioned show"
e2e_run "$work/named.scr" /s
e2e_wait_for e2e_wine "$testctl" info WindowsScreenSaverClass || e2e_fail "no saver window (captions)"
deadline=$(e2e_deadline_us 30)
seen=() i=0
while [ "$(e2e_now_us)" -lt "$deadline" ] && [ ${#seen[@]} -lt 3 ]; do
    i=$((i + 1))
    shot="$work/captions.ppm"
    e2e_screenshot "$shot"
    # A picture that stays: one of the colours at two corners.
    read -r left right <<<"$(e2e_colours "$shot" 5,5 1914,5 | tr '\n' ' ')"
    [ "$left" = "$right" ] || continue
    k=-1
    for n in 0 1 2; do
        awk -F, -v a="$left" -v b="${colours[$n]}" 'BEGIN { split(a, x, ","); split(b, y, ",");
            for (i = 1; i <= 3; ++i) if (x[i] - y[i] > 8 || y[i] - x[i] > 8) exit 1; exit 0 }' && k=$n
    done
    [ "$k" -ge 0 ] || continue
    convert "$shot" -crop 1920x120+0+960 +repage -fill black +opaque white "$work/captions-mask.png"
    differ=$(compare -metric AE "$work/captions-mask.png" "$work/${names[$k]}-mask.png" null: 2>&1)
    letters=$(convert "$work/${names[$k]}-mask.png" -format '%[fx:int(mean * w * h)]' info:)
    # A caption in the middle of its crossfade differs; a whole one is the
    # very letters of its name.
    if [ "$differ" -le $((letters / 50)) ]; then
        [[ " ${seen[*]} " == *" ${names[$k]} "* ]] || seen+=("${names[$k]}")
    else
        for other in 0 1 2; do
            [ "$other" = "$k" ] && continue
            d=$(compare -metric AE "$work/captions-mask.png" "$work/${names[$other]}-mask.png" null: 2>&1)
            [ "$d" -le $((letters / 50)) ] && failed_at "$shot" "the picture ${names[$k]} shows the caption ${names[$other]}"
        done
    fi
done
e2e_log "captions seen over their own pictures: ${seen[*]}"
[ ${#seen[@]} -eq 3 ] || e2e_fail "not every picture showed its own caption (${seen[*]})"
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 20 || e2e_fail "still running after its window was closed (captions)"
rm -rf "$work"
e2e_log "crossfade: ok"
