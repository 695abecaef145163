#!/usr/bin/env bash
# Sound in the real saver: the samples of a wave sound block reach the sound
# output (ALSA's default output, pointed at a file through ALSA_CONFIG_PATH);
# the temporary file of MIDI music lives while the music plays and goes when
# the saver closes; a broken MIDI block leaves no file; and a key ends the
# saver within a second while a long sound plays.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/e2e.sh"
scr=$1
testctl=$2
makeshow=$3
work=$(mktemp -d)

# ALSA's default output: a file over the null device.
output="$work/output.raw"
cat >"$work/alsa.conf" <<CONF
pcm.!default {
    type file
    slave.pcm "null"
    file "$output"
    format "raw"
}
CONF
export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf"

# A wave payload: 16-bit stereo at 44.1 kHz (passed through unchanged), the
# samples from a fixed seed; `seconds` long.
wave() {  # wave FILE SECONDS
    python3 - "$1" "$2" <<'PY'
import random, struct, sys
path, seconds = sys.argv[1], float(sys.argv[2])
rate, channels, bits = 44100, 2, 16
align = channels * bits // 8
random.seed(7)
samples = bytes(random.randrange(256) for _ in range(int(rate * seconds) * align))
with open(path, "wb") as f:
    f.write(struct.pack("<HHIIHH", 1, channels, rate, rate * align, align, bits))
    f.write(samples)
with open(path + ".samples", "wb") as f:
    f.write(samples)
PY
}

arrived() {  # arrived SAMPLES: the output holds the samples, in order
    python3 - "$1" "$output" <<'PY'
import sys
samples, output = (open(p, "rb").read() for p in sys.argv[1:3])
sys.exit(0 if samples in output else 1)
PY
}

midi_files() { find "$WINEPREFIX/drive_c" -name 'MID*.tmp' 2>/dev/null | wc -l; }

e2e_start_display 800x600
before=$(midi_files)

wave "$work/short.wave" 0.5
e2e_wine "$makeshow" "$scr" "$work/short.scr" "Wave" 1 1 "sound:$work/short.wave" || e2e_fail "could not write the show"
rm -f "$output"
e2e_run "$work/short.scr" /s
e2e_wait_for arrived "$work/short.wave.samples" || e2e_fail "the wave's samples did not reach the output"
e2e_log "the wave's $(stat -c %s "$work/short.wave.samples") bytes of samples arrived"
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 5 || e2e_fail "still running after close"

# A key during a long sound ends the saver at once.
wave "$work/long.wave" 20
e2e_wine "$makeshow" "$scr" "$work/long.scr" "Long wave" 1 1 "heldsound:$work/long.wave" || e2e_fail "could not write the show"
e2e_move_settled "$testctl" 400 300 || e2e_fail "the cursor did not settle"
e2e_run "$work/long.scr" /s
e2e_wait_for e2e_wine "$testctl" foreground WindowsScreenSaverClass || e2e_fail "no active saver window"
e2e_stays_alive 0.5 || e2e_fail "the saver ended by itself during the sound"
e2e_key space
e2e_wait_exit 1 || e2e_fail "a key did not end the saver within a second during a long wave"

printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\15\0\220\074\100\217\000\200\074\000\000\377\057\000' >"$work/music.mid"
e2e_wine "$makeshow" "$scr" "$work/music.scr" "Music" 1 1 "heldsound:$work/music.mid" || e2e_fail "could not write the show"
e2e_move_settled "$testctl" 400 300 || e2e_fail "the cursor did not settle"
e2e_run "$work/music.scr" /s
music_file() { [ "$(midi_files)" -gt "$before" ]; }
e2e_wait_for music_file || e2e_fail "no temporary file while the music plays"
e2e_wait_for e2e_wine "$testctl" foreground WindowsScreenSaverClass || e2e_fail "no active saver window"
e2e_key space
e2e_wait_exit 1 || e2e_fail "a key did not end the saver within a second during the music"
[ "$(midi_files)" -eq "$before" ] || e2e_fail "the temporary MIDI file outlived the saver"

printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\1\0' >"$work/broken.mid"
e2e_wine "$makeshow" "$scr" "$work/broken.scr" "Broken" 1 1 "heldsound:$work/broken.mid" || e2e_fail "could not write the show"
e2e_run "$work/broken.scr" /s
e2e_wait_for e2e_wine "$testctl" info WindowsScreenSaverClass || e2e_fail "no saver window"
e2e_stays_alive 0.5 || e2e_fail "the saver ended by itself"
[ "$(midi_files)" -eq "$before" ] || e2e_fail "a broken MIDI block left a file"
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 5 || e2e_fail "still running after close"
rm -rf "$work"
e2e_log "sound: ok"
