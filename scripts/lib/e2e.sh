# End-to-end helpers, sourced by the tests under tests/e2e: a virtual display
# of a given size, the saver run under wine64 on it, screenshots, injected
# input and the exit code. Every process started here is ended by its PID.
#
#   e2e_start_display 800x600 [DEPTH]  Xvfb on a free display (24 bits, or
#                                 DEPTH); sets DISPLAY
#   e2e_start_monitors WxH WxH... several monitors side by side, left to
#                                 right: Xephyr with Xinerama and no RandR
#                                 inside an Xvfb, as Wine reports monitors;
#                                 sets DISPLAY to Xephyr's
#   e2e_run SCR ARGS...           starts the saver; sets E2E_PID
#   e2e_wine PROGRAM ARGS...      runs another Windows program to its end
#   e2e_wait_for CMD...           retries CMD until it succeeds (E2E_TIMEOUT s)
#   e2e_screenshot FILE           the whole display as PNG
#   e2e_max_level FILE            the brightest channel value in a picture, 0..255
#   e2e_colours FILE X,Y ...      "r,g,b" of each point, one line each
#   e2e_shows SHOT X,Y R,G,B      a screenshot shows that colour there
#   e2e_key KEY, e2e_click BUTTON, e2e_move X Y    input through xdotool
#   e2e_move_settled TESTCTL X Y  moves the pointer and waits until Windows has it there
#   e2e_wait_exit SECONDS         waits for the saver; sets E2E_EXIT (124: still running)
#   e2e_alive                     true while the saver runs
#   e2e_stays_alive SECONDS       true when the saver is still running after SECONDS
# Waits poll every 50 ms against a deadline; SECONDS may have a fraction.
#   e2e_cleanup                   ends what is still running (also on exit)

: "${WINE:=/usr/lib/wine/wine64}"
export WINEDEBUG="${WINEDEBUG:--all}"
# Wine names Unix files through the locale's character set: UTF-8, so that
# files named in any script reach the saver by their names.
case "${LC_ALL:-${LANG:-}}" in
*UTF-8* | *utf8*) ;;
*) export LC_ALL=C.UTF-8 ;;
esac
export WINESERVER="${WINESERVER:-/usr/lib/wine/wineserver64}"
: "${E2E_TIMEOUT:=20}"

E2E_XVFB_PID=""
E2E_XEPHYR_PID=""
E2E_PID=""
E2E_EXIT=""

e2e_log() { echo "e2e: $*" >&2; }

e2e_fail() {
    e2e_log "FAIL: $*"
    exit 1
}

e2e_start_display() {
    local size=$1 depth=${2:-24} n
    for n in $(seq 140 199); do
        [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] || break
    done
    # A white root shows whatever the saver fails to cover.
    Xvfb ":$n" -screen 0 "${size}x${depth}" -wr -nolisten tcp >/dev/null 2>&1 &
    E2E_XVFB_PID=$!
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && break
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start on :$n"
        sleep 0.1
    done
    xdpyinfo >/dev/null 2>&1 || e2e_fail "display :$n did not come up"
    # Wine keeps the screen layout of the display it first ran on: start a
    # fresh wineserver for this display.
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
    source "$(dirname "${BASH_SOURCE[0]}")/wineprefix.sh"
    prepare_wine_prefix
    e2e_log "display $DISPLAY ($size, $depth bits)"
}

# Wine 8 reports several monitors on an X server with Xinerama and without
# RandR: Xephyr, inside an Xvfb that holds its window, gives that.
e2e_start_monitors() {
    local width=0 height=0 size n m i screens=()
    for size in "$@"; do
        width=$((width + ${size%x*}))
        [ "${size#*x}" -gt "$height" ] && height=${size#*x}
        screens+=(-screen "$size")
    done
    for n in $(seq 140 199); do
        [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] || break
    done
    Xvfb ":$n" -screen 0 "$((width + 64))x$((height + 64))x24" -nolisten tcp >/dev/null 2>&1 &
    E2E_XVFB_PID=$!
    for i in $(seq 1 100); do
        DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start on :$n"
        sleep 0.1
    done
    # Xephyr now and then comes up late or not at all on a busy machine:
    # given 15 s, then once more on another display number.
    local attempt
    for attempt in 1 2; do
        for m in $(seq $((n + attempt)) 199); do
            [ -e "/tmp/.X${m}-lock" ] || [ -e "/tmp/.X11-unix/X${m}" ] || break
        done
        # A white root shows whatever the saver fails to cover.
        DISPLAY=":$n" Xephyr ":$m" +xinerama -extension RANDR "${screens[@]}" -wr -nolisten tcp >/dev/null 2>&1 &
        E2E_XEPHYR_PID=$!
        export DISPLAY=":$m"
        for i in $(seq 1 150); do
            timeout 5 xdpyinfo >/dev/null 2>&1 && break
            kill -0 "$E2E_XEPHYR_PID" 2>/dev/null || break
            sleep 0.1
        done
        timeout 5 xdpyinfo >/dev/null 2>&1 && break
        e2e_log "Xephyr did not come up on :$m (attempt $attempt)"
        kill "$E2E_XEPHYR_PID" 2>/dev/null
        wait "$E2E_XEPHYR_PID" 2>/dev/null
        E2E_XEPHYR_PID=""
    done
    [ -n "$E2E_XEPHYR_PID" ] || e2e_fail "display :$m did not come up"
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
    source "$(dirname "${BASH_SOURCE[0]}")/wineprefix.sh"
    prepare_wine_prefix
    e2e_log "monitors $* on $DISPLAY (Xephyr in Xvfb :$n)"
}

e2e_run() {
    "$WINE" "$@" >/dev/null 2>&1 &
    E2E_PID=$!
    E2E_EXIT=""
    e2e_log "started $* (pid $E2E_PID)"
}

e2e_wine() {
    # Windows console output ends its lines with CR LF.
    "$WINE" "$@" | tr -d '\r'
    return "${PIPESTATUS[0]}"
}

e2e_alive() {
    [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null
}

# Microseconds since the epoch, and a deadline SECONDS (fractions allowed)
# from now.
e2e_now_us() { echo $((10#${EPOCHREALTIME/./})); }
e2e_deadline_us() { echo $(($(e2e_now_us) + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000000 }'))); }

e2e_wait_for() {
    local deadline
    deadline=$(e2e_deadline_us "$E2E_TIMEOUT")
    while ! "$@" >/dev/null 2>&1; do
        [ "$(e2e_now_us)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

e2e_wait_exit() {
    local deadline
    deadline=$(e2e_deadline_us "$1")
    while e2e_alive; do
        if [ "$(e2e_now_us)" -ge "$deadline" ]; then
            E2E_EXIT=124
            return 1
        fi
        sleep 0.05
    done
    wait "$E2E_PID"
    E2E_EXIT=$?
    E2E_PID=""
    return 0
}

e2e_stays_alive() {
    local deadline
    deadline=$(e2e_deadline_us "$1")
    while [ "$(e2e_now_us)" -lt "$deadline" ]; do
        e2e_alive || return 1
        sleep 0.05
    done
    e2e_alive
}

e2e_screenshot() {
    import -window root "$1"
}

e2e_max_level() {
    convert "$1" -format '%[fx:int(255*maxima)]' info:
}

e2e_colours() {
    local file=$1 format="" point
    shift
    for point in "$@"; do
        format+="%[fx:int(255*p{$point}.r+0.5)],%[fx:int(255*p{$point}.g+0.5)],%[fx:int(255*p{$point}.b+0.5)]\n"
    done
    convert "$file" -format "$format" info:
}

# True when a screenshot (saved as SHOT) shows COLOUR ("r,g,b") at POINT;
# with e2e_wait_for, waits for the screen to show it (a window exists, and
# is even active, before it has painted).
e2e_shows() {  # e2e_shows SHOT POINT COLOUR
    e2e_screenshot "$1" && [ "$(e2e_colours "$1" "$2")" = "$3" ]
}

e2e_key() { xdotool key "$1"; }
e2e_click() { xdotool click "$1"; }
e2e_move() { xdotool mousemove "$1" "$2"; }
# Moves the pointer and waits until Windows has the cursor there too, so
# that a saver started next takes that place as its reference and sees no
# move that happened before it.
e2e_move_settled() {  # e2e_move_settled TESTCTL X Y
    xdotool mousemove "$2" "$3"
    e2e_wait_for e2e_cursor_nudged "$1" "$2" "$3"
}
# A pointer already where it is sent makes no motion event, and Windows may
# still have it elsewhere: each try that finds it elsewhere moves it a pixel
# away and back.
e2e_cursor_nudged() {
    e2e_cursor_is "$@" && return 0
    xdotool mousemove "$(($2 + 1))" "$3" mousemove "$2" "$3"
    return 1
}
e2e_cursor_is() { [ "$(e2e_wine "$1" cursor)" = "$2 $3" ]; }

e2e_cleanup() {
    if e2e_alive; then
        kill "$E2E_PID" 2>/dev/null
        wait "$E2E_PID" 2>/dev/null
    fi
    E2E_PID=""
    if [ -n "${E2E_XEPHYR_PID:-}" ]; then
        "$WINESERVER" -k 2>/dev/null || true
        kill "$E2E_XEPHYR_PID" 2>/dev/null
        wait "$E2E_XEPHYR_PID" 2>/dev/null
        E2E_XEPHYR_PID=""
    fi
    if [ -n "$E2E_XVFB_PID" ]; then
        "$WINESERVER" -k 2>/dev/null || true
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
        E2E_XVFB_PID=""
    fi
}

trap e2e_cleanup EXIT
