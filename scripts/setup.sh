#!/usr/bin/env bash
# Installs what the build, the tests and the demo need on a Debian 12 machine.
# Safe to run again: it installs only the packages that are missing.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

packages=(
  cmake make
  g++-mingw-w64-i686 binutils-mingw-w64-i686 mingw-w64-i686-dev
  googletest
  wine wine32:i386
  xvfb x11-utils
  locales
  # The differential test of the stand-in host's HTML reading: Python's html.parser on the
  # pages of a small documentation package, read where the package puts them.
  python3 maint-guide-ru
  # The differential test of the Markdown form: two CommonMark renderers of the exported file.
  cmark python3-markdown-it
)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# A first install downloads several hundred MB and takes minutes: apt's lines show how far it
# has come.
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
  echo "setup: reading the package lists"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q -o Dpkg::Use-Pty=0 \
    --no-install-recommends "${missing[@]}"
fi
# Wine takes its ANSI code page (1251) from the locale's name and the encoding of Linux file
# names from the locale itself: without the glibc locale, Cyrillic file names lose their
# high bits.
# The Japanese one (code page 932) is for the tests of a double-byte code page, the
# stand-in host's among them.
for name in ru_RU ja_JP; do
  if ! locale -a 2>/dev/null | grep -qix "$name.utf8"; then
    echo "setup: generating the $name.UTF-8 locale"
    $SUDO localedef -i "$name" -f UTF-8 "$name.UTF-8"
  fi
done
echo "setup: toolchain ready"
