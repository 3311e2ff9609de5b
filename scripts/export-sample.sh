#!/usr/bin/env bash
# The main job: exports the sample document (sample/document) through the stand-in host into
# one text file, answering the options dialog from the command line, and prints where the
# file is. The first argument, if given, is the output file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="${1:-$root/out/sample-export.txt}"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
source "$root/scripts/wine-session.sh"
kerrow_start_display
kerrow_start_wine

mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
rm -f "$out"
document_w=$(env LC_ALL=ru_RU.UTF-8 winepath -w "$root/sample/document" 2>/dev/null)
out_w=$(env LC_ALL=ru_RU.UTF-8 winepath -w "$out" 2>/dev/null)
log=$(mktemp)
status=0
"$root/scripts/wine-run.sh" "$KERROW_BUILD/bin/kerrow-host.exe" export "$document_w" \
  --answer "$out_w" --rtf convert --html on --full-path on >"$log" 2>&1 </dev/null || status=$?
cat "$log"
rm -f "$log"
if [ "$status" -ne 0 ] || [ ! -s "$out" ]; then
  echo "export-sample: the export failed (exit $status)" >&2
  exit 1
fi
echo
echo "Wrote $out (ANSI code page 1251, CR LF line ends). Its start, shown in UTF-8:"
echo
iconv -f CP1251 -t UTF-8 "$out" | tr -d '\r' | head -n 24
