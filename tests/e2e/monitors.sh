#!/usr/bin/env bash
# A folder show on several monitors (Xephyr with Xinerama inside an Xvfb,
# which Wine reports as monitors), built as an author would:
# - 1280x720 beside 720x1280 with --monitors each: a photograph shows at the
#   centre of both within the first transition plus one second; most
#   screenshots over 15 s show different photographs at once; each is fitted
#   to its monitor, the portrait one with bands of the background above and
#   below; a key pressed with the pointer on the second monitor ends the
#   saver;
# - the same monitors with --monitors same: the same photograph on both; a
#   click on the second monitor ends the saver;
# - three monitors of different sizes: each shows a photograph.
#   monitors.sh VISTREL PLAYER TESTCTL
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/e2e.sh"
vistrel=$(realpath "$1")
player=$(realpath "$2")
testctl=$(realpath "$3")
shots=${E2E_OUT:-$(mktemp -d)}/monitors
mkdir -p "$shots"
work=$(mktemp -d)

# Single-colour photographs, 4:3, each a colour of its own.
colours=("200,40,40" "40,200,40" "40,40,200" "200,200,40" "40,200,200" "200,40,200" "230,130,30" "130,30,230")
mkdir "$work/photos"
for i in "${!colours[@]}"; do
    convert -size 1600x1200 "xc:rgb(${colours[$i]})" -quality 95 "$work/photos/p$i.jpg"
done
build() {  # build NAME OPTION...
    local name=$1
    shift
    "$vistrel" build "$work/photos" -o "$work/$name.scr" --player "$player" --transition 1 --hold 2 --quiet "$@" ||
        e2e_fail "the tool could not build $name"
}
build each --monitors each
build same --monitors same

# The photograph's colour each point shows ("r,g,b" of the list), or "-"
# for anything else (the background, the root, a transition's mix), one
# word a point; JPEG colours are close, not exact.
photos_at() {  # photos_at SHOT X,Y...
    local shot=$1 c
    shift
    e2e_colours "$shot" "$@" | while read -r seen; do
        for c in "${colours[@]}" "-"; do
            [ "$c" = "-" ] && break
            awk -F, -v a="$seen" -v b="$c" 'BEGIN { split(a, x, ","); split(b, y, ",");
                for (i = 1; i <= 3; ++i) if (x[i] - y[i] > 12 || y[i] - x[i] > 12) exit 1; exit 0 }' && break
        done
        [ "$c" = "-" ] && [ "$seen" = "0,0,0" ] && c=background
        echo "$c"
    done
}

# Both centres show a photograph.
both_show() {  # both_show SHOT
    e2e_screenshot "$1"
    ! photos_at "$1" 640,360 1640,640 | grep -qvx '[0-9,]*'
}

run_two() {  # run_two NAME: plays the saver on 1280x720 + 720x1280
    e2e_start_monitors 1280x720 720x1280
    # The pointer rests on the second monitor before the saver starts.
    e2e_move_settled "$testctl" 1640 1000
    e2e_run "$work/$1.scr" /s
    e2e_wait_for e2e_wine "$testctl" info WindowsScreenSaverClass || e2e_fail "$1: no saver window"
    local started
    started=$(e2e_now_us)
    E2E_TIMEOUT=2 e2e_wait_for both_show "$shots/$1-first.png" ||
        e2e_fail "$1: no photograph at the centre of both monitors within 2 s"
    e2e_log "$1: both monitors show a photograph after $((($(e2e_now_us) - started) / 1000)) ms"
}

# A screenshot of both photographs fitted to their monitors, as they stay
# between transitions: the landscape one as high as its monitor with bands
# of the background left and right, the portrait one as wide as its
# monitor with bands above and below.
fitted() {  # fitted SHOT
    e2e_screenshot "$1"
    local seen
    seen=$(photos_at "$1" 170,5 1110,715 640,360 80,360 1200,360 1290,640 1990,640 1640,640 1640,100 1640,1180 |
        tr '\n' ' ')
    [[ "$seen" =~ ^([0-9,]+\ ){3}background\ background\ ([0-9,]+\ ){3}background\ background\ $ ]]
}

# Each: different photographs, each fitted to its monitor.
run_two each
E2E_TIMEOUT=6 e2e_wait_for fitted "$shots/each-fitted.png" ||
    e2e_fail "each: the photographs never showed fitted to their monitors (the portrait one with bands)"
different=0 alike=0
deadline=$(e2e_deadline_us 15)
i=0
while [ "$(e2e_now_us)" -lt "$deadline" ]; do
    i=$((i + 1))
    e2e_screenshot "$shots/each-$i.png"
    read -r a b <<<"$(photos_at "$shots/each-$i.png" 640,360 1640,640 | tr '\n' ' ')"
    if [[ "$a" == [0-9]* && "$b" == [0-9]* ]]; then
        if [ "$a" != "$b" ]; then different=$((different + 1)); else alike=$((alike + 1)); fi
    fi
    sleep 0.5
done
e2e_log "each: $different screenshots with different photographs, $alike with the same"
[ "$different" -gt $((2 * alike)) ] || e2e_fail "each: the monitors showed the same photograph too often"
# A key with the pointer on the second monitor ends the saver.
e2e_key a
e2e_wait_exit 20 || e2e_fail "each: a key on the second monitor did not end the saver"
e2e_cleanup

# Same: the same photograph on both.
run_two same
same=0 differ=0
deadline=$(e2e_deadline_us 10)
i=0
while [ "$(e2e_now_us)" -lt "$deadline" ]; do
    i=$((i + 1))
    e2e_screenshot "$shots/same-$i.png"
    read -r a b <<<"$(photos_at "$shots/same-$i.png" 640,360 1640,640 | tr '\n' ' ')"
    if [[ "$a" == [0-9]* && "$b" == [0-9]* ]]; then
        if [ "$a" = "$b" ]; then same=$((same + 1)); else differ=$((differ + 1)); fi
    fi
    sleep 0.5
done
e2e_log "same: $same screenshots with the same photograph, $differ with different ones"
[ "$same" -gt $((2 * differ)) ] && [ "$same" -ge 3 ] || e2e_fail "same: the monitors did not show the same photograph"
e2e_click 1
e2e_wait_exit 20 || e2e_fail "same: a click on the second monitor did not end the saver"
e2e_cleanup

# Three monitors of different sizes: each plays.
e2e_start_monitors 1024x768 800x600 600x800
e2e_move_settled "$testctl" 10 10
e2e_run "$work/each.scr" /s
e2e_wait_for e2e_wine "$testctl" info WindowsScreenSaverClass || e2e_fail "three: no saver window"
three_show() {
    e2e_screenshot "$1"
    ! photos_at "$1" 512,384 1424,300 2124,400 | grep -qvx '[0-9,]*'
}
E2E_TIMEOUT=5 e2e_wait_for three_show "$shots/three.png" || e2e_fail "three: not every monitor shows a photograph"
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 20 || e2e_fail "three: still running after its window was closed"
rm -rf "$work"
e2e_log "monitors: ok"
