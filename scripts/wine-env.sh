# Sourced by the scripts that run Windows programs: the one place that sets up Wine as a
# Russian user's system would have it. Each value the caller set already is kept, so that a
# run can name another prefix or ask Wine for a debug channel (WINEDEBUG=warn+heap).
#   KERROW_BUILD      build folder (default: build)
#   WINEPREFIX        the prefix (default: the build's own, KERROW_BUILD/wineprefix)
#   WINEDEBUG         Wine's debug channels (default: quiet)
#   WINEDLLOVERRIDES  (default: no Mono or Gecko, so Wine never offers to install them)
# Programs run with LC_ALL=ru_RU.UTF-8, set through env by each call: ANSI code page 1251,
# and Cyrillic Linux file names read right. KERROW_LOCALE=ja_JP.UTF-8 makes it code page 932.
kerrow_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export KERROW_BUILD="${KERROW_BUILD:-$kerrow_root/build}"
export WINEPREFIX="${WINEPREFIX:-$KERROW_BUILD/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
