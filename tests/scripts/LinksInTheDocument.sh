#!/usr/bin/env bash
# Symbolic links in a document folder, exported through scripts/export-document.sh: a link to
# a folder the walk is already in (the document itself, a parent) is told and not followed, so
# that the export ends; a link to a file is a page with that file's text. The host's messages
# name the folder and the file as they were given to the script, relative Linux paths here.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/doc/d sub"
printf 'text of a\n' > "$work/doc/a.txt"
ln -s . "$work/doc/b here"
ln -s . "$work/doc/c here again"
printf 'text of d\n' > "$work/doc/d sub/e.txt"
ln -s ../a.txt "$work/doc/d sub/f link.txt"
ln -s .. "$work/doc/d sub/g up"
ln -s "$work/doc/d sub" "$work/doc/d sub/h itself"

status=0
(cd "$work" && timeout 120 bash "$root/scripts/export-document.sh" doc "out/Мой экспорт.txt" \
  --full-path off) >"$work/log" 2>&1 </dev/null || status=$?

failures=0
expect() {
  if ! grep -qF -- "$1" "$work/log"; then
    echo "FAILED: the host did not say: $1" >&2
    failures=$((failures + 1))
  fi
}
if [ "$status" -ne 0 ]; then
  echo "FAILED: exit code $status, not 0 (124: the walk did not end)" >&2
  failures=$((failures + 1))
fi
for page in "b here" "c here again" 'd sub\g up' 'd sub\h itself'; do
  expect "page $page: a link to a folder it is in: not followed, so that the walk ends"
done
expect "8 pages of doc handed to the plug-in (8 text, 0 formatted, 0 web, 0 of other kinds)"
expect "; output out/Мой экспорт.txt"

expected=$(printf '%s\r\n' \
  '**********************************************************************' 'a' \
  '********************' 'text of a' '' \
  '**********************************************************************' 'b here' \
  '********************' '' '' \
  '**********************************************************************' 'c here again' \
  '********************' '' '' \
  '**********************************************************************' 'd sub' \
  '********************' '' '' \
  '**********************************************************************' 'e' \
  '********************' 'text of d' '' \
  '**********************************************************************' 'f link' \
  '********************' 'text of a' '' \
  '**********************************************************************' 'g up' \
  '********************' '' '' \
  '**********************************************************************' 'h itself' \
  '********************' '' '')
if [ "$(cat "$work/out/Мой экспорт.txt" 2>/dev/null)" != "$expected" ]; then
  echo "FAILED: the file does not hold the pages' blocks" >&2
  od -c "$work/out/Мой экспорт.txt" | head -40 >&2 || true
  failures=$((failures + 1))
fi
if [ "$failures" -ne 0 ]; then
  cat "$work/log" >&2
  exit 1
fi
echo "1 passed, 0 failed: links to folders the walk is in are told and not followed"
