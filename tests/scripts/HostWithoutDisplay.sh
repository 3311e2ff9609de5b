#!/usr/bin/env bash
# Without an X display the stand-in host still checks the document first: a missing folder is
# exit 4 with its path and the system's words, as with a display. (An export that gets as far
# as its windows is not run here: Wine would start the prefix's desktop without a display, and
# the next program of the suite could find that desktop still there.)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/wine-env.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
windows_path() { local path="Z:$1"; echo "${path//\//\\}"; }

failures=0
run_host() {  # expected status, expected words, host arguments...
  local expected=$1 said=$2 status=0
  shift 2
  env -u DISPLAY LC_ALL=ru_RU.UTF-8 timeout 60 wine "$KERROW_BUILD/bin/kerrow-host.exe" "$@" \
    >"$work/log" 2>&1 </dev/null || status=$?
  if [ "$status" -ne "$expected" ] || ! grep -qF -- "$said" "$work/log"; then
    echo "FAILED: $* gave $status, not $expected with: $said" >&2
    cat "$work/log" >&2
    failures=$((failures + 1))
  fi
}
run_host 4 "kerrow-host: cannot read the document folder $(windows_path "$work/no such"): Файл не найден" \
  export "$(windows_path "$work/no such")" --answer "$(windows_path "$work/out.txt")"
[ "$failures" -eq 0 ] || exit 1
echo "1 passed, 0 failed: without a display the document is checked first"
