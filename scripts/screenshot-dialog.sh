#!/usr/bin/env bash
# Takes a picture of the options dialog as the user sees it: the stand-in host opens it over
# the sample document under Xvfb, with a few recent files stored, and the screen is captured
# and cropped to the dialog. Writes docs/options-dialog.png (or the file given).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
picture="${1:-$root/docs/options-dialog.png}"
bash "$root/scripts/setup.sh"
for package in imagemagick x11-apps; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd=sudo
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends \
      "$package" >/dev/null
  fi
done
bash "$root/scripts/build.sh"
source "$root/scripts/wine-session.sh"
kerrow_start_session

key='HKCU\Software\Brannick\Veloma\Plugins\Kerrow'
reg() { env LC_ALL=ru_RU.UTF-8 wine reg "$@" >/dev/null 2>&1 </dev/null; }
reg delete "$key" /f || true
reg add "$key" /v Files_Count /t REG_DWORD /d 2 /f
reg add "$key" /v Files0 /d 'C:\users\Public\Documents\notes.txt' /f
reg add "$key" /v Files1 /d 'C:\users\Public\Documents\archive.txt' /f

document_w=$(env LC_ALL=ru_RU.UTF-8 winepath -w "$root/sample/document" 2>/dev/null)
"$root/scripts/wine-run.sh" "$KERROW_BUILD/bin/kerrow-host.exe" export "$document_w" \
  >/dev/null 2>&1 </dev/null &
host_pid=$!
# Waits, within a bound, until the dialog is on the screen, then lets it paint.
shown=""
for _ in $(seq 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Kerrow"'; then
    shown=yes
    break
  fi
  sleep 0.2
done
if [ -z "$shown" ]; then
  echo "screenshot: the options dialog did not appear" >&2
  kill "$host_pid" 2>/dev/null || true
  exit 1
fi
sleep 0.5
mkdir -p "$(dirname "$picture")"
xwd -root -silent | convert xwd:- -trim +repage "png:$picture"
reg delete "$key" /f || true
# Ends the host the script started, and its dialog with it.
kill "$host_pid" 2>/dev/null || true
wait "$host_pid" 2>/dev/null || true
echo "screenshot: $picture"
