#!/usr/bin/env bash
# Ctrl-C during an export through scripts/export-document.sh: the terminal's interrupt reaches
# every process of the script's group; the host ends the pass at the next page boundary and
# still ends it with the plug-in (which then tells of the characters it replaced in the first
# page), exits with 8 and says so, the script passes the 8 on, and the file holds the whole
# blocks of the pages exported before, nothing cut.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pages=20000
python3 - "$work/doc" "$pages" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder)
for i in range(count):
    with open(os.path.join(folder, "p%05d.txt" % i), "w", encoding="utf-8") as page:
        page.write("page %d\n" % i if i > 0 else "\u65e5\u672c\n")
PY

# Job control puts the script in a process group of its own, as a terminal runs a command.
set -m
bash "$root/scripts/export-document.sh" "$work/doc" "$work/out.txt" --full-path off \
  >"$work/log" 2>&1 </dev/null &
script=$!
set +m
# The plug-in creates the file when the pass starts.
for _ in $(seq 600); do
  [ -e "$work/out.txt" ] && break
  sleep 0.1
done
sleep 0.3
kill -INT -- "-$script" 2>/dev/null || true
status=0
for _ in $(seq 600); do
  kill -0 "$script" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$script" 2>/dev/null; then
  kill -KILL -- "-$script" 2>/dev/null || true
  echo "FAILED: the export did not end within 60 s of the interrupt" >&2
  cat "$work/log" >&2
  exit 1
fi
wait "$script" || status=$?

failures=0
if [ "$status" -ne 8 ]; then
  echo "FAILED: exit code $status, not 8" >&2
  failures=$((failures + 1))
fi
python3 - "$work/log" "$work/out.txt" "$pages" <<'PY' || failures=$((failures + 1))
import re, sys
log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
told = re.search(r"kerrow-host: interrupted: the pass was ended after (\d+) of (\d+) pages; "
                 r"the file holds the blocks of the pages handed before", log)
if not told or int(told.group(2)) != int(sys.argv[3]):
    sys.exit("FAILED: the host did not tell the interruption")
taken = int(told.group(1))
if not 0 < taken < int(sys.argv[3]):
    sys.exit("FAILED: the interrupt came when %d pages were taken" % taken)
if "Kerrow: " not in log or "Заменено символов: 2" not in log:
    sys.exit("FAILED: the plug-in did not tell at the end of the pass what it replaced")
blocks = "".join("%s\r\np%05d\r\n%s\r\n%s\r\n\r\n"
                 % ("*" * 70, i, "*" * 20, "page %d" % i if i > 0 else "??")
                 for i in range(taken))
if open(sys.argv[2], "rb").read() != blocks.encode("ascii"):
    sys.exit("FAILED: the file does not hold exactly the whole blocks of the %d pages taken"
             % taken)
PY
if [ "$failures" -ne 0 ]; then
  cat "$work/log" >&2
  exit 1
fi
echo "1 passed, 0 failed: Ctrl-C ends the pass at a page boundary with exit code 8"
