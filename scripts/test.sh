#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, and runs every test under Wine
# with a display and a prefix of its own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
source "$root/scripts/wine-session.sh"
kerrow_start_display
kerrow_start_wine
cd "$KERROW_BUILD"
ctest --output-on-failure "$@"
