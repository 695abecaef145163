#!/usr/bin/env bash
# Follows the README's "Making a show of your own" as it is written: its
# commands, run in the source tree in their order, with a folder of photos,
# the manifest it shows and its picture made here. Whatever the steps make
# goes again at the end.
#   readme_test.sh SOURCE-DIR
set -u
root=$(cd "$1" && pwd)
cd "$root"
made=(photos photos.scr show.toml sunset.jpg my.scr my-show)
for f in "${made[@]}"; do
    [ ! -e "$f" ] || { echo "readme: $f is in the way"; exit 1; }
done
trap 'rm -rf "${made[@]}"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

section=$(sed -n '/^## Making a show of your own/,/^## /p' README.md)
# The commands: the indented lines that run cmake or the tool.
mapfile -t commands < <(grep -E '^    (cmake|build/native/tools/vistrel) ' <<<"$section" | sed -E 's/^    //; s/ +# .*$//')
[ "${#commands[@]}" -ge 6 ] || fail "the README names ${#commands[@]} commands"
# The manifest: the indented block that starts with [show].
awk '/^    \[show\]/{on=1} on&&/^[^ ]/{exit} on{sub(/^    /,""); print}' <<<"$section" >show.toml
grep -q 'file = "sunset.jpg"' show.toml || fail "the README's manifest: $(cat show.toml)"
mkdir photos
convert -size 800x600 gradient:orange-purple sunset.jpg
for n in 1 2 3; do convert -size 640x480 "plasma:fractal" -seed "$n" "photos/p$n.jpg"; done
for command in "${commands[@]}"; do
    echo "readme: $command"
    bash -c "$command" >readme.log 2>&1 || { cat readme.log; rm -f readme.log; fail "$command"; }
done
rm -f readme.log
[ -s photos.scr ] && [ -s my.scr ] && [ -s my-show/show.toml ] || fail "the steps made no saver or no extract"
build/native/tools/vistrel info photos.scr | grep -c ' IMAG ' | grep -qx 3 || fail "the folder's saver does not hold its 3 pictures"
echo "readme: ok"
