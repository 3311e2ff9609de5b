#!/usr/bin/env bash
# Runs the benchmarks under Wine with the build's prefix and a display of their own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/wine-session.sh"
kerrow_start_session
cd "$KERROW_BUILD/bin"
log=$(mktemp)
status=0
"$root/scripts/wine-run.sh" kerrow-bench.exe "$@" >"$log" 2>&1 </dev/null || status=$?
cat "$log"
rm -f "$log"
exit "$status"
