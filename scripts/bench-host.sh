#!/usr/bin/env bash
# Measures the stand-in host running the main job on a generated document of 1 GB: its time
# against iconv's (UTF-8 to code page 1251) on the same files, side by side in several runs,
# and its peak memory against the figures it must stay under: 10,000 pages of 100 KB (1 GB in
# all) under 100 MB, and one page of 400 MB under three times the page plus 64 MB. Every
# export goes to Z:\dev\null and iconv's output to /dev/null, so that the disk is left out.
# The documents are made in a temporary folder (their pages as links to a few files) and
# removed at the end. KERROW_BENCH_RUNS sets the number of timed runs (default 5).
# Then the converters: the peak for one text page of 300 MB that needs conversion, one web page
# and one formatted page of 300 MB against 2.5 times the page, and an HTML page of 10 MB made of <pre>, line ends, <br> and <p> against one
# of 10 MB of plain paragraphs, in time. With the argument "converters" only these run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs="${KERROW_BENCH_RUNS:-5}"
source "$root/scripts/wine-session.sh"
kerrow_start_session

work=$(mktemp -d /tmp/kerrow-bench-host.XXXXXX)
trap 'rm -rf "$work"; kerrow_stop_session' EXIT

# The length of `$1` in bytes, whatever the locale.
byte_length() {
  printf '%s\n' "$1" | wc -c
}

# Writes `count` copies of the line `$1` to the file `$3`. (Through process substitution:
# yes ends on a broken pipe, which pipefail would count.)
repeat_line() {
  head -n "$2" <(yes "$1") >"$3"
}

# The mixed document: 300 sections of 100 pages (text, RTF, HTML and other kinds, from
# 300 bytes to 60 KB), and three text pages over 100 MB.
make_mixed_document() {
  local pool="$work/pool" section="$work/section" document="$work/mixed"
  mkdir -p "$pool" "$section" "$document/Большие страницы"
  local text='Строка текстовой страницы: обычный русский текст and some English words, 2026.'
  local csv='12;Иванов;Пётр;Москва;2026-12-23;отдел продаж;17 500,00'
  local rtf_head='{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fswiss\fcharset204 Arial;}}\f0\fs20'
  local rtf_line='\b \'"'"'cf\'"'"'eb\'"'"'e0\'"'"'ed\b0  \u1057?\u1090?\u1088?\u1086?\u1082?\u1072? of formatted text \{with braces\}\tab end\par'
  local html_line='<p>Абзац <b>веб-страницы</b> &amp; <a href="page.html">ссылка</a>&nbsp;и&nbsp;текст &laquo;в кавычках&raquo;.</p>'
  local size lines
  for size in 300 2000 20000 60000; do
    repeat_line "$text" $((size / $(byte_length "$text") + 1)) "$pool/text-$size"
  done
  for size in 10000 60000; do
    repeat_line "$csv" $((size / $(byte_length "$csv") + 1)) "$pool/other-$size"
  done
  for size in 5000 30000; do
    lines=$((size / $(byte_length "$rtf_line") + 1))
    { echo "$rtf_head"; head -n "$lines" <(yes "$rtf_line"); echo '}'; } >"$pool/rtf-$size"
  done
  for size in 5000 40000; do
    lines=$((size / $(byte_length "$html_line") + 1))
    { echo '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Страница</title></head><body>'
      head -n "$lines" <(yes "$html_line"); echo '</body></html>'; } >"$pool/html-$size"
  done
  local i kinds=(text-300 text-2000 text-20000 text-60000 rtf-5000 rtf-30000 html-5000
                 html-40000 other-10000 other-60000)
  local extensions=(txt txt txt txt rtf rtf html htm dat csv)
  for i in $(seq 0 99); do
    local k=$((i < 40 ? i % 4 : i < 60 ? 4 + i % 2 : i < 80 ? 6 + i % 2 : 8 + i % 2))
    ln "$pool/${kinds[$k]}" "$section/$(printf '%03d' "$i") Страница ${kinds[$k]}.${extensions[$k]}"
  done
  for i in $(seq -w 1 300); do
    cp -al "$section" "$document/Раздел $i"
  done
  for size in 105 120 140; do
    repeat_line "$text" $((size * 1024 * 1024 / $(byte_length "$text") + 1)) \
      "$document/Большие страницы/Страница $size MB.txt"
  done
}

# Runs the host's export of the document folder `$1` to Z:\dev\null with the main job's
# options and any further host options; its output goes to the file `$2`.
export_to_null() {
  local document_w
  document_w=$(env LC_ALL=ru_RU.UTF-8 winepath -w "$1" 2>/dev/null)
  "$root/scripts/wine-run.sh" "$KERROW_BUILD/bin/kerrow-host.exe" export "$document_w" \
    --answer 'Z:\dev\null' --rtf convert --html on --full-path on "${@:3}" >"$2" 2>&1 \
    </dev/null || true
}

now() { date +%s.%N; }

# Times the main job and iconv on the mixed document, alternating, and prints each run and
# how the ratio varied.
time_against_iconv() {
  local document="$work/mixed" log="$work/host.log" ratios=() run start host iconv_s ratio
  local pages megabytes
  pages=$(find "$document" -mindepth 1 | wc -l)
  megabytes=$(find "$document" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s / 1048576 }')
  echo "Main job against iconv (UTF-8 to 1251) on the same files: $pages pages, $megabytes MB"
  for run in $(seq 1 "$runs"); do
    start=$(now)
    export_to_null "$document" "$log" --report-memory
    host=$(awk -v s="$start" -v e="$(now)" 'BEGIN { printf "%.2f", e - s }')
    if ! grep -q 'handed to the plug-in' "$log"; then
      cat "$log" >&2
      echo "bench-host: the export failed" >&2
      return 1
    fi
    start=$(now)
    find "$document" -type f -print0 | xargs -0 iconv -f UTF-8 -t CP1251 >/dev/null
    iconv_s=$(awk -v s="$start" -v e="$(now)" 'BEGIN { printf "%.2f", e - s }')
    ratio=$(awk -v h="$host" -v i="$iconv_s" 'BEGIN { printf "%.2f", h / i }')
    ratios+=("$ratio")
    printf 'run %d: main job %7.2f s   iconv %7.2f s   ratio %5.2f\n' "$run" "$host" \
      "$iconv_s" "$ratio"
  done
  grep -e 'handed to the plug-in' -e 'peak working set' "$log"
  printf '%s\n' "${ratios[@]}" | sort -n | awk '
    { r[NR] = $1; if ($1 <= 3) within++ }
    END {
      printf "ratio: lowest %.2f, median %.2f, highest %.2f; within 3 times iconv in %d of %d runs\n",
             r[1], r[int((NR + 1) / 2)], r[NR], within, NR
    }'
}

# Prints the host's peak working set in MB for an export of the document folder.
peak_mb() {
  local log="$work/memory.log"
  export_to_null "$1" "$log" --report-memory
  grep -o 'peak working set [0-9.]*' "$log" | awk '{print $4}'
  grep 'handed to the plug-in' "$log" >&2 || cat "$log" >&2
}

report() {
  local what=$1 value=$2 limit=$3
  local verdict
  verdict=$(awk -v v="$value" -v l="$limit" 'BEGIN { print (v != "" && v < l) ? "met" : "MISSED" }')
  printf '%-52s %8s MB   limit %6s MB  %s\n' "$what" "$value" "$limit" "$verdict"
}

# Exports the folder that holds one page alone, reports its peak against 2.5 times the page,
# and removes the folder.
report_page_peak() {
  local what=$1 folder=$2 page=$3
  local page_mb
  page_mb=$(stat -c %s "$page" | awk '{ printf "%.1f", $1 / 1048576 }')
  report "one $what of $page_mb MB" "$(peak_mb "$folder")" \
    "$(awk -v p="$page_mb" 'BEGIN { printf "%d", 2.5 * p }')"
  rm -rf "$folder"
}

# The converters' part: a text page of 300 MB that needs conversion (a character code page
# 1251 lacks in every line; the rest ASCII, whose UTF-16 text is twice its bytes, the worst
# case) must peak under 2.5 times its size, and a page of 10 MB of line breaks must cost
# about what 10 MB of plain paragraphs costs.
bench_converters() {
  mkdir -p "$work/converted" "$work/breaks" "$work/plain"
  local line='A line of a page that needs conversion, in ASCII but for one word: 日本.'
  repeat_line "$line" $((300 * 1024 * 1024 / $(byte_length "$line"))) \
    "$work/converted/converted page.txt"
  echo "Stand-in host: peak working set of a converted page"
  report_page_peak "converted text page" "$work/converted" "$work/converted/converted page.txt"

  # A web page of 300 MB: its text, converted as it is read in the block it is handed in,
  # must peak under 2.5 times the page too.
  mkdir -p "$work/web"
  { echo '<html><head><meta charset="utf-8"></head><body>'
    head -n $((300 * 1024 * 1024 / 64)) \
      <(yes '<p>A paragraph of a large web page, <b>words</b> &amp; words.</p>')
    echo '</body></html>'; } >"$work/web/large page.html"
  report_page_peak "web page" "$work/web" "$work/web/large page.html"

  # And a formatted page of 300 MB, converted in the same way.
  mkdir -p "$work/rtf"
  { echo '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fswiss\fcharset204 Arial;}}\f0\fs20'
    head -n $((300 * 1024 * 1024 / 64)) \
      <(yes '\b A paragraph\b0  of a large formatted page, \u1046? words\tab end.\par')
    echo '}'; } >"$work/rtf/large page.rtf"
  report_page_peak "formatted page" "$work/rtf" "$work/rtf/large page.rtf"

  local size=$((10 * 1024 * 1024))
  { echo '<html><body><pre>'
    head -c "$size" <(yes $'\n<br>\n<p>\n<br><br>')
    echo '</pre></body></html>'; } >"$work/breaks/breaks.html"
  { echo '<html><body>'
    head -c "$size" <(yes '<p>A paragraph of plain text in a plain page, words words.</p>')
    echo '</body></html>'; } >"$work/plain/plain.html"
  local run start breaks plain ratios=()
  echo "HTML of 10 MB: line breaks against plain paragraphs"
  for run in $(seq 1 "$runs"); do
    start=$(now)
    export_to_null "$work/breaks" "$work/breaks.log"
    breaks=$(awk -v s="$start" -v e="$(now)" 'BEGIN { printf "%.2f", e - s }')
    start=$(now)
    export_to_null "$work/plain" "$work/plain.log"
    plain=$(awk -v s="$start" -v e="$(now)" 'BEGIN { printf "%.2f", e - s }')
    grep -q 'handed to the plug-in' "$work/breaks.log" || { cat "$work/breaks.log" >&2; return 1; }
    ratios+=("$(awk -v b="$breaks" -v p="$plain" 'BEGIN { printf "%.2f", b / p }')")
    printf 'run %d: breaks %6.2f s   plain %6.2f s   ratio %5.2f\n' "$run" "$breaks" "$plain" \
      "${ratios[-1]}"
  done
  printf '%s\n' "${ratios[@]}" | sort -n | awk '
    { r[NR] = $1 }
    END { printf "ratio: lowest %.2f, median %.2f, highest %.2f over %d runs\n", r[1], r[int((NR + 1) / 2)], r[NR], NR }'
  rm -rf "$work/breaks" "$work/plain"
}

if [ "${1:-}" = "converters" ]; then
  bench_converters
  exit 0
fi

make_mixed_document
time_against_iconv
rm -rf "$work/mixed" "$work/pool" "$work/section"

mkdir "$work/many" "$work/many/pages" "$work/large"
repeat_line 'A line of a generated page of plain text, the same line again.' 1600 "$work/page.txt"
for i in $(seq -w 1 100); do
  ln "$work/page.txt" "$work/many/pages/page $i.txt"
done
for i in $(seq -w 1 100); do
  cp -al "$work/many/pages" "$work/many/part $i"
done
rm -rf "$work/many/pages"
repeat_line 'A line of one very large page of plain text, again.' $((400 * 1024 * 1024 / 53)) \
  "$work/large/large page.txt"

many=$(peak_mb "$work/many")
large=$(peak_mb "$work/large")
echo "Stand-in host: peak working set"
report "10,000 pages of 100 KB (1 GB)" "$many" 100
report "one page of 400 MB" "$large" $((3 * 400 + 64))
bench_converters
