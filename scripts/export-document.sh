#!/usr/bin/env bash
# Exports a document folder through the stand-in host into one text file, with the main job's
# setup: it installs what is missing, builds the plug-in and the host, starts a display and a
# Wine server of its own (or joins the session of the prefix's server when one is running, as
# in the suite: its display and its desktop), answers the options dialog with the output file,
# and stops what it started at the end. Further arguments are host options (kerrow-host
# --help), such as --rtf skip or --full-path off. The host's messages name the folder and the
# file as they were given here. Exits with the host's code (0: exported; 8: interrupted with
# Ctrl-C, the file then holds the pages exported before).
#   bash scripts/export-document.sh DOCUMENT OUTPUT [host options]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "$#" -lt 2 ]; then
  echo "usage: bash scripts/export-document.sh DOCUMENT-FOLDER OUTPUT-FILE [host options]" >&2
  exit 1
fi
if [ ! -d "$1" ]; then
  echo "export-document: no document folder $1" >&2
  exit 4
fi
document_name=$1
out_name=$2
document=$(cd "$1" && pwd)
out=$2
shift 2
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" --export
source "$root/scripts/wine-session.sh"
kerrow_start_session

mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
document_w=$(env LC_ALL=ru_RU.UTF-8 winepath -w "$document" 2>/dev/null)
out_w=$(env LC_ALL=ru_RU.UTF-8 winepath -w "$out" 2>/dev/null)
status=0
"$root/scripts/wine-run.sh" "$KERROW_BUILD/bin/kerrow-host.exe" export "$document_w" \
  --answer "$out_w" --document-name "$document_name" --output-name "$out_name" "$@" \
  </dev/null || status=$?
exit "$status"
