#!/usr/bin/env bash
# A script that finds the prefix's Wine server already running (here the suite's own, as an
# interactive export's would be) uses it and leaves it running when it ends.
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
# The session's EXIT trap runs as the subshell ends.
( source "$root/scripts/wine-session.sh" && kerrow_start_wine ) 2>/dev/null
if server_running; then
  echo "1 passed, 0 failed: the server that was running is still running"
else
  echo "FAILED: the session ended a Wine server it had not started" >&2
  wineserver -k >/dev/null 2>&1 || true
  exit 1
fi
