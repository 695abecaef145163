#!/usr/bin/env bash
# The Linux tool and vistrel.exe make the same saver, byte for byte, from
# inputs that need no decoding: a BMP kept at its size, WAV sounds of 8 and
# 16 bits, texts of other letters, a script, a MIDI tune.
#   same_bytes.sh VISTREL VISTREL.EXE WINE
set -u
linux=$(realpath "$1")
windows=$(realpath "$2")
wine=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
{ printf 'MZ a stand-in for the player'; head -c 4096 /dev/zero; } >player.scr
convert -size 120x80 gradient:orange-purple -type truecolor BMP3:picture.bmp
python3 - <<'PY'
import math, struct, wave
for name, width in (("tone16.wav", 2), ("tone8.wav", 1)):
    with wave.open(name, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(width)
        w.setframerate(11025)
        if width == 2:
            w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(i / 9))) for i in range(4000)))
        else:
            w.writeframes(bytes(128 + int(90 * math.sin(i / 7)) for i in range(4000)))
track = b"\x00\x90\x3c\x40\x60\x80\x3c\x40\x00\xff\x2f\x00"
open("tune.mid", "wb").write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track)
open("script.txt", "w").write('print("Grüße")\nsleep(200)\n')
PY
cat >show.toml <<'TOML'
[show]
title = "Gleiche Bytes — même octets"
background = "#102030"
[[block]]
type = "picture"
file = "picture.bmp"
fit = "keep"
[[block]]
type = "text"
text = "Schöne Grüße, ça va ?"
[[block]]
type = "sound"
file = "tone16.wav"
[[block]]
type = "sound"
file = "tone8.wav"
[[block]]
type = "sound"
file = "tune.mid"
[[block]]
type = "applet"
script = "script.txt"
TOML
"$linux" build show.toml -o linux.scr --player player.scr --quiet || { echo "same bytes: the Linux tool failed"; exit 1; }
"$wine" "$windows" build show.toml -o windows.scr --player player.scr --quiet ||
    { echo "same bytes: vistrel.exe failed"; exit 1; }
if ! cmp linux.scr windows.scr; then
    echo "same bytes: the savers differ"
    exit 1
fi
echo "same bytes: $(stat -c %s linux.scr) bytes alike"
