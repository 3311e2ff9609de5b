#!/usr/bin/env bash
# The main job: exports the sample document (sample/document) through the stand-in host into
# one text file (scripts/export-document.sh), and prints where the file is and its start. The
# first argument, if given, is the output file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="${1:-$root/out/sample-export.txt}"
rm -f "$out"
status=0
bash "$root/scripts/export-document.sh" "$root/sample/document" "$out" \
  --rtf convert --html on --full-path on || status=$?
if [ "$status" -ne 0 ] || [ ! -s "$out" ]; then
  echo "export-sample: the export failed (exit $status)" >&2
  exit 1
fi
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
echo
echo "Wrote $out (ANSI code page 1251, CR LF line ends). Its start, shown in UTF-8:"
echo
iconv -f CP1251 -t UTF-8 "$out" | tr -d '\r' | head -n 24
