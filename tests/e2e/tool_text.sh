#!/usr/bin/env bash
# Texts that are not ASCII, from a UTF-8 manifest through the tool to the
# screen: the settings dialog of a saver the tool built shows its title and
# notice with the letters the manifest gave, and its text slide draws.
#   tool_text.sh VISTREL PLAYER TESTCTL
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/e2e.sh"
vistrel=$(realpath "$1")
player=$(realpath "$2")
testctl=$(realpath "$3")
shots=${E2E_OUT:-$(mktemp -d)}/tool_text
mkdir -p "$shots"
work=$(mktemp -d)
# A title and notice of other letters; a text slide of three capital E
# with acute accents, and one of plain E to compare it with.
show() {  # show NAME TEXT
    cat >"$work/$1.toml" <<TOML
[show]
title = "Ünï côde — Grüße"
notice = "Notiz: äöü ß € “quoted”"
background = "#000000"

[[block]]
type = "text"
text = "$2"
height = -160
colour = "#FFFFFF"
background = "#000000"
display = 60
TOML
    "$vistrel" build "$work/$1.toml" -o "$work/$1.scr" --player "$player" --quiet ||
        e2e_fail "the tool could not build the $1 show"
}
show accents "ÉÉÉ"
show plain "EEE"

e2e_start_display 800x600
e2e_run "$work/accents.scr" /c
e2e_wait_for e2e_wine "$testctl" info '#32770' || e2e_fail "/c showed no dialog"
caption=$(e2e_wine "$testctl" unicode '#32770')
[ "$caption" = "Ünï côde — Grüße" ] || e2e_fail "the caption reads '$caption'"
notice=$(e2e_wine "$testctl" unicode '#32770' 101)
[ "$notice" = "Notiz: äöü ß € “quoted”" ] || e2e_fail "the notice reads '$notice'"
e2e_wait_for e2e_wine "$testctl" foreground '#32770' || e2e_fail "the /c dialog is not active"
e2e_key Escape
e2e_wait_exit 20 || e2e_fail "/c still running after Escape"

# What the text slide drew, white on black: the box of its white pixels,
# once two screenshots in a row agree on it.
box_of() { convert "$1" -threshold 50% -format '%@' info:; }
settled() {  # settled SHOT: true when the box is the one seen last time
    e2e_screenshot "$1" || return 1
    [ "$(e2e_max_level "$1")" = 255 ] || return 1
    local box
    box=$(box_of "$1")
    # The white root before the saver covers it, or nothing drawn yet.
    case $box in 800x600+0+0 | 0x0+*) return 1 ;; esac
    [ "$box" = "${last_box:-}" ] && return 0
    last_box=$box
    return 1
}
drawn() {  # drawn NAME: prints "WxH+X+Y"
    local shot="$shots/$1.png"
    last_box=""
    e2e_run "$work/$1.scr" /s
    e2e_wait_for settled "$shot" || e2e_fail "the $1 slide drew nothing that stayed"
    e2e_wine "$testctl" close WindowsScreenSaverClass
    e2e_wait_exit 5 || e2e_fail "still running after close"
    box_of "$shot"
}
read -r aw ah ax ay <<<"$(drawn accents | tr 'x+' '  ')"
read -r pw ph px py <<<"$(drawn plain | tr 'x+' '  ')"
e2e_log "accents ${aw}x${ah}+${ax}+${ay}, plain ${pw}x${ph}+${px}+${py}"
# The same three letters, as wide; the accents stand above them.
[ $((aw - pw)) -le 4 ] && [ $((pw - aw)) -le 4 ] || e2e_fail "the accented line is ${aw} wide, the plain one ${pw}"
[ "$ay" -lt "$py" ] && [ "$ah" -gt "$ph" ] || e2e_fail "no accents above the letters"
rm -rf "$work"
e2e_log "tool text: ok"
