#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, and runs every test under Wine
# with a display and a prefix of its own. With --hardened it builds and tests the second
# configuration (undefined behaviour traps, stack protection) in build-hardened.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
configuration=(-DKERROW_HARDENED=OFF)
if [ "${1:-}" = "--hardened" ]; then
  shift
  export KERROW_BUILD="$root/build-hardened"
  configuration=(-DKERROW_HARDENED=ON)
fi
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "${configuration[@]}"
source "$root/scripts/wine-session.sh"
kerrow_start_session
cd "$KERROW_BUILD"
ctest --output-on-failure "$@"
