#!/usr/bin/env bash
# The Windows release as a user meets it: the zip unpacked into a fresh
# Wine prefix, a folder of JPEG photographs dropped on vistrel.exe (given
# alone, as Explorer gives a dropped folder), and the saver it made beside
# the folder played full screen until a photograph shows. The tool's
# version is the one in the players' version resources.
#   release.sh ZIP TESTCTL
set -u
here=$(cd "$(dirname "$0")" && pwd)
zip=$(realpath "$1")
testctl=$(realpath "$2")
work=$(mktemp -d)
export WINEPREFIX="$work/prefix"
source "$here/../../scripts/lib/e2e.sh"
shots=${E2E_OUT:-$(mktemp -d)}/release
mkdir -p "$shots"
trap 'e2e_cleanup; rm -rf "$work"' EXIT

unzip -q "$zip" -d "$work/unpacked" || e2e_fail "the zip does not unpack"
release=$(find "$work/unpacked" -maxdepth 1 -mindepth 1 -type d | head -n 1)
for f in vistrel.exe vistrel64.scr vistrel32.scr README.txt docs/manifest.md examples/demo/show.toml; do
    [ -e "$release/$f" ] || e2e_fail "the zip has no $f"
done
mkdir "$work/Holiday"
convert -size 1600x1200 gradient:gold-firebrick -quality 90 "$work/Holiday/beach.jpg"
convert -size 1200x1600 gradient:skyblue-navy -quality 90 "$work/Holiday/sky.jpg"

e2e_start_display 1024x768
version=$("$WINE" "$release/vistrel.exe" --version | tr -d '\r')
for player in vistrel64.scr vistrel32.scr; do
    inside=$(python3 - "$release/$player" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
at = data.find("FileVersion".encode("utf-16-le"))
# The key, its terminator and padding, then the value.
text = data[at + 22:at + 64].decode("utf-16-le", "replace").lstrip("\0") if at >= 0 else ""
print(text.split("\0")[0])
PY
)
    [ "$version" = "vistrel $inside" ] || e2e_fail "$player is version '$inside', the tool says '$version'"
done
(cd "$work" && "$WINE" "$release/vistrel.exe" Holiday </dev/null >"$work/said" 2>&1) ||
    e2e_fail "the dropped folder did not build: $(cat "$work/said")"
[ -s "$work/Holiday.scr" ] || e2e_fail "no Holiday.scr beside the folder: $(cat "$work/said")"
e2e_log "$(tr -d '\r' <"$work/said" | tail -n 1)"

# A photograph shows: the middle of the screen is neither the white root
# nor the black background.
e2e_run "$work/Holiday.scr" /s
photo() {
    e2e_screenshot "$shots/photo.png" || return 1
    local c
    c=$(e2e_colours "$shots/photo.png" 512,384)
    [ "$c" != "255,255,255" ] && [ "$c" != "0,0,0" ]
}
E2E_TIMEOUT=30 e2e_wait_for photo || e2e_fail "no photograph on the screen"
e2e_wine "$testctl" close WindowsScreenSaverClass
e2e_wait_exit 20 || e2e_fail "still running after close"
e2e_log "release: ok ($version)"
