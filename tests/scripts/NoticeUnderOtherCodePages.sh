#!/usr/bin/env bash
# The plug-in's notice of replaced characters is no failure under any ANSI code page: under
# 932 its text loses characters that code page lacks, and the host still knows it by the
# plug-in's own string. Its failures stay failures there: a file it cannot write is exit 2.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/wine-env.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/doc"
printf 'caf\xc3\xa9 \xc3\xbc\n' > "$work/doc/page.txt"
windows_path() { local path="Z:$1"; echo "${path//\//\\}"; }

failures=0
run_host() {  # expected status, expected words, output file
  local expected=$1 said=$2 status=0
  env LC_ALL=ja_JP.UTF-8 timeout 60 wine "$KERROW_BUILD/bin/kerrow-host.exe" export \
    "$(windows_path "$work/doc")" --answer "$3" >"$work/log" 2>&1 </dev/null || status=$?
  if [ "$status" -ne "$expected" ] || ! grep -qF -- "$said" "$work/log"; then
    echo "FAILED: under code page 932 the export into $3 gave $status, not $expected with: $said" >&2
    cat "$work/log" >&2
    failures=$((failures + 1))
  fi
}
run_host 0 "Заменено символов: 2" "$(windows_path "$work/out.txt")"
run_host 2 "Kerrow: " 'Z:\dev\full'
[ "$failures" -eq 0 ] || exit 1
echo "2 passed, 0 failed: the plug-in's notice is no failure under code page 932"
