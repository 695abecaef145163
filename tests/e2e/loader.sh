#!/usr/bin/env bash
# The real saver with a show appended by the show writer: the configuration
# mode finds the HEAD block and shows its dialog, centred with the title as
# caption, which Enter and Escape close; the
# full-screen mode loads the show and runs until closed. Exit code 1 in both.
# The same saver in a folder whose name the system's code page cannot spell
# (Cyrillic and Chinese) reads its own show all the same.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/e2e.sh"
scr=$1
testctl=$2
makeshow=$3
work=$(mktemp -d)
show="$work/with-show.scr"

e2e_start_display 800x600
e2e_wine "$makeshow" "$scr" "$show" "Loader test" || e2e_fail "could not write the show"

e2e_run "$show" /c
e2e_wait_for e2e_wine "$testctl" info '#32770' || e2e_fail "/c showed no dialog"
caption=$(e2e_wine "$testctl" caption '#32770')
[ "$caption" = "Loader test" ] || e2e_fail "/c dialog caption '$caption'"
read -r left top right bottom _ <<<"$(e2e_wine "$testctl" info '#32770')"
[ "$left" = $(((800 - (right - left)) / 2)) ] || e2e_fail "/c dialog not centred ($left $top $right $bottom)"
e2e_wait_for e2e_wine "$testctl" foreground '#32770' || e2e_fail "the /c dialog is not active"
e2e_key Escape
e2e_wait_exit 20 || e2e_fail "/c still running after Escape"
[ "$E2E_EXIT" = 1 ] || e2e_fail "/c ended with $E2E_EXIT, not 1"
e2e_run "$show" /c
e2e_wait_for e2e_wine "$testctl" foreground '#32770' || e2e_fail "/c showed no active dialog the second time"
e2e_key Return
e2e_wait_exit 20 || e2e_fail "/c still running after Enter"
[ "$E2E_EXIT" = 1 ] || e2e_fail "/c ended with $E2E_EXIT, not 1"

# Without a show the configuration mode shows nothing at all.
e2e_run "$scr" /c
e2e_wait_exit 20 || e2e_fail "/c without a show still running"
[ "$E2E_EXIT" = 1 ] || e2e_fail "/c without a show ended with $E2E_EXIT"

e2e_run "$show" /s
e2e_wait_for e2e_wine "$testctl" info WindowsScreenSaverClass || e2e_fail "/s showed no saver window"
e2e_stays_alive 0.5 || e2e_fail "/s with a show ended by itself"
e2e_wine "$testctl" close WindowsScreenSaverClass || e2e_fail "could not close the saver window"
e2e_wait_exit 20 || e2e_fail "/s still running after its window was closed"
[ "$E2E_EXIT" = 1 ] || e2e_fail "/s ended with $E2E_EXIT, not 1"
# From a folder named in Cyrillic and Chinese: the settings dialog has the
# show's title, and the show plays (its first picture, red, in the middle).
folder="$work/Фото 写真"
mkdir -p "$folder"
cp "$show" "$folder/Сохранение.scr"
e2e_run "$folder/Сохранение.scr" /c
e2e_wait_for e2e_wine "$testctl" info '#32770' || e2e_fail "/c from $folder showed no dialog"
caption=$(e2e_wine "$testctl" caption '#32770')
[ "$caption" = "Loader test" ] || e2e_fail "/c from $folder: dialog caption '$caption', not the show's title"
e2e_key Escape
e2e_wait_exit 20 || e2e_fail "/c from $folder still running after Escape"
e2e_run "$folder/Сохранение.scr" /s
shots=${E2E_OUT:-$work}/loader
mkdir -p "$shots"
e2e_wait_for e2e_shows "$shots/unicode-folder.png" 400,300 "255,0,0" ||
    e2e_fail "/s from $folder did not play its show"
e2e_wine "$testctl" close WindowsScreenSaverClass || e2e_fail "could not close the saver window"
e2e_wait_exit 20 || e2e_fail "/s from $folder still running after its window was closed"
rm -rf "$work"
e2e_log "loader: ok"
