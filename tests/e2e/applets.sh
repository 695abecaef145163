#!/usr/bin/env bash
# Applets in the real saver: an applet between two pictures runs (what it
# draws shows), stops at its error without a word, and the show goes on with
# the next picture; an applet that cannot start shows its error in a box
# captioned "Message" and the show goes on after it; an endless applet draws
# and ends on a key.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/e2e.sh"
scr=$1
testctl=$2
makeshow=$3
shots=${E2E_OUT:-$(mktemp -d)}/applets
mkdir -p "$shots"
work=$(mktemp -d)

e2e_start_display 800x600

# Red centred, then the applet, then green at the top left.

# The applet draws a blue box at the bottom right, away from both pictures.
printf 'setbrushcolor(makecolor(0,0,255))\nfillrect(600,450,760,560)\ndeclareint(@n)\ndo()\ninc(@n)\nwhile(islessthan(@n,20))\nsleep(100)\nnosuchfunction(@n)\nend()\n' >"$work/error.txt"
e2e_wine "$makeshow" "$scr" "$work/error.scr" "Applet error" 2 1 "applet:$work/error.txt" || e2e_fail "could not write the show"
e2e_run "$work/error.scr" /s
e2e_wait_for e2e_shows "$shots/red.png" 400,300 255,0,0 || e2e_fail "the first picture did not show"
e2e_wait_for e2e_shows "$shots/drawn.png" 680,505 0,0,255 || e2e_fail "the applet's box did not show"
e2e_wait_for e2e_shows "$shots/green.png" 80,60 0,255,0 || e2e_fail "the show did not go on after the applet's error"
e2e_wait_for e2e_shows "$shots/red.png" 400,300 255,0,0 || e2e_fail "the show did not come round again"
[ "$(e2e_wine "$testctl" info '#32770')" = none ] || e2e_fail "a run-time error showed a box"
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 5 || e2e_fail "still running after close"
[ "$E2E_EXIT" = 1 ] || e2e_fail "ended with $E2E_EXIT, not 1"

printf ':loop1\n:loop2\n' >"$work/labels.txt"
e2e_wine "$makeshow" "$scr" "$work/labels.scr" "Applet start" 2 1 "applet:$work/labels.txt" || e2e_fail "could not write the show"
e2e_run "$work/labels.scr" /s
e2e_wait_for e2e_wine "$testctl" info '#32770' || e2e_fail "no box for the applet that cannot start"
text=$(e2e_wine "$testctl" boxtext '#32770')
[ "$text" = "Message: Label previously declared" ] || e2e_fail "the box says '$text'"
e2e_screenshot "$shots/message.png"
e2e_key Return
e2e_wait_for e2e_shows "$shots/green.png" 80,60 0,255,0 || e2e_fail "the show did not go on after the box"
e2e_wait_for e2e_shows "$shots/red.png" 400,300 255,0,0 || e2e_fail "the show did not come round again"
[ "$(e2e_wine "$testctl" info '#32770')" = none ] || e2e_fail "the box came again on the next pass"
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 5 || e2e_fail "still running after close"

printf 'declareint(@n)\n:top\ninc(@n)\nsetpixel(bitand(@n,255),300,makecolor(255,255,0))\ngoto(:top)\n' >"$work/endless.txt"
e2e_wine "$makeshow" "$scr" "$work/endless.scr" "Endless" 0 1 "applet:$work/endless.txt" || e2e_fail "could not write the show"
e2e_move_settled "$testctl" 400 300 || e2e_fail "the cursor did not settle"
e2e_run "$work/endless.scr" /s
e2e_wait_for e2e_wine "$testctl" foreground WindowsScreenSaverClass || e2e_fail "no active saver window"
e2e_wait_for e2e_shows "$shots/endless.png" 200,300 255,255,0 || e2e_fail "the endless applet draws nothing"
e2e_stays_alive 0.5 || e2e_fail "the endless applet ended by itself"
e2e_key space
e2e_wait_exit 1 || e2e_fail "a key did not end the saver within a second"
[ "$E2E_EXIT" = 1 ] || e2e_fail "ended with $E2E_EXIT, not 1"
rm -rf "$work"
e2e_log "applets: ok"
