#!/usr/bin/env bash
# Runs a Windows program under Wine as a Russian user's system would: ANSI code page 1251,
# quiet, no Mono or Gecko prompts, in the project's own prefix.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/../build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
# Setting LC_ALL through env keeps bash itself from looking for a glibc locale it lacks.
exec env LC_ALL=ru_RU.UTF-8 wine "$@"
