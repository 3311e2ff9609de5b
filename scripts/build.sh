#!/usr/bin/env bash
# Configures and builds Kerrow.dll, the stand-in host and the tests for 32-bit Windows, with
# the compiler's warnings shown. In CI (CI=true) a warning fails the build. With --export it
# builds only what an export needs, the plug-in and the stand-in host: no test suite, no
# test framework. Further arguments go to CMake's configure step.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KERROW_BUILD:-$root/build}"
targets=()
if [ "${1:-}" = "--export" ]; then
  shift
  targets=(--target Kerrow kerrow-host)
fi
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKERROW_WARNINGS_AS_ERRORS="$werror" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}" -- --no-print-directory
