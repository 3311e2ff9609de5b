#!/usr/bin/env bash
# Measures the stand-in host's peak memory on large documents, against the figures it must
# stay under: 10,000 generated pages of 100 KB (1 GB in all) under 100 MB, and one page of
# 400 MB under three times the page plus 64 MB. The export goes to Z:\dev\null; the
# documents are made in a temporary folder (the 10,000 pages as links to one file) and
# removed at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/wine-session.sh"
kerrow_start_display
kerrow_start_wine

work=$(mktemp -d /tmp/kerrow-bench-host.XXXXXX)
trap 'rm -rf "$work"; kerrow_stop_session' EXIT
mkdir "$work/many" "$work/large"
# (Through process substitution: yes ends on a broken pipe, which pipefail would count.)
head -c $((100 * 1024)) <(yes 'A line of a generated page of plain text, the same line again.') \
  >"$work/page.txt"
for i in $(seq -w 1 10000); do
  ln "$work/page.txt" "$work/many/page $i.txt"
done
head -c $((400 * 1024 * 1024)) <(yes 'A line of one very large page of plain text, again.') \
  >"$work/large/large page.txt"

# Prints the host's peak working set in MB for an export of the document folder.
peak_mb() {
  local document_w log
  document_w=$(env LC_ALL=ru_RU.UTF-8 winepath -w "$1" 2>/dev/null)
  log=$(mktemp)
  "$root/scripts/wine-run.sh" "$KERROW_BUILD/bin/kerrow-host.exe" export "$document_w" \
    --answer 'Z:\dev\null' --report-memory >"$log" 2>&1 </dev/null || true
  grep -o 'peak working set [0-9.]*' "$log" | awk '{print $4}'
  grep 'handed to the plug-in' "$log" >&2 || cat "$log" >&2
  rm -f "$log"
}

report() {
  local what=$1 value=$2 limit=$3
  local verdict
  verdict=$(awk -v v="$value" -v l="$limit" 'BEGIN { print (v != "" && v < l) ? "met" : "MISSED" }')
  printf '%-52s %8s MB   limit %6s MB  %s\n' "$what" "$value" "$limit" "$verdict"
}

many=$(peak_mb "$work/many")
large=$(peak_mb "$work/large")
echo "Stand-in host: peak working set"
report "10,000 pages of 100 KB (1 GB)" "$many" 100
report "one page of 400 MB" "$large" $((3 * 400 + 64))
