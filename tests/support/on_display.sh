#!/usr/bin/env bash
# Runs a Windows test program under wine64 on a virtual display of its own:
#   on_display.sh SIZE DEPTH PROGRAM ARGS...
# for tests that need a display other than the one CTest runs on (an 8-bit
# palette display, say). The program's exit code is the script's.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/e2e.sh"
size=$1
depth=$2
shift 2
e2e_start_display "$size" "$depth"
e2e_wine "$@"
status=$?
e2e_cleanup
exit $status
