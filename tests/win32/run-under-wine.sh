#!/bin/sh
# Runs the Windows build's tests (ctest in the folder given) with one Wine prefix made ready first. Wine's
# background processes start here with their output sent nowhere: started by a test, they would inherit
# ctest's pipes and keep it waiting for ever.
set -u
# A window manager, as on a desktop: without one Wine waits for each new window in vain for a while.
openbox --sm-disable </dev/null >/dev/null 2>&1 &
manager=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q WINDOW || [ "$tries" -ge 200 ]; do
    sleep 0.05
    tries=$((tries + 1))
done
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1
status=0
ctest --test-dir "$1" --output-on-failure || status=$?
wineserver -k </dev/null >/dev/null 2>&1
kill "$manager" 2>/dev/null
exit "$status"
