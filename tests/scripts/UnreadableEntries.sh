#!/usr/bin/env bash
# The stand-in host tells a folder it cannot list, a pipe and a device, each with its path and
# why, counts them with the pages it could not read (exit 5), exports the rest, and never waits
# on the pipe or the device. The tests run as root, who lists any folder: the host runs
# without the capabilities that allow it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/wine-env.sh"

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
doc="$work/doc"
mkdir -p "$doc/a locked" "$doc/b open" "$doc/e no search" "$work/out"
echo inner > "$doc/a locked/inner.txt"
echo kept > "$doc/b open/kept.txt"
echo inner > "$doc/e no search/inner.txt"
mkfifo "$doc/c pipe.txt"
ln -s /dev/zero "$doc/d device.txt"
chmod 000 "$doc/a locked"
chmod 444 "$doc/e no search"

windows_path() { local path="Z:$1"; echo "${path//\//\\}"; }
status=0
timeout 60 setpriv --bounding-set=-dac_override,-dac_read_search \
  env LC_ALL=ru_RU.UTF-8 wine "$KERROW_BUILD/bin/kerrow-host.exe" export "$(windows_path "$doc")" \
  --answer "$(windows_path "$work/out/out.txt")" >"$work/log" 2>&1 </dev/null || status=$?

failures=0
expect() {
  if ! grep -qF -- "$1" "$work/log"; then
    echo "FAILED: the host did not say: $1" >&2
    failures=$((failures + 1))
  fi
}
if [ "$status" -ne 5 ]; then
  echo "FAILED: exit code $status, not 5 (124: the host waited until it was ended)" >&2
  failures=$((failures + 1))
fi
expect "page a locked: cannot list the folder: Доступ запрещён; skipped"
expect "page c pipe: a pipe, not a file; skipped"
expect "page d device: a device, not a file; skipped"
expect "page e no search: cannot list the folder: Доступ запрещён; skipped"
expect "; 4 could not be read"
if ! iconv -f CP1251 -t UTF-8 "$work/out/out.txt" 2>/dev/null | grep -qx $'kept\r'; then
  echo "FAILED: the readable page is not in the output" >&2
  failures=$((failures + 1))
fi
if [ "$failures" -ne 0 ]; then
  cat "$work/log" >&2
  exit 1
fi
echo "1 passed, 0 failed: unlistable folders, a pipe and a device are told and skipped"
