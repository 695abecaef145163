#!/usr/bin/env bash
# The show builder, inspector and extractor from the command line: a
# manifest with every kind of block builds; the same inputs give the same
# bytes; extract and build again give the same bytes; info reads what the
# loader reads and says where a damaged chain breaks; errors name their
# place and leave no output; a folder of pictures builds, ordered by a seed
# or shuffled by the player.
# The same cases for the Linux tool and for vistrel.exe, which runs through
# wine (RUNNER); the few that only one platform has say so.
#   vistrel_test.sh VISTREL [RUNNER]
set -u
vistrel=$(realpath "$1")
runner=${2:-}
windows=0
[ -n "$runner" ] && windows=1
# The tool as this platform runs it.
tool() {
    if [ "$windows" = 1 ]; then
        "$runner" "$vistrel" "$@"
    else
        "$vistrel" "$@"
    fi
}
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
    # Windows joins paths with its own separator and ends lines with CR LF:
    # the messages compare in the forms these cases are written with (JSON
    # keeps its escapes).
    if [ "$windows" = 1 ]; then
        sed -i 's|\\|/|g; s/\r$//' "$work/err"
        sed -i 's/\r$//' "$work/out"
        case $(head -c 1 "$work/out") in "{" | "[") ;; *) sed -i 's|\\|/|g' "$work/out" ;; esac
    fi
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
transition = 2.25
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

expect_exit 0 "build" tool build in/show.toml -o one.scr --player player.scr
expect_exit 0 "second build" tool build in/show.toml -o two.scr --player player.scr
cmp -s one.scr two.scr || fail "two builds of the same inputs differ"
[ "$(head -c 28 one.scr)" = "MZ a stand-in for the player" ] || fail "the show does not follow the player"

expect_exit 0 "info" tool info one.scr
for t in HEAD IMAG TEXT SOND APPL ANIM; do
    grep -q "^[0-9]* *$t " out || fail "info lists no $t block"
done
grep -q 'picture=800x600x24 jpeg .* fit=fit' out ||
    fail "the JPEG is not stored at its own size for the player to fit ($(grep IMAG out | head -1))"
grep -q 'picture=300x200x8 in' out || fail "the kept PNG is not an 8-bit DIB at its size"
grep -q 'transition=2.25 ' out || fail "the show's transition is not its pictures' own: $(grep IMAG out | head -1)"
grep -q 'format=22050 Hz, 2 channels, 16 bits' out || fail "the wave's format is not kept"
expect_exit 0 "info --json" tool info one.scr --json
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
expect_exit 0 "extract" tool extract one.scr -o ex
for f in ex/show.toml ex/pictures/1.png ex/pictures/1.jpg ex/pictures/2.bmp ex/sounds/4.wav ex/sounds/5.mid ex/applets/6.txt \
    ex/animations/7-0.png; do
    [ -s "$f" ] || fail "extract wrote no $f"
done
cmp -s ex/applets/6.txt in/script.txt || fail "the extracted script differs from the one built in"
expect_exit 0 "build of the extracted manifest" tool build ex/show.toml -o three.scr --player player.scr
cmp -s one.scr three.scr || fail "build, extract, build gives other bytes"
# The GIF's frames as a viewer shows them: 200 ms, then 10 ms, which
# browsers show for 100 ms; their transparent pixels.
grep -A3 'file = "animations/8-0.bmp"' ex/show.toml | grep -q 'delay = 200' || fail "the GIF's first delay"
grep 'file = "animations/8-1.bmp"' ex/show.toml | grep -q 'delay = 100, .*transparent = "#FF00FF"' ||
    fail "the GIF's second frame: $(grep 'animations/8-1' ex/show.toml)"
grep -A2 'file = "pictures/1.jpg"' ex/show.toml | grep -q 'encoding = "jpeg"' || fail "the JPEG's encoding is not kept"

# Encodings: a photograph is stored as a JPEG, a drawing as what is
# smaller, "dib" keeps the DIB, quality sets the JPEG's size, and a JPEG
# taken at its own size (kept, or fitted to a screen of its size) is stored
# byte for byte.
convert -seed 4 -size 640x480 plasma:red-blue -attenuate 0.6 +noise Gaussian in/grain.png
convert in/grain.png -quality 85 in/grain.jpg
convert -size 640x480 xc:white -fill navy -draw "rectangle 40,40 300,200" in/drawing.png
cat >in/enc.toml <<'TOML'
[show]
screen = [640, 480]
[[block]]
type = "picture"
file = "grain.png"
[[block]]
type = "picture"
file = "grain.png"
encoding = "dib"
[[block]]
type = "picture"
file = "drawing.png"
[[block]]
type = "picture"
file = "grain.png"
quality = 30
[[block]]
type = "picture"
file = "grain.jpg"
fit = "keep"
[[block]]
type = "picture"
file = "grain.jpg"
[[block]]
type = "picture"
file = "grain.jpg"
screen = [320, 240]
TOML
expect_exit 0 "build of every encoding" tool build in/enc.toml -o enc.scr --player player.scr
expect_exit 0 "info of every encoding" tool info enc.scr --json
python3 - "$work/out" "$windows" <<'PY' || fail "encodings: $(cat "$work/out")"
import json, sys
b = json.load(open(sys.argv[1]))["blocks"][1:8]
wine = sys.argv[2] == "1"   # Wine's JPEG encoder takes no quality: every JPEG is its default
assert all(x["plays"] for x in b), b
assert [x["picture"].endswith(" jpeg") for x in b] == [True] + [False] * 2 + [True] * 4, b
assert b[6]["picture"].startswith("320x240"), b
assert b[0]["stored"] * 3 < b[1]["stored"], "a grainy photograph is not smaller as a JPEG"
assert wine or b[3]["stored"] < b[0]["stored"], "quality 30 is not smaller than 90"
PY
python3 -c 'import sys; sys.exit(open(sys.argv[1], "rb").read().count(open(sys.argv[2], "rb").read()) != 2)' \
    enc.scr in/grain.jpg || fail "the JPEG taken at its own size is not stored byte for byte, twice"
expect_exit 0 "extract of every encoding" tool extract enc.scr -o encex
cmp -s encex/pictures/5.jpg in/grain.jpg || fail "the kept JPEG is not extracted as it was"
[ -s encex/pictures/1.png ] || fail "a JPEG picture has no PNG to look at"
expect_exit 0 "build of the extracted encodings" tool build encex/show.toml -o enc2.scr --player player.scr
cmp -s enc.scr enc2.scr || fail "JPEG pictures do not survive build, extract, build"

# Transparent pixels show the show's background, in pictures and previews.
cat >in/alpha.toml <<'TOML'
[show]
background = "#102040"
preview = { file = "f1.png", fit = "keep" }
[[block]]
type = "picture"
file = "f1.png"
fit = "keep"
encoding = "dib"
TOML
expect_exit 0 "build over a background" tool build in/alpha.toml -o alpha.scr --player player.scr
expect_exit 0 "extract over a background" tool extract alpha.scr -o alphaex
for f in alphaex/pictures/1.png alphaex/preview.png; do
    corner=$(convert "$f" -format '%[fx:int(255*p{0,0}.r)],%[fx:int(255*p{0,0}.g)],%[fx:int(255*p{0,0}.b)]' info:)
    centre=$(convert "$f" -format '%[fx:int(255*p{32,32}.r)],%[fx:int(255*p{32,32}.g)]' info:)
    [ "$corner" = "16,32,64" ] || fail "$f: a transparent corner shows $corner, not the background 16,32,64"
    [ "$centre" = "255,0" ] || fail "$f: the opaque circle shows $centre"
done

# A photograph whose EXIF says to turn it a quarter round clockwise
# (orientation 6) is stored upright: 64 x 32, red left and blue right,
# becomes 32 x 64, red above and blue below. Orientation 3 turns it round.
convert -size 32x32 xc:red -size 32x32 xc:blue +append -quality 95 in/side.jpg
python3 - in/side.jpg in/turned6.jpg in/turned3.jpg <<'PY'
import struct, sys
jpeg = open(sys.argv[1], "rb").read()
for name, value in ((sys.argv[2], 6), (sys.argv[3], 3)):
    ifd0 = struct.pack("<HHHIHH", 1, 0x0112, 3, 1, value, 0) + struct.pack("<I", 0)
    body = b"Exif\0\0" + b"II*\0" + struct.pack("<I", 8) + ifd0
    open(name, "wb").write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body + jpeg[2:])
PY
cat >in/turned.toml <<'TOML'
[[block]]
type = "picture"
file = "turned6.jpg"
fit = "keep"
encoding = "dib"
[[block]]
type = "picture"
file = "turned3.jpg"
fit = "keep"
encoding = "dib"
TOML
expect_exit 0 "build of turned photographs" tool build in/turned.toml -o turned.scr --player player.scr
expect_exit 0 "extract of turned photographs" tool extract turned.scr -o turnedex
colours() {  # colours PNG X,Y...: the red and blue levels at each point
    local f=$1 format="" p
    shift
    for p in "$@"; do format+="%[fx:p{$p}.r > 0.5 ? 1 : 0]%[fx:p{$p}.b > 0.5 ? 1 : 0] "; done
    convert "$f" -format "$format" info:
}
[ "$(identify -format %wx%h turnedex/pictures/1.png)" = 32x64 ] ||
    fail "orientation 6 is not turned: $(identify -format %wx%h turnedex/pictures/1.png)"
[ "$(colours turnedex/pictures/1.png 16,8 16,56)" = "10 01 " ] ||
    fail "orientation 6: not red above and blue below: $(colours turnedex/pictures/1.png 16,8 16,56)"
[ "$(colours turnedex/pictures/2.png 8,16 56,16)" = "01 10 " ] ||
    fail "orientation 3: not blue left and red right: $(colours turnedex/pictures/2.png 8,16 56,16)"
# Stored as JPEGs, the same photographs are kept byte for byte with their
# orientation, which the player turns them by once decoded.
sed 's/^encoding = "dib"$//' in/turned.toml >in/turned-kept.toml
expect_exit 0 "build of turned photographs kept" tool build in/turned-kept.toml -o turned-kept.scr --player player.scr
expect_exit 0 "their info" tool info turned-kept.scr
[ "$(grep -o 'picture=[0-9x]* jpeg' out | tr '\n' ' ')" = "picture=32x64x24 jpeg picture=64x32x24 jpeg " ] ||
    fail "the kept turned photographs are not upright: $(grep -o 'picture=[^ ]* [^ ]*' out | tr '\n' ' ')"
expect_exit 0 "their extract" tool extract turned-kept.scr -o turnedkeptex
cmp -s turnedkeptex/pictures/1.jpg in/turned6.jpg && cmp -s turnedkeptex/pictures/2.jpg in/turned3.jpg ||
    fail "the turned photographs are not kept byte for byte"
[ "$(colours turnedkeptex/pictures/1.png 16,8 16,56)" = "10 01 " ] ||
    fail "kept orientation 6: not red above and blue below: $(colours turnedkeptex/pictures/1.png 16,8 16,56)"
[ "$(colours turnedkeptex/pictures/2.png 8,16 56,16)" = "01 10 " ] ||
    fail "kept orientation 3: not blue left and red right: $(colours turnedkeptex/pictures/2.png 8,16 56,16)"
expect_exit 0 "built again" tool build turnedkeptex/show.toml -o turned-kept2.scr --player player.scr
cmp -s turned-kept.scr turned-kept2.scr || fail "the kept turned photographs do not build again byte for byte"

# Errors name their place; nothing is written.
manifest_error() {  # manifest_error WHAT EXPECTED-MESSAGE TOML
    printf '%s\n' "$3" >in/bad.toml
    rm -f bad.scr
    expect_exit 1 "$1" tool build in/bad.toml -o bad.scr --player player.scr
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
manifest_error "unknown encoding" 'in/bad.toml:4:12: error: unknown encoding "png"' \
    $'[[block]]\ntype = "picture"\nfile = "a.jpg"\nencoding = "png"'
manifest_error "quality out of range" 'error: expected a number from 1 to 100' $'[show]\nquality = 0'
manifest_error "compression level" 'error: expected a number from 1 to 12' $'[show]\ncompression = 0'
manifest_error "applet without a script" 'error: an applet needs either script' $'[[block]]\ntype = "applet"'
# Every mistake of a manifest in one run, each at its place, up to twenty
# of them; the rest are counted.
manifest_error "three mistakes" 'in/bad.toml:2:1: error: unknown key "colour"' \
    $'[show]\ncolour = "#000000"\n[[block]]\ntype = "picture"\nfile = "a.jpg"\nspeed = 99\n[[block]]\ntype = "pictur"'
grep -qF 'in/bad.toml:6:9: error: expected a number from 0 to 80' err &&
    grep -qF 'in/bad.toml:8:8: error: unknown block type "pictur"' err ||
    fail "not every mistake of the manifest is reported: $(cat err)"
many=''
for n in $(seq 1 25); do many+=$'[[block]]\ntype = "text"\nbogus'"$n"$' = 1\n'; done
manifest_error "many mistakes" 'in/bad.toml:60:1: error: unknown key "bogus20"' "$many"
[ "$(wc -l <err)" = 21 ] && grep -qF 'in/bad.toml: error: and 5 more mistakes not listed' err ||
    fail "many mistakes are not cut short at twenty: $(tail -n 3 err)"

# The linter: scripts in files and in savers; the build lints its applets.
printf 'prnt(1)\n' >in/bad-script.txt
printf 'return()\n' >in/warned.txt
expect_exit 0 "lint of a clean script" tool lint in/script.txt
[ ! -s out ] || fail "a clean script has findings: $(cat out)"
expect_exit 0 "lint with warnings only" tool lint in/warned.txt
grep -q 'in/warned.txt:1:1: warning: .*\[return-without-gosub\]' out || fail "lint warning: $(cat out)"
expect_exit 1 "lint with an error" tool lint in/script.txt in/bad-script.txt
grep -qx 'in/bad-script.txt:1:1: error: no built-in is called "prnt" \[unknown-function\]' out || fail "lint: $(cat out)"
expect_exit 1 "lint --format json" tool lint in/bad-script.txt --format json
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d[0]["code"] == "unknown-function" and d[0]["line"] == 1, d' out ||
    fail "lint JSON: $(cat out)"
expect_exit 0 "lint of a saver" tool lint one.scr
expect_exit 2 "lint of a missing file" tool lint in/nothing.txt
manifest_error "an applet with an error" 'in/bad-script.txt:1:1: error: no built-in is called "prnt"' \
    $'[[block]]\ntype = "applet"\nscript = "bad-script.txt"'

# Usage.
expect_exit 2 "no command" tool
expect_exit 2 "build without -o" tool build in/show.toml
expect_exit 2 "unknown option" tool build in/show.toml -o x.scr --frobnicate
expect_exit 0 "--help" tool build --help
expect_exit 0 "--version" tool --version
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
expect_exit 1 "info of a damaged show" tool info damaged.scr
grep -q 'block 1 (IMAG) at offset [0-9]* gives a size of 2147483632 bytes, which runs' err ||
    fail "info does not say where the chain breaks: $(cat err)"
expect_exit 1 "info of a file without a show" tool info player.scr
grep -q 'no show is appended' err || fail "info of a bare player: $(cat err)"
expect_exit 1 "extract of a damaged show" tool extract damaged.scr -o nothing

# An MP3 (frames of silence, MPEG-1 Layer III at 128 kbit/s, 44.1 kHz
# stereo) becomes a wave: through libsndfile on Linux, Media Foundation on
# Windows, to the same samples.
python3 -c 'open("in/quiet.mp3", "wb").write((bytes([0xFF, 0xFB, 0x90, 0x64]) + bytes(413)) * 40)'
printf '[[block]]\ntype = "sound"\nfile = "quiet.mp3"\n' >in/mp3.toml
expect_exit 0 "build of an MP3" tool build in/mp3.toml -o mp3.scr --player player.scr
expect_exit 0 "its info" tool info mp3.scr
grep -q 'SOND .* kind=wave .*format=44100 Hz, 2 channels, 16 bits' out || fail "the MP3 is not a wave: $(cat out)"


# A folder: every picture, in name order, in an order shuffled by a seed, or
# marked for the player to shuffle.
mkdir photos
for n in 1 2 3 4 5; do convert -size 640x480 "xc:rgb($((n * 40)),20,20)" "photos/p$n.png"; done
expect_exit 0 "folder build" tool build photos -o folder.scr --player player.scr --screen 800x600 --hold 3
expect_exit 0 "folder info" tool info folder.scr
[ "$(grep -c ' IMAG ' out)" = 5 ] || fail "the folder's five pictures are not all in the show"
grep -q 'title="photos"' out || fail "the title is not the folder's name"
grep -q 'picture=800x600x24 in=Crossfade out=No Clear .*hold=3' out || fail "folder defaults: $(grep IMAG out | head -1)"
grep -q 'monitors=each' out || fail "a folder show plays on every monitor: $(grep HEAD out)"
grep -q 'picture=800x600x24 .* fit=keep' out || fail "--screen sizes pictures for that screen: $(grep IMAG out | head -1)"
grep -q 'transition=1.5 ' out || fail "folder pictures do not take 1.5 s to come and go: $(grep IMAG out | head -1)"
expect_exit 0 "folder build, classic effects" tool build photos -o classic.scr --player player.scr --effects classic \
    --monitors same
expect_exit 0 "its info" tool info classic.scr
grep -q 'in=Random Effect out=Random Effect ' out || fail "--effects classic: $(grep IMAG out | head -1)"
grep -q 'monitors=same' out || fail "--monitors same: $(grep HEAD out)"
grep -q 'motion=none' out || fail "folder pictures move without --motion: $(grep IMAG out | head -1)"
expect_exit 0 "folder build, moving" tool build photos -o moving.scr --player player.scr --motion
expect_exit 0 "its info" tool info moving.scr
[ "$(grep -c ' IMAG .*motion=pan-zoom' out)" = 5 ] || fail "--motion: $(grep IMAG out | head -1)"
# Motion for the show, and a picture that stands still all the same; it
# travels through extract and build again.
cat >motion.toml <<'TOML'
[show]
motion = "pan-zoom"
[[block]]
type = "picture"
file = "photos/p1.png"
[[block]]
type = "picture"
file = "photos/p2.png"
motion = "none"
TOML
expect_exit 0 "a manifest with motion" tool build motion.toml -o motion.scr --player player.scr
expect_exit 0 "its info" tool info motion.scr
[ "$(grep ' IMAG ' out | sed -n 's/.*motion=\([a-z-]*\).*/\1/p' | tr '\n' ' ')" = "pan-zoom none " ] ||
    fail "show and picture motion: $(grep IMAG out)"
rm -rf motion-out
expect_exit 0 "its extraction" tool extract motion.scr -o motion-out
grep -q '^motion = "pan-zoom"' motion-out/show.toml || fail "extract loses motion: $(cat motion-out/show.toml)"
expect_exit 0 "built again" tool build motion-out/show.toml -o motion-again.scr --player player.scr
cmp -s motion.scr motion-again.scr || fail "motion does not survive extract and build"
cat >bad-motion.toml <<'TOML'
[show]
motion = "zoom"
TOML
expect_exit 1 "an unknown motion" tool build bad-motion.toml -o bad.scr --player player.scr
grep -q 'bad-motion.toml:2:10: error: unknown motion "zoom" (none, pan-zoom)' err ||
    fail "an unknown motion: $(cat err)"

# Music: the MP3 kept as it is but for its ID3 tag, a WAV as PCM; info lists
# the tracks; extract gives the MP3's frames byte for byte and builds the
# same bytes again; a damaged MP3 or one of no frames is an error naming it.
mkdir -p music
python3 - <<'PY'
import struct
frames = (bytes([0xFF, 0xFB, 0x90, 0x64]) + bytes(413)) * 120
open("music/frames.mp3", "wb").write(frames)
tag = b"ID3" + bytes([4, 0, 0, 0, 0, 0, 20]) + bytes(20)
open("music/1-tagged.mp3", "wb").write(tag + frames + b"TAG" + bytes(125))
samples = struct.pack("<%dh" % 8000, *[(i * 37) % 2000 - 1000 for i in range(8000)])
open("music/2-tone.wav", "wb").write(b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " +
    struct.pack("<IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16) + b"data" + struct.pack("<I", len(samples)) + samples)
open("damaged.mp3", "wb").write(frames[:417 * 50] + bytes(range(256)) * 4 + frames[417 * 50:])
open("noise.mp3", "wb").write(bytes((i * 7919) % 251 for i in range(20000)))
PY
mv music/frames.mp3 frames.mp3
expect_exit 0 "folder build with music" tool build photos -o music.scr --player player.scr --music music
expect_exit 0 "its info" tool info music.scr
grep -q 'MUSC .*tracks=2 shuffle=false volume=100 track 1=mp3 0:03 44100 Hz 2 ch 50040 bytes track 2=wave 0:01 8000 Hz 1 ch 16016 bytes' out ||
    fail "info of the music: $(grep MUSC out)"
rm -rf music-out
expect_exit 0 "its extraction" tool extract music.scr -o music-out
cmp -s music-out/music/01.mp3 frames.mp3 || fail "the MP3 did not come back as its frames"
expect_exit 0 "built again" tool build music-out/show.toml -o music-again.scr --player player.scr
cmp -s music.scr music-again.scr || fail "the music does not survive extract and build"
for bad in damaged noise; do
    rm -f bad-music.scr
    expect_exit 1 "music of a $bad MP3" tool build photos -o bad-music.scr --player player.scr --music "$bad.mp3"
    grep -q "$bad.mp3: error: .*\(is damaged\|holds no MP3 frames\)" err || fail "a $bad MP3: $(cat err)"
    [ ! -e bad-music.scr ] || fail "a saver was written with a $bad MP3"
done
printf '[show]\nmusic = ["frames.mp3", "music/2-tone.wav"]\nmusic_shuffle = true\nmusic_volume = 60\n[[block]]\ntype = "picture"\nfile = "photos/p1.png"\n' >music.toml
expect_exit 0 "a manifest with music" tool build music.toml -o music-manifest.scr --player player.scr
expect_exit 0 "its info" tool info music-manifest.scr
grep -q 'MUSC .*tracks=2 shuffle=true volume=60' out || fail "manifest music: $(grep MUSC out)"
expect_exit 0 "folder build with its effects' own pace" tool build photos -o paced.scr --player player.scr --transition 0
expect_exit 0 "its info" tool info paced.scr
grep -q 'transition=0 ' out || fail "--transition 0 does not keep the effects' pace: $(grep IMAG out | head -1)"
# Without a screen, pictures keep their size (at most 3840 on the long side)
# and the player fits them to the screen it plays on.
mkdir wide
convert -size 5000x2000 gradient:navy-gold wide/large.png
cp photos/p1.png wide/small.png
expect_exit 0 "folder build for the player to fit" tool build wide -o wide.scr --player player.scr --fill
expect_exit 0 "its info" tool info wide.scr
grep -q 'picture=3840x1536x24 .* fit=fill' out || fail "a large picture is not bound to 3840: $(grep IMAG out)"
grep -q 'picture=640x480x24 .* fit=fill' out || fail "a small picture is not kept at its size: $(grep IMAG out)"
# A plain JPEG is kept byte for byte up to 6144 on its long side (a phone's
# photograph is); one past it is scaled to 3840 and made again.
mkdir phone
convert -size 6144x64 gradient:navy-gold -quality 90 phone/a-at.jpg
convert -size 64x6145 gradient:navy-gold -quality 90 phone/b-past.jpg
expect_exit 0 "folder of large JPEGs" tool build phone -o phone.scr --player player.scr
expect_exit 0 "its info" tool info phone.scr
[ "$(grep -o 'picture=[0-9x]*' out | tr '\n' ' ')" = "picture=6144x64x24 picture=40x3840x24 " ] ||
    fail "the JPEGs are not kept to 6144 and scaled past it: $(grep -o 'picture=[0-9x]*' out | tr '\n' ' ')"
expect_exit 0 "its extraction" tool extract phone.scr -o phone-out
cmp -s phone-out/pictures/1.jpg phone/a-at.jpg || fail "the JPEG at the bound is not stored byte for byte"
# A CMYK JPEG without a colour profile (as ImageMagick makes one from an
# RGB photograph) is stored in the colours Windows' own decoder gives it,
# within 12 a channel of the RGB original on average.
mkdir cmyk
convert -size 320x240 'gradient:rgb(51,67,22)-rgb(200,120,240)' -quality 95 cmyk-original.jpg
convert cmyk-original.jpg -colorspace CMYK -quality 95 cmyk/photo.jpg
expect_exit 0 "a CMYK photograph" tool build cmyk -o cmyk.scr --player player.scr
expect_exit 0 "its extraction" tool extract cmyk.scr -o cmyk-out
error=$(compare -metric MAE cmyk-original.jpg cmyk-out/pictures/1.jpg null: 2>&1 | sed -n 's/.*(\(.*\))/\1/p')
awk -v e="${error:-1}" 'BEGIN { exit !(e * 255 <= 12) }' ||
    fail "the CMYK photograph's colours are off by $(awk -v e="${error:-1}" 'BEGIN { print e * 255 }') a channel"
expect_exit 0 "ordered by a seed" tool build photos -o s1.scr --player player.scr --order 7
expect_exit 0 "ordered again" tool build photos -o s2.scr --player player.scr --order 7
cmp -s s1.scr s2.scr || fail "the same seed gives another order"
expect_exit 0 "in order" tool build photos -o s3.scr --player player.scr
cmp -s s1.scr s3.scr && fail "a show ordered by a seed is in name order"
# --shuffle marks the show for the player to shuffle; the blocks stay in
# name order, and the mark survives extract and build.
expect_exit 0 "shuffled by the player" tool build photos -o s4.scr --player player.scr --shuffle
expect_exit 0 "its info" tool info s4.scr --json
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["blocks"][0]["shuffle"] == "true", d["blocks"][0]' out ||
    fail "the show is not marked to shuffle: $(head -c 300 out)"
expect_exit 0 "extract of a shuffled show" tool extract s4.scr -o s4ex
grep -q '^shuffle = true' s4ex/show.toml || fail "extract loses the shuffle: $(head s4ex/show.toml)"
expect_exit 0 "its build" tool build s4ex/show.toml -o s5.scr --player player.scr
cmp -s s4.scr s5.scr || fail "a shuffled show does not survive extract and build"


# Folders leave out hidden files and the "._" files macOS leaves; a picture
# that cannot be read is left out with a warning, or is an error with
# --strict.
printf 'garbage' >photos/._p1.png
convert -size 64x64 xc:white photos/.hidden.png
printf '\xff\xd8 not a picture' >photos/p6-broken.jpg
expect_exit 0 "folder with a broken picture" tool build photos -o left.scr --player player.scr
grep -q 'warning: left out photos/p6-broken.jpg: error: ' err || fail "the broken picture is not named: $(cat err)"
grep -q '1 of 6 pictures could not be read' err || fail "no summary of what was left out: $(cat err)"
expect_exit 0 "info of the folder with a broken picture" tool info left.scr
[ "$(grep -c ' IMAG ' out)" = 5 ] || fail "hidden files or the broken picture are in the show"
expect_exit 1 "--strict" tool build photos -o strict.scr --player player.scr --strict
grep -q 'photos/p6-broken.jpg: error: ' err || fail "--strict: $(cat err)"
[ ! -e strict.scr ] || fail "--strict wrote a saver"
rm photos/p6-broken.jpg photos/._p1.png photos/.hidden.png

# Subfolders: their pictures in their place, in natural order (2 before
# 10); hidden folders left out; --no-subfolders keeps to the folder itself.
mkdir -p years/2019 years/2020 years/2021 years/.thumbnails
convert -size 64x48 xc:red years/top.png
for f in 2019/img10 2019/img2 2020/a 2021/b .thumbnails/t; do convert -size 64x48 xc:blue "years/$f.png"; done
expect_exit 0 "a folder of years" tool build years -o years.scr --player player.scr --captions name
expect_exit 0 "its info" tool info years.scr
[ "$(grep -o 'caption=[^ ]*' out | tr '\n' ' ')" = "caption=img2 caption=img10 caption=a caption=b caption=top " ] ||
    fail "the pictures of the years are not all there in path order: $(grep -o 'caption=[^ ]*' out | tr '\n' ' ')"
expect_exit 0 "the top folder alone" tool build years -o top.scr --player player.scr --captions name --no-subfolders
expect_exit 0 "its info" tool info top.scr
[ "$(grep -o 'caption=[^ ]*' out | tr '\n' ' ')" = "caption=top " ] ||
    fail "--no-subfolders: $(grep -o 'caption=[^ ]*' out | tr '\n' ' ')"
rm years/top.png
expect_exit 1 "only subfolders, --no-subfolders" tool build years -o none.scr --player player.scr --no-subfolders
grep -q 'no picture in the folder (' err || fail "a folder without pictures of its own: $(cat err)"

# Captions: a line of text after each picture, then a card of the background
# that takes picture and caption away; a picture left out takes its caption
# and card with it. Dates come from EXIF, else from the file's time.
mkdir captioned
cp photos/p1.png "captioned/Beach Day.png"
touch -d '2021-03-04 12:00 UTC' "captioned/Beach Day.png"
convert -size 64x48 xc:teal captioned/taken.jpg
python3 - captioned/taken.jpg <<'PY'
import struct, sys
# An APP1 segment whose Exif IFD holds DateTimeOriginal.
date = b"2019:07:14 18:32:10\0"
ifd0 = struct.pack("<HHHII", 1, 0x8769, 4, 1, 26) + struct.pack("<I", 0)
exif = struct.pack("<HHHII", 1, 0x9003, 2, len(date), 44) + struct.pack("<I", 0)
body = b"Exif\0\0" + b"II*\0" + struct.pack("<I", 8) + ifd0 + exif + date
jpeg = open(sys.argv[1], "rb").read()
open(sys.argv[1], "wb").write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body + jpeg[2:])
PY
printf '\xff\xd8 not a picture' >captioned/zz-broken.jpg
expect_exit 0 "captioned by name" tool build captioned -o named.scr --player player.scr --captions name
grep -q '1 of 3 pictures could not be read' err || fail "captions count as pictures left out: $(cat err)"
expect_exit 0 "its info" tool info named.scr
[ "$(grep -Ec ' IMAG ' out)" = 2 ] && [ "$(grep -Ec ' TEXT ' out)" = 0 ] ||
    fail "not one captioned picture block for each picture read: $(cat out)"
grep -q 'IMAG .*caption=Beach Day' out || fail "no caption of the file's name: $(grep IMAG out)"
expect_exit 0 "captioned by date" tool build captioned -o dated.scr --player player.scr --captions date
expect_exit 0 "its info" tool info dated.scr
grep -q 'caption=2021-03-04' out || fail "no date from the file's time: $(grep IMAG out)"
grep -q 'caption=2019-07-14' out || fail "no date from EXIF: $(grep IMAG out)"
# Captions travel with their pictures, which the player may shuffle.
expect_exit 0 "captioned and shuffled" tool build captioned -o shuffled.scr --player player.scr --captions name --shuffle
expect_exit 0 "its extract" tool extract shuffled.scr -o shuffled
grep -q 'caption = "Beach Day"' shuffled/show.toml || fail "the caption is not extracted: $(cat shuffled/show.toml)"
expect_exit 0 "rebuilt" tool build shuffled/show.toml -o reshuffled.scr --player player.scr
cmp -s <(tail -c +$(($(stat -c %s player.scr) + 1)) shuffled.scr) <(tail -c +$(($(stat -c %s player.scr) + 1)) reshuffled.scr) ||
    fail "the extracted show with captions does not rebuild byte for byte"

# Bad command lines: exit 2, and what was wrong.
usage_error() {  # usage_error WHAT EXPECTED-MESSAGE ARGS...
    local what=$1 expected=$2
    shift 2
    expect_exit 2 "$what" tool "$@"
    grep -qF -- "$expected" err || fail "$what: said '$(head -n 2 err)', not '$expected'"
}
usage_error "unknown command" 'vistrel: error: unknown command "bogus"' bogus
usage_error "negative hold" '--hold takes whole seconds, 0 or more, not "-1"' build photos -o x.scr --player player.scr --hold -1
usage_error "fraction of a second" 'not "1.5"' build photos -o x.scr --player player.scr --hold 1.5
usage_error "seed that is no number" '--order takes a whole number as its seed, not "abc"' build photos -o x.scr --player player.scr --order abc
usage_error "a seed after --shuffle" '--shuffle takes no seed: the player shuffles every time; --order 7 gives' build photos -o x.scr --player player.scr --shuffle 7
usage_error "screen of no size" '--screen takes WIDTHxHEIGHT' build photos -o x.scr --player player.scr --screen 0x600
usage_error "transition that is no number" '--transition takes seconds from 0 to 600, not "soon"' build photos -o x.scr --player player.scr --transition soon
usage_error "captions of no kind" '--captions takes name or date, not "when"' build photos -o x.scr --player player.scr --captions when
usage_error "effects of no kind" '--effects takes crossfade or classic, not "fast"' build photos -o x.scr --player player.scr --effects fast
usage_error "monitors of no kind" '--monitors takes each, same or primary, not "all"' build photos -o x.scr --player player.scr --monitors all
usage_error "folder option with a manifest" '--hold is for a folder' build in/show.toml -o x.scr --player player.scr --hold 3
usage_error "a picture to build" 'in/b.png is neither a folder nor a manifest (.toml)' build in/b.png -o x.scr --player player.scr
usage_error "value missing" '-o needs a value' build photos -o
[ ! -e x.scr ] || fail "a bad command line wrote a saver"

# Inputs that cannot be made into a saver the player plays are refused
# before they are decoded, with what to do.
python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def png_header(width, height):
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    return png + chunk(b"IDAT", zlib.compress(b"\0" * 100)) + chunk(b"IEND", b"")
# 12000 x 8000 kept at its size unpacks to 275 MiB; 9000 x 9000 too.
open("in/wide.png", "wb").write(png_header(12000, 8000))
def gif(width, height, frames):
    # A logical screen of width x height, with frames of one pixel on it.
    b = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
    b += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for _ in range(frames):
        b += b"\x21\xf9\x04\x00\x0a\x00\x00\x00" + b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\x00"
    return b + b"\x3b"
open("in/long.gif", "wb").write(gif(640, 421, 783))
def lzw_uncompressed(pixels):
    # Minimum code size 2 (clear 4, end 5, codes of 3 bits); a clear code
    # before every second pixel keeps the code table from growing.
    codes = []
    for i, p in enumerate(pixels):
        if i % 2 == 0:
            codes.append(4)
        codes.append(p)
    codes.append(5)
    bits = n = 0
    out = bytearray()
    for c in codes:
        bits |= c << n
        n += 3
        while n >= 8:
            out.append(bits & 255)
            bits >>= 8
            n -= 8
    if n:
        out.append(bits & 255)
    return b"\x02" + b"".join(bytes([len(out[i:i + 255])]) + bytes(out[i:i + 255]) for i in range(0, len(out), 255)) + b"\0"
# Two frames of 20000 x 1 pixels each.
wide = b"GIF89a" + struct.pack("<HHBBB", 20000, 1, 0x81, 0, 0) + b"\0\0\0\xff\0\0\0\0\xff\xff\xff\xff"
for f in range(2):
    wide += b"\x21\xf9\x04\x00\x0a\x00\x00\x00\x2c" + struct.pack("<HHHHB", 0, 0, 20000, 1, 0)
    wide += lzw_uncompressed([(x + f) % 3 for x in range(20000)])
open("in/wider.gif", "wb").write(wide + b"\x3b")
PY
manifest_error "a picture kept at a size the player does not unpack" \
    'in/wide.png: error: the picture of 12000 x 8000 at 24 bits takes 275 MiB, more than the 256 MiB the player unpacks; fit it to a screen (fit = "fit")' \
    $'[[block]]\ntype = "picture"\nfile = "wide.png"\nfit = "keep"'
manifest_error "a GIF of more frames than the player unpacks" \
    'in/long.gif: error: 783 frames of 640 x 421 unpack to 604 MiB, more than the 256 MiB the player unpacks: 332 frames of this size fit' \
    $'[[block]]\ntype = "animation"\ngif = "long.gif"'
manifest_error "a GIF wider than the player plays" \
    'in/wider.gif: error: frames of 20000 x 1 pixels: the player plays animations of at most 16384 on a side' \
    $'[[block]]\ntype = "animation"\ngif = "wider.gif"'
manifest_error "a picture as a GIF" 'in/a.jpg: error: not a GIF' $'[[block]]\ntype = "animation"\ngif = "a.jpg"'
manifest_error "a stack the player cannot take" 'error: expected a number from' \
    $'[[block]]\ntype = "applet"\ntext = "end()"\nstack = 300000'
# A truncated JPEG is an error of the tool's own, not a library's warning.
head -c 2000 in/a.jpg >in/cut.jpg
manifest_error "a truncated picture" 'in/cut.jpg: error: not a picture this builder reads' \
    $'[[block]]\ntype = "picture"\nfile = "cut.jpg"'
grep -q 'VIPS-WARNING\|VIPS-' err && fail "a bare library warning: $(cat err)"
printf 'print("\xff\xfe")\n' >in/latin.txt
manifest_error "a script that is not UTF-8" 'in/latin.txt:1:8: error: not UTF-8 text' \
    $'[[block]]\ntype = "applet"\nscript = "latin.txt"'
manifest_error "a character the code page lacks" 'in/bad.toml:4:8: error: the character 日 (U+65E5) is not in the Windows code page 1252' \
    $'[[block]]\ntype = "text"\ntext = "x"\nfont = "日本"'
manifest_error "a script's character the code page lacks" 'in/bad.toml:3:8: error: the character 日 (U+65E5) is not in the Windows code page 1252' \
    $'[[block]]\ntype = "applet"\ntext = "print(\\"日本\\")"'
# A title, notice and caption of letters the code page lacks are stored as
# UTF-8, marked so; such a show extracts and builds again byte for byte.
printf '[show]\ntitle = "日本 — Фото"\nnotice = "Grüße"\n[[block]]\ntype = "picture"\nfile = "a.jpg"\ncaption = "写真"\n[[block]]\ntype = "text"\ntext = "Привет, 世界"\n' >in/utf8.toml
expect_exit 0 "texts in UTF-8" tool build in/utf8.toml -o utf8.scr --player player.scr
expect_exit 0 "their extract" tool extract utf8.scr -o utf8ex
grep -q '^title = "日本 — Фото"' utf8ex/show.toml && grep -q '^notice = "Grüße"' utf8ex/show.toml &&
    grep -q '^caption = "写真"' utf8ex/show.toml && grep -q '^text = "Привет, 世界"' utf8ex/show.toml ||
    fail "the UTF-8 texts are not extracted: $(cat utf8ex/show.toml)"
expect_exit 0 "built again" tool build utf8ex/show.toml -o utf8-again.scr --player player.scr
cmp -s utf8.scr utf8-again.scr || fail "a show of UTF-8 texts does not rebuild byte for byte"
mkdir -p "照片"
cp in/a.jpg "照片/Фото.jpg"
expect_exit 0 "a folder of other letters" tool build "照片" -o zhaopian.scr --player player.scr --captions name
expect_exit 0 "its info" tool info zhaopian.scr
grep -q 'title="照片"' out && grep -q 'caption=Фото' out || fail "the folder's title or caption: $(cat out)"
python3 - utf8.scr <<'PY' || fail "the show does not hold the texts as UTF-8"
import sys
show = open(sys.argv[1], "rb").read()
for text in ("日本 — Фото", "Grüße", "写真", "Привет, 世界"):
    assert text.encode("utf-8") in show, text
PY
manifest_error "content in defaults" 'in/bad.toml:2:1: error: defaults name no file' \
    $'[defaults.picture]\nfile = "a.jpg"'

# Texts in every field, script strings and file names that are not ASCII
# survive build, extract and build byte for byte; the show holds them in
# code page 1252, and what the tool writes is UTF-8.
mkdir uni
convert -size 64x48 xc:orange "uni/café.png"
printf 'print("Grüße — é")\nend()\n' >uni/script.txt
cat >uni/show.toml <<'TOML'
[show]
title = "Ünï côde — test"
notice = "Notiz: äöü ß €"

[[block]]
type = "picture"
file = "café.png"

[[block]]
type = "text"
text = "Hello, Vistrel — ünïcödé"
font = "Tímes"

[[block]]
type = "applet"
script = "script.txt"
TOML
expect_exit 0 "a show of other letters" tool build uni/show.toml -o uni1.scr --player player.scr
expect_exit 0 "its extract" tool extract uni1.scr -o uniex
expect_exit 0 "its second build" tool build uniex/show.toml -o uni2.scr --player player.scr
cmp -s uni1.scr uni2.scr || fail "other letters do not survive build, extract, build"
cmp -s uniex/applets/3.txt uni/script.txt || fail "the extracted script differs: $(cat uniex/applets/3.txt)"
expect_exit 0 "info --json of other letters" tool info uni1.scr --json
python3 - uni1.scr "$work/out" <<'PY' || fail "the show's texts or the JSON"
import json, sys
show = open(sys.argv[1], "rb").read()
for text in ("Ünï côde — test", "Hello, Vistrel — ünïcödé", "Grüße — é", "Tímes"):
    assert text.encode("cp1252") in show, text
    assert text.encode("utf-8") not in show, text
info = json.loads(open(sys.argv[2], "rb").read().decode("utf-8"))
assert info["blocks"][0]["title"] == "Ünï côde — test", info["blocks"][0]
assert info["blocks"][2]["text"] == "Hello, Vistrel — ünïcödé", info["blocks"][2]
PY
# Savers and folders whose names have other letters.
mkdir -p "Fotos Ärger"
cp uni1.scr "Fotos Ärger/café.scr"
expect_exit 0 "info of a saver named with other letters" tool info "Fotos Ärger/café.scr"
grep -q 'title="Ünï côde — test"' out || fail "info of café.scr: $(head -3 out)"
expect_exit 0 "its extract" tool extract "Fotos Ärger/café.scr" -o "Fotos Ärger/ex"
[ -s "Fotos Ärger/ex/show.toml" ] || fail "extract of café.scr wrote no manifest"
# A folder dropped on the tool (given alone) builds a saver beside it,
# named after it in its own letters, with the player beside the tool.
mkdir -p drop/tool "drop/Café" "drop/Отпуск"
cp "$vistrel" drop/tool/
cp player.scr drop/tool/vistrel64.scr
cp photos/p1.png "drop/Café/"
cp photos/p2.png "drop/Отпуск/"
dropped_tool=$work/drop/tool/$(basename "$vistrel")
for name in "Café" "Отпуск"; do
    if [ "$windows" = 1 ]; then
        expect_exit 0 "$name dropped on the tool" "$runner" "$dropped_tool" "drop/$name"
    else
        expect_exit 0 "$name dropped on the tool" "$dropped_tool" "drop/$name"
    fi
    [ -s "drop/$name.scr" ] || fail "dropping $name made $(ls drop | tr '\n' ' ')"
done

# A title of every byte (the five the code page leaves undefined among
# them) comes back byte for byte.
python3 - uni1.scr allbytes.scr <<'PY'
import struct, sys, zlib
data = bytearray(open(sys.argv[1], "rb").read())
end = len(data) - 52
start = len(data) - (struct.unpack_from("<I", data, end + 12)[0] ^ 0x2F83D047)
title = bytes(range(1, 256))
data[start + 828:start + 828 + 262] = title + bytes(262 - len(title))
struct.pack_into("<I", data, end + 16, zlib.crc32(bytes(data[start:start + 2148])) ^ 0x71E2B9A5)
open(sys.argv[2], "wb").write(data)
PY
expect_exit 0 "extract of every byte" tool extract allbytes.scr -o allex
expect_exit 0 "build of every byte" tool build allex/show.toml -o allbytes2.scr --player player.scr
cmp -s allbytes.scr allbytes2.scr || fail "a title of every byte does not come back"

# A hostile show: an uncompressed animation whose one frame record claims a
# frame far outside its payload and a hundred thousand frames. info says the
# player would not play it; extract refuses it and reads nothing of it.
python3 - hostile.scr <<'PY'
import struct, sys, zlib
head = bytearray(2148)
struct.pack_into("<4sIII", head, 0, b"HEAD", 2148, 0, 0x00020061)
payload = struct.pack("<iiII", 64, 64, 100000, 0) + bytes(32)
payload += struct.pack("<I", 0x7FFFFF00) + bytes(56)
anim = struct.pack("<4sIIiii", b"ANIM", 64 + len(payload), 1, 0, 0, 0) + bytes(40) + payload
show = bytes(head) + anim
trailer = struct.pack("<4sIIII", b"ENDB", 52, 0, (len(show) + 52) ^ 0x2F83D047,
                      zlib.crc32(bytes(head)) ^ 0x71E2B9A5) + bytes(32)
open(sys.argv[1], "wb").write(b"MZ" + bytes(100) + show + trailer)
PY
expect_exit 1 "info of the hostile show" tool info hostile.scr
grep -q 'block 0 (ANIM) at offset [0-9]* would not play: the frame records run past the payload' err ||
    fail "info of the hostile show: $(cat err)"
expect_exit 1 "info --json of the hostile show" tool info hostile.scr --json
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["loads"] and not d["plays"] and not d["blocks"][1]["plays"], d' out ||
    fail "info --json of the hostile show: $(cat out)"
expect_exit 1 "extract of the hostile show" tool extract hostile.scr -o hostile
grep -q 'error: block 0 (animation) would not play: .*nothing was extracted' err || fail "extract: $(cat err)"
[ ! -e hostile/show.toml ] || fail "extract wrote a manifest of the hostile show"

# The linter: a goto statement in any letter case is a loop's jump back.
printf ':top\nGoto(:top)\n' >in/upper.txt
expect_exit 0 "lint of Goto" tool lint in/upper.txt
grep -q 'endless-loop' out || fail "Goto( escapes the endless-loop check: $(cat out)"

# The tool finds its players beside itself, and says what to do without one.
mkdir -p moved
moved=moved/$(basename "$vistrel")
cp "$vistrel" "$moved"
moved_tool() { if [ "$windows" = 1 ]; then "$runner" "$moved" "$@"; else "$moved" "$@"; fi; }
expect_exit 1 "a tool without a player" moved_tool build photos -o none.scr
grep -q 'no 64-bit player beside the tool (vistrel64.scr).*cmake --preset win64' err || fail "no player: $(cat err)"
{ printf 'MZ the player beside the tool'; head -c 1000 /dev/zero; } >moved/vistrel64.scr
expect_exit 0 "a tool with a player beside it" moved_tool build photos -o beside.scr
[ "$(head -c 29 beside.scr)" = "MZ the player beside the tool" ] || fail "the player beside the tool was not taken"

# An interrupt removes the partial saver: a folder of large pictures is
# being built when SIGINT comes. (Linux: wine passes no console events.)
if [ "$windows" = 0 ]; then
mkdir big
python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
w, h = 6000, 6000
rows = b"".join(b"\0" + bytes((x * 7 + y) & 255 for x in range(0, w, 1)) if y % 500 == 0 else b"\0" + bytes(w) for y in range(h))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b"")
open("big/p00.png", "wb").write(png)
PY
for n in $(seq 1 30); do ln -s p00.png "big/p$(printf %02d "$n").png"; done
"$vistrel" build big -o big.scr --player player.scr --quiet 2>/dev/null &
pid=$!
for _ in $(seq 1 200); do [ -e .big.scr.part ] && break; sleep 0.05; done
[ -e .big.scr.part ] || fail "the build wrote no partial file"
kill -INT "$pid"
wait "$pid"
status=$?
[ "$status" = 130 ] || fail "the interrupted build ended with $status, not 130 (SIGINT)"
[ ! -e .big.scr.part ] || fail "the interrupt left the partial file"
[ ! -e big.scr ] || fail "the interrupt left a saver"
fi

echo "vistrel: $failures failures"
[ "$failures" = 0 ]
