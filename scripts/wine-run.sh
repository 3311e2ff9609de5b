#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's settings (scripts/wine-env.sh).
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-env.sh"
# Setting LC_ALL through env keeps bash itself from looking for a glibc locale it lacks.
# KERROW_LOCALE names another locale for a run (ja_JP.UTF-8: code page 932).
exec env LC_ALL="${KERROW_LOCALE:-ru_RU.UTF-8}" wine "$@"
