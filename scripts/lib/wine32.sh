#!/usr/bin/env bash
# Wine's i386 half, beside the system's wine64, without touching the
# system's packages or dpkg architectures: Debian's wine32 and libwine for
# i386 at the installed wine64's version and their i386 dependency closure,
# downloaded through an apt state of their own and unpacked into a root of
# their own (/opt/vistrel/wine32). Architecture-independent packages stay
# out, so that both halves use the host's fonts, Wine data and ALSA
# configuration. A wrapper at /usr/lib/wine/wine, where wine64 looks for its
# 32-bit loader, starts the root's loader through the root's own dynamic
# loader and libraries.
#   wine32.sh install   installs the route (once; idempotent) and checks it
#                       with a small 32-bit program
#   wine32.sh dllpath   prints the i386 DLL folder (for WoW64 prefixes)
set -euo pipefail
root=${VISTREL_WINE32_ROOT:-/opt/vistrel/wine32}
wrapper=/usr/lib/wine/wine
dlls=$root/usr/lib/i386-linux-gnu/wine
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

case ${1:-} in
    dllpath) echo "$dlls/i386-windows"; exit 0 ;;
    install) ;;
    *) echo "usage: wine32.sh install|dllpath" >&2; exit 2 ;;
esac

version=$(dpkg-query -W -f='${Version}' wine64)
started=$SECONDS
if [ -f "$root/.ready" ] && [ "$(cat "$root/.ready")" = "$version" ] && [ -x "$wrapper" ] &&
    grep -q "$root" "$wrapper" 2>/dev/null; then
    echo "setup: wine32 $version present ($root)"
    exit 0
fi

echo "setup: installing wine32 $version into $root"
apt_state=$root.apt
$SUDO rm -rf "$root" "$apt_state"
$SUDO mkdir -p "$root" "$apt_state"/{lists/partial,cache/archives/partial}
$SUDO touch "$apt_state/status"
apt=(-o APT::Architecture=i386 -o APT::Architectures::=i386 -o "Dir::State=$apt_state"
     -o "Dir::State::Lists=$apt_state/lists" -o "Dir::State::status=$apt_state/status"
     -o "Dir::Cache=$apt_state/cache" -o Debug::NoLocking=1)
$SUDO apt-get "${apt[@]}" update -qq
# The X libraries libwine only recommends are what its display driver needs.
$SUDO apt-get "${apt[@]}" install --download-only -y -qq --no-install-recommends \
    "wine32=$version" "libwine=$version" libxrender1 libxrandr2 libxcursor1 libxi6 libxinerama1 \
    libxcomposite1 libxfixes3 libxxf86vm1 >/dev/null
for deb in "$apt_state"/cache/archives/*_i386.deb; do
    $SUDO dpkg -x "$deb" "$root"
done

# What dpkg would have done: libwine's post-install step makes libz-mingw-
# w64's zlib1.dll a builtin DLL of Wine (user32 needs it).
zlib=$(mktemp -d)
dpkg -x "$(ls "$apt_state"/cache/archives/libz-mingw-w64_*_all.deb)" "$zlib"
{
    head -c 64 "$zlib/usr/i686-w64-mingw32/lib/zlib1.dll"
    printf 'Wine builtin DLL'
    head -c 16 /dev/zero
    tail -c +97 "$zlib/usr/i686-w64-mingw32/lib/zlib1.dll"
} | $SUDO tee "$dlls/i386-windows/zlib1.dll" >/dev/null
rm -rf "$zlib"
# A library cache of the root's own: the host's may list /lib32 libraries
# of another revision.
echo 'include /etc/ld.so.conf.d/*.conf' | $SUDO tee "$root/etc/ld.so.conf" >/dev/null
$SUDO ldconfig -r "$root"
# Wine's data (its NLS tables) is the host's: the i386 loader looks for it
# beside the folder it believes it runs from.
$SUDO mkdir -p "$root/share"
$SUDO ln -sfn /usr/share/wine "$root/share/wine"

$SUDO tee "$root/wine" >/dev/null <<WRAPPER
#!/bin/sh
# Wine's i386 loader, started through the dynamic loader of $root.
export WINELOADERNOEXEC=1
export WINEDLLPATH=$dlls:$dlls/i386-windows
exec $root/lib/i386-linux-gnu/ld-linux.so.2 --library-path $root/lib/i386-linux-gnu:$root/usr/lib/i386-linux-gnu $root/usr/lib/wine/wine "\$@"
WRAPPER
$SUDO chmod +x "$root/wine"
$SUDO ln -sfn "$root/wine" "$wrapper"
# The i386 loader starts other programs through the loaders it finds beside
# the folder it believes it runs from (that of ld-linux.so.2): wine64 for
# 64-bit ones, wine for 32-bit ones.
$SUDO ln -sfn /usr/lib/wine/wine64 "$root/lib/i386-linux-gnu/wine64"
$SUDO ln -sfn "$root/wine" "$root/lib/i386-linux-gnu/wine"

# The check: a 32-bit program, in a WoW64 prefix of its own, that says its
# bits and starts a 64-bit program (cmd) in turn.
check=$(mktemp -d)
cat >"$check/bits.c" <<'C'
#include <stdio.h>
#include <windows.h>
int main(void)
{
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi;
    char line[] = "cmd.exe /c exit 7";
    DWORD code = 0;
    if (CreateProcessA(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &code);
    }
    printf("%d %lu\n", (int)(sizeof(void*) * 8), code);
    return 0;
}
C
i686-w64-mingw32-gcc-posix -O2 -static "$check/bits.c" -o "$check/bits.exe"
if ! "$root/lib/i386-linux-gnu/ld-linux.so.2" --library-path "$root/lib/i386-linux-gnu" --version >/dev/null 2>&1; then
    echo "setup: this machine does not run 32-bit Linux programs; Wine's i386 loader cannot start here" \
         "(qemu-user 10 from Debian's bookworm-backports can run it: qemu-i386 -L $root)" >&2
    rm -rf "$check"
    exit 1
fi
bits=$(WINEPREFIX=$check/prefix WINEDEBUG=-all WINEDLLPATH=$dlls/i386-windows /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1;
       WINEPREFIX=$check/prefix WINEDEBUG=-all /usr/lib/wine/wine64 "$check/bits.exe" 2>/dev/null | tr -d '\r')
WINEPREFIX=$check/prefix /usr/lib/wine/wineserver64 -k 2>/dev/null || true
rm -rf "$check"
if [ "$bits" != "32 7" ]; then
    echo "setup: a 32-bit Windows program does not run through $wrapper, or cannot start a 64-bit one" \
         "(it said '$bits', not '32 7')" >&2
    exit 1
fi
echo "$version" | $SUDO tee "$root/.ready" >/dev/null
echo "setup: wine32 $version ready in $((SECONDS - started)) s"
