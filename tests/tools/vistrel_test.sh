#!/usr/bin/env bash
# The show builder, inspector and extractor from the command line: a
# manifest with every kind of block builds; the same inputs give the same
# bytes; extract and build again give the same bytes; info reads what the
# loader reads and says where a damaged chain breaks; errors name their
# place and leave no output; a folder of pictures builds, shuffled
# reproducibly.
#   vistrel_test.sh VISTREL
set -u
vistrel=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_exit() {  # expect_exit CODE WHAT COMMAND...
    local code=$1 what=$2
    shift 2
    "$@" >"$work/out" 2>"$work/err"
    local got=$?
    [ "$got" = "$code" ] || fail "$what: exit $got, not $code ($(head -c 300 "$work/err"))"
}

# Inputs made here: pictures, an animated GIF, a wave, a MIDI file, a script.
mkdir in
convert -size 800x600 gradient:red-blue in/a.jpg
convert -size 300x200 xc:green -fill yellow -draw "circle 150,100 150,30" in/b.png
convert -size 64x64 xc:none -fill red -draw "circle 32,32 32,10" in/f1.png
convert -size 40x40 xc:blue in/f2.png
convert -delay 20 -size 50x50 xc:none -fill black -draw "rectangle 0,0 25,25" \
    -delay 1 \( -size 50x50 xc:none -fill black -draw "rectangle 25,25 50,50" \) -loop 0 in/spin.gif
python3 - <<'PY'
import math, struct, wave, zlib
w = wave.open("in/tone.wav", "wb")
w.setnchannels(2); w.setsampwidth(2); w.setframerate(22050)
w.writeframes(b"".join(struct.pack("<hh", int(8000 * math.sin(i * 0.05)), 0) for i in range(4000)))
w.close()
w = wave.open("in/low.wav", "wb")
w.setnchannels(1); w.setsampwidth(1); w.setframerate(8000)
w.writeframes(bytes((128 + int(60 * math.sin(i * 0.1))) for i in range(2000)))
w.close()
open("in/tune.mid", "wb").write(b"MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0")
open("in/broken.jpg", "wb").write(b"\xff\xd8 this is not a picture" * 10)
open("in/broken.mid", "wb").write(b"MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\1\0")
# A PNG whose header claims 40000 x 40000 pixels.
import zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 40000, 40000, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"\0" * 100)) + chunk(b"IEND", b"")
open("in/huge.png", "wb").write(png)
PY
printf 'declareint(@n)\n:top\ninc(@n)\nif(islessthan(@n,10),:top)\n' >in/script.txt
{ printf 'MZ a stand-in for the player'; head -c 4096 /dev/zero; } >player.scr

cat >in/show.toml <<'TOML'
[show]
title = "Every block"
notice = "Made by the tests."
background = "#102040"
preview = "b.png"

[defaults.picture]
effect_in = "Tile"
hold = 2

[[block]]
type = "picture"
file = "a.jpg"
effect_out = "Wipe in from Left"

[[block]]
type = "picture"
file = "b.png"
bits = 8
fit = "keep"
position = "top-left"
remap = true

[[block]]
type = "text"
text = "Hello \"there\""
mode = "scroll-across"
bold = true

[[block]]
type = "sound"
file = "tone.wav"

[[block]]
type = "sound"
file = "tune.mid"
hold = true

[[block]]
type = "applet"
script = "script.txt"
pictures = [{ number = 1, file = "f2.png" }]
sounds = [{ number = 1, file = "low.wav" }, { number = 2, file = "tune.mid" }]

[[block]]
type = "animation"
size = [100, 80]
ends_with = "show"
frames = [
  { file = "f1.png", delay = 50, transparent = "#000000", restore = true },
  { file = "f2.png", delay = 0, x = 30 },
]

[[block]]
type = "animation"
gif = "spin.gif"
position = "bottom-right"
TOML

expect_exit 0 "build" "$vistrel" build in/show.toml -o one.scr --player player.scr
expect_exit 0 "second build" "$vistrel" build in/show.toml -o two.scr --player player.scr
cmp -s one.scr two.scr || fail "two builds of the same inputs differ"
[ "$(head -c 28 one.scr)" = "MZ a stand-in for the player" ] || fail "the show does not follow the player"

expect_exit 0 "info" "$vistrel" info one.scr
for t in HEAD IMAG TEXT SOND APPL ANIM; do
    grep -q "^[0-9]* *$t " out || fail "info lists no $t block"
done
grep -q 'picture=1440x1080x24' out || fail "the JPEG was not fitted to 1920 x 1080 ($(grep IMAG out | head -1))"
grep -q 'picture=300x200x8' out || fail "the kept PNG is not 8-bit at its size"
grep -q 'format=22050 Hz, 2 channels, 16 bits' out || fail "the wave's format is not kept"
expect_exit 0 "info --json" "$vistrel" info one.scr --json
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["plays"] and len(d["blocks"]) == 9, d' out ||
    fail "info --json is not the show's blocks in JSON"
python3 - "$work/out" <<'PY' || fail "the GIF's frames or their delays are wrong"
import json, sys
d = json.load(open(sys.argv[1]))
gif = d["blocks"][8]
assert gif["type"] == "ANIM" and gif["frames"] == 2 and gif["window"] == "50x50" and gif["plays"], gif
assert d["blocks"][1]["hold"] == 2 and d["blocks"][1]["in"] == "Tile", d["blocks"][1]
PY

# Round trip: extract, build the extracted manifest, the same bytes.
expect_exit 0 "extract" "$vistrel" extract one.scr -o ex
for f in ex/show.toml ex/pictures/1.png ex/pictures/1.bmp ex/sounds/4.wav ex/sounds/5.mid ex/applets/6.txt \
    ex/animations/7-0.png; do
    [ -s "$f" ] || fail "extract wrote no $f"
done
cmp -s ex/applets/6.txt in/script.txt || fail "the extracted script differs from the one built in"
expect_exit 0 "build of the extracted manifest" "$vistrel" build ex/show.toml -o three.scr --player player.scr
cmp -s one.scr three.scr || fail "build, extract, build gives other bytes"
# The GIF's frames as a viewer shows them: 200 ms, then 10 ms, which
# browsers show for 100 ms; their transparent pixels.
grep -A3 'file = "animations/8-0.bmp"' ex/show.toml | grep -q 'delay = 200' || fail "the GIF's first delay"
grep 'file = "animations/8-1.bmp"' ex/show.toml | grep -q 'delay = 100, .*transparent = "#FF00FF"' ||
    fail "the GIF's second frame: $(grep 'animations/8-1' ex/show.toml)"

# Errors name their place; nothing is written.
manifest_error() {  # manifest_error WHAT EXPECTED-MESSAGE TOML
    printf '%s\n' "$3" >in/bad.toml
    rm -f bad.scr
    expect_exit 1 "$1" "$vistrel" build in/bad.toml -o bad.scr --player player.scr
    grep -qF "$2" err || fail "$1: said '$(cat err)', not '$2'"
    [ ! -e bad.scr ] || fail "$1: an output was written"
    [ -z "$(ls -A . | grep '\.part$')" ] || fail "$1: a partial file was left"
}
manifest_error "unknown effect" 'in/bad.toml:3:13: error: unknown effect "Wipe"' \
    $'[[block]]\ntype = "picture"\neffect_in = "Wipe"\nfile = "a.jpg"'
manifest_error "unknown key" 'in/bad.toml:2:1: error: unknown key "colour"' $'[show]\ncolour = "#000000"'
manifest_error "bad colour" 'error: expected a colour as #RRGGBB' $'[show]\nbackground = "red"'
manifest_error "missing file" 'error: no file in/nothing.png' $'[[block]]\ntype = "picture"\nfile = "nothing.png"'
manifest_error "speed out of range" 'error: expected a number from 0 to 80' \
    $'[[block]]\ntype = "picture"\nfile = "a.jpg"\nspeed = 99'
manifest_error "TOML syntax" 'in/bad.toml:1:' $'[show\ntitle = 1'
manifest_error "broken picture" 'in/broken.jpg: error: not a picture' $'[[block]]\ntype = "picture"\nfile = "broken.jpg"'
manifest_error "broken MIDI" 'in/broken.mid: error: not a standard MIDI file' $'[[block]]\ntype = "sound"\nfile = "broken.mid"'
manifest_error "huge picture" 'in/huge.png: error: picture of 40000 x 40000 pixels is larger than' \
    $'[[block]]\ntype = "picture"\nfile = "huge.png"'
manifest_error "compression level" 'error: expected a number from 1 to 12' $'[show]\ncompression = 0'
manifest_error "applet without a script" 'error: an applet needs either script' $'[[block]]\ntype = "applet"'

# The linter: scripts in files and in savers; the build lints its applets.
printf 'prnt(1)\n' >in/bad-script.txt
printf 'return()\n' >in/warned.txt
expect_exit 0 "lint of a clean script" "$vistrel" lint in/script.txt
[ ! -s out ] || fail "a clean script has findings: $(cat out)"
expect_exit 0 "lint with warnings only" "$vistrel" lint in/warned.txt
grep -q 'in/warned.txt:1:1: warning: .*\[return-without-gosub\]' out || fail "lint warning: $(cat out)"
expect_exit 1 "lint with an error" "$vistrel" lint in/script.txt in/bad-script.txt
grep -qx 'in/bad-script.txt:1:1: error: no built-in is called "prnt" \[unknown-function\]' out || fail "lint: $(cat out)"
expect_exit 1 "lint --format json" "$vistrel" lint in/bad-script.txt --format json
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d[0]["code"] == "unknown-function" and d[0]["line"] == 1, d' out ||
    fail "lint JSON: $(cat out)"
expect_exit 0 "lint of a saver" "$vistrel" lint one.scr
expect_exit 2 "lint of a missing file" "$vistrel" lint in/nothing.txt
manifest_error "an applet with an error" 'in/bad-script.txt:1:1: error: no built-in is called "prnt"' \
    $'[[block]]\ntype = "applet"\nscript = "bad-script.txt"'

# Usage.
expect_exit 2 "no command" "$vistrel"
expect_exit 2 "build without -o" "$vistrel" build in/show.toml
expect_exit 2 "unknown option" "$vistrel" build in/show.toml -o x.scr --frobnicate
expect_exit 0 "--help" "$vistrel" build --help
expect_exit 0 "--version" "$vistrel" --version
grep -q '^vistrel [0-9]' out || fail "--version says $(cat out)"

# A damaged show: info says where the chain breaks, and exits 1.
python3 - one.scr damaged.scr <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
end = len(data) - 52
length = struct.unpack_from("<I", data, end + 12)[0] ^ 0x2F83D047
start = len(data) - length
at = start + struct.unpack_from("<I", data, start + 4)[0]   # the block after HEAD
struct.pack_into("<I", data, at + 4, 0x7FFFFFF0)            # its size runs past the end
open(sys.argv[2], "wb").write(data)
PY
expect_exit 1 "info of a damaged show" "$vistrel" info damaged.scr
grep -q 'block 1 (IMAG) at offset [0-9]* gives a size of 2147483632 bytes, which runs' err ||
    fail "info does not say where the chain breaks: $(cat err)"
expect_exit 1 "info of a file without a show" "$vistrel" info player.scr
grep -q 'no show is appended' err || fail "info of a bare player: $(cat err)"
expect_exit 1 "extract of a damaged show" "$vistrel" extract damaged.scr -o nothing

# A folder: every picture, in name order or shuffled by a seed.
mkdir photos
for n in 1 2 3 4 5; do convert -size 640x480 "xc:rgb($((n * 40)),20,20)" "photos/p$n.png"; done
expect_exit 0 "folder build" "$vistrel" build photos -o folder.scr --player player.scr --screen 800x600 --hold 3
expect_exit 0 "folder info" "$vistrel" info folder.scr
[ "$(grep -c ' IMAG ' out)" = 5 ] || fail "the folder's five pictures are not all in the show"
grep -q 'title="photos"' out || fail "the title is not the folder's name"
grep -q 'picture=800x600x24 in=Random Effect out=Random Effect .*hold=3' out || fail "folder defaults: $(grep IMAG out | head -1)"
expect_exit 0 "shuffled" "$vistrel" build photos -o s1.scr --player player.scr --shuffle 7
expect_exit 0 "shuffled again" "$vistrel" build photos -o s2.scr --player player.scr --shuffle 7
cmp -s s1.scr s2.scr || fail "the same seed gives another order"
expect_exit 0 "in order" "$vistrel" build photos -o s3.scr --player player.scr
cmp -s s1.scr s3.scr && fail "a shuffled show is in name order"

echo "vistrel: $failures failures"
[ "$failures" = 0 ]
