#!/usr/bin/env bash
# A script that finds the prefix's Wine server already running (here the suite's own, as an
# interactive export's would be) joins that session: it starts no display of its own, its
# programs go to the session's display whatever DISPLAY it was given, and it leaves the server
# running when it ends.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/wine-env.sh"

server_running() {
  local status=0
  # Exits with 2 when a server is running; otherwise it has just started one.
  wineserver -p >/dev/null 2>&1 </dev/null || status=$?
  [ "$status" -eq 2 ]
}

if ! server_running; then
  echo "FAILED: no Wine server was running for $WINEPREFIX before the session" >&2
  wineserver -k >/dev/null 2>&1 || true
  exit 1
fi
# The suite's display, as scripts/test.sh handed it to CTest.
session_display=${DISPLAY:?the suite runs with its display in DISPLAY}

failures=0
# The display each joining script is given (none: DISPLAY unset).
for given in inherited none ":999"; do
  case "$given" in
    inherited) setting=(env) ;;
    none) setting=(env -u DISPLAY) ;;
    *) setting=(env DISPLAY="$given") ;;
  esac
  # The session's EXIT trap runs as the inner shell ends, after it has said what it had.
  seen=$("${setting[@]}" bash -c '
    source "$1/scripts/wine-session.sh" && kerrow_start_session || exit 1
    echo "display=${DISPLAY:-} displays_started=$(pgrep -c -P $$ -x Xvfb || true)"' \
    _ "$root" 2>/dev/null) || seen="the session did not start"
  if [ "$seen" != "display=$session_display displays_started=0" ]; then
    echo "FAILED: a script given the display $given joined with: $seen" \
      "(the session is on $session_display)" >&2
    failures=$((failures + 1))
  fi
  if ! server_running; then
    echo "FAILED: a script given the display $given ended the Wine server it had not started" >&2
    wineserver -k >/dev/null 2>&1 || true
    exit 1
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "3 passed, 0 failed: a joining script uses the session's display and leaves its server"
