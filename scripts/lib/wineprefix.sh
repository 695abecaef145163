# Prepares the wine prefix in WINEPREFIX once: the first boot, as a WoW64
# prefix that runs 32-bit programs beside 64-bit ones (its 32-bit DLLs come
# from Wine's i386 half, which scripts/setup installs), and windows that are
# never handed to a window manager (there is none on a virtual display, and
# hiding a managed window would wait for one).
prepare_wine_prefix() {
    local wine=${WINE:-/usr/lib/wine/wine64}
    local server=${WINESERVER:-/usr/lib/wine/wineserver64}
    local dlls
    dlls=$("$(dirname "${BASH_SOURCE[0]}")/wine32.sh" dllpath)
    # A prefix made before it could hold 32-bit programs is made again.
    if [ -f "$WINEPREFIX/.vistrel-ready" ] && [ "$(cat "$WINEPREFIX/.vistrel-ready")" != wow64 ]; then
        "$server" -k 2>/dev/null || true
        rm -rf "$WINEPREFIX"
    fi
    if [ ! -f "$WINEPREFIX/.vistrel-ready" ]; then
        mkdir -p "$WINEPREFIX"
        WINEDEBUG=-all WINEDLLPATH=$dlls "$wine" wineboot -i >/dev/null 2>&1
        WINEDEBUG=-all "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        "$server" -w
        echo wow64 >"$WINEPREFIX/.vistrel-ready"
    fi
}
