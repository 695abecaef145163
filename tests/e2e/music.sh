#!/usr/bin/env bash
# A folder show built with --music of two MP3 tracks (a 440 Hz tone of 4 s,
# a 660 Hz tone of 3 s), played under wine with ALSA's default output
# pointed at a file:
# - the music starts within a second of the first picture;
# - the first track plays, the second follows it, then the first again;
# - what the output got are the tracks' own samples: a stretch from the
#   middle of each, as libsndfile decodes the MP3, lies in the output within
#   4 of every sample;
# - closing the saver stops the music.
#   music.sh VISTREL PLAYER TESTCTL MAKE_TONE
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/e2e.sh"
vistrel=$(realpath "$1")
player=$(realpath "$2")
testctl=$(realpath "$3")
make_tone=$(realpath "$4")
work=$(mktemp -d)

output="$work/output.raw"
printf 'pcm.!default {\n type file\n slave.pcm "null"\n file "%s"\n format "raw"\n}\n' "$output" >"$work/alsa.conf"
export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf"

mkdir "$work/photos" "$work/music"
for colour in red green blue; do convert -size 640x480 "xc:$colour" -quality 95 "$work/photos/$colour.jpg"; done
"$make_tone" tone "$work/music/1-first.mp3" 4 440 44100 2 && "$make_tone" tone "$work/music/2-second.mp3" 3 660 44100 2 ||
    e2e_fail "could not make the tracks"
for n in 1-first 2-second; do "$make_tone" decode "$work/music/$n.mp3" "$work/$n.raw" || e2e_fail "could not decode $n"; done
"$vistrel" build "$work/photos" -o "$work/music.scr" --player "$player" --music "$work/music" --hold 2 --quiet ||
    e2e_fail "the tool could not build the show"

# Whether the output holds a sample that is not silence.
sounding() {
    [ -s "$output" ] && python3 - "$output" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if any(b not in (0, 255) for b in data[-65536:]) else 1)
PY
}
# Whether the screen shows a picture: neither the display's white root
# (before the saver covers it) nor the show's black background.
picture_shown() {
    e2e_screenshot "$work/shot.png" || return 1
    case $(e2e_colours "$work/shot.png" 400,300) in "0,0,0" | "255,255,255") return 1 ;; esac
}

rm -f "$output"
e2e_start_display 800x600
e2e_run "$work/music.scr" /s
deadline=$(e2e_deadline_us 20)
picture_at="" music_at=""
while [ "$(e2e_now_us)" -lt "$deadline" ] && { [ -z "$picture_at" ] || [ -z "$music_at" ]; }; do
    [ -z "$picture_at" ] && picture_shown && picture_at=$(e2e_now_us)
    [ -z "$music_at" ] && sounding && music_at=$(e2e_now_us)
    sleep 0.02
done
[ -n "$picture_at" ] || e2e_fail "no picture showed"
[ -n "$music_at" ] || e2e_fail "no music reached the output"
apart=$(((music_at - picture_at) / 1000))
e2e_log "the music started ${apart#-} ms $([ "$apart" -ge 0 ] && echo after || echo before) the first picture"
[ "${apart#-}" -le 1000 ] || e2e_fail "the music started $apart ms from the first picture"

# Ten seconds of the output: both tracks and the first again.
wait_output() { [ "$(stat -c %s "$output")" -ge $((44100 * 4 * 10)) ]; }
E2E_TIMEOUT=30 e2e_wait_for wait_output || e2e_fail "the output did not get ten seconds of music"
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 20 || e2e_fail "still running after its window was closed"
stopped=$(stat -c %s "$output")
verdict=$(python3 - "$output" "$work/1-first.raw" "$work/2-second.raw" <<'PY'
import struct, sys
def left(path):
    data = open(path, "rb").read()
    return struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])[0::2]
out = left(sys.argv[1])
# The tone of each quarter second, by its zero crossings.
tones = []
for at in range(0, len(out) - 11025, 11025):
    seg = out[at : at + 11025]
    crossings = sum(1 for a, b in zip(seg, seg[1:]) if (a < 0) != (b < 0))
    hz = round(crossings / 2 * 4)
    tone = 440 if abs(hz - 440) < 20 else 660 if abs(hz - 660) < 20 else 0
    if tone and (not tones or tones[-1] != tone):
        tones.append(tone)
print("tones:", tones, file=sys.stderr)
if tones[:3] != [440, 660, 440]:
    print("the tracks did not play in turn: %s" % tones); sys.exit()
# A stretch of each track, in the output within 4 of every sample.
for path in sys.argv[2:]:
    ref = left(path)
    mid = len(ref) // 2
    win = ref[mid : mid + 2000]
    found = None
    for o in range(len(out) - 2000):
        if abs(out[o] - win[0]) > 4 or abs(out[o + 1] - win[1]) > 4 or abs(out[o + 7] - win[7]) > 4:
            continue
        if max(abs(a - b) for a, b in zip(out[o : o + 2000], win)) <= 4:
            found = o
            break
    if found is None:
        print("the output does not hold the samples of %s" % path); sys.exit()
    print("%s found at sample %d" % (path, found), file=sys.stderr)
print("ok")
PY
)
[ "$verdict" = ok ] || e2e_fail "$verdict"
# Nothing more reaches the output once the saver has ended.
sleep_until=$(e2e_deadline_us 0.5)
while [ "$(e2e_now_us)" -lt "$sleep_until" ]; do sleep 0.05; done
[ "$(stat -c %s "$output")" = "$stopped" ] || e2e_fail "the music went on after the saver ended"
rm -rf "$work"
e2e_log "music: ok"
