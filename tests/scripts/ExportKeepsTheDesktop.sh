#!/usr/bin/env bash
# An export through scripts/export-document.sh inside the suite's session, started without
# DISPLAY as from another terminal, runs on the session's desktop and leaves it: the desktop
# process that was there before is the only one after, also once the session has had nothing
# running for longer than Wine waits before it ends an unused desktop (a second). A desktop
# that ended would be started anew by the next windowed program with that program's output,
# and every test reading such a pipe would wait for the desktop to end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/wine-env.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/doc"
printf 'text of a\n' > "$work/doc/a.txt"

# The live desktop processes of this prefix, by process id (processes that end meanwhile are
# passed over).
desktops() {
  local proc
  for proc in /proc/[0-9]*; do
    tr '\0' ' ' <"$proc/cmdline" | grep -q 'explorer\.exe /desktop' || continue
    tr '\0' '\n' <"$proc/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    [ "$(awk '{print $3}' "$proc/stat")" != Z ] || continue
    echo "${proc#/proc/}"
  done 2>/dev/null | sort | tr '\n' ' '
}

before=$(desktops)
if [ -z "$before" ]; then
  echo "FAILED: the session has no desktop process" >&2
  exit 1
fi
status=0
(cd "$work" && env -u DISPLAY timeout 120 bash "$root/scripts/export-document.sh" doc out.txt \
  --full-path off) >"$work/log" 2>&1 </dev/null || status=$?
sleep 2
after=$(desktops)

failures=0
if [ "$status" -ne 0 ]; then
  echo "FAILED: the export gave exit code $status" >&2
  failures=$((failures + 1))
fi
if [ "$(cat "$work/out.txt" 2>/dev/null)" != "$(printf '%s\r\n' \
    '**********************************************************************' 'a' \
    '********************' 'text of a' '')" ]; then
  echo "FAILED: the file does not hold the page's block" >&2
  failures=$((failures + 1))
fi
if [ "$after" != "$before" ]; then
  echo "FAILED: the desktop processes were $before before the export and ${after:-none} after" >&2
  failures=$((failures + 1))
fi
if [ "$failures" -ne 0 ]; then
  cat "$work/log" >&2
  exit 1
fi
echo "1 passed, 0 failed: an export in the session leaves the session's desktop running"
