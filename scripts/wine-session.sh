# Sourced by the scripts that run Windows programs: starts an X display and a Wine prefix of
# the build's own, and ends both by their own handles when the shell exits.
#   KERROW_BUILD   build folder (default: build)

kerrow_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KERROW_BUILD="${KERROW_BUILD:-$kerrow_root/build}"
export WINEPREFIX="${WINEPREFIX:-$KERROW_BUILD/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree=;mshtml='
kerrow_xvfb_pid=""

kerrow_stop_session() {
  if [ -n "$kerrow_xvfb_pid" ]; then
    kill "$kerrow_xvfb_pid" 2>/dev/null || true
    wait "$kerrow_xvfb_pid" 2>/dev/null || true
    kerrow_xvfb_pid=""
  fi
  wineserver -k >/dev/null 2>&1 || true
}

# Starts Xvfb on a display number it picks itself and exports DISPLAY.
kerrow_start_display() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  kerrow_xvfb_pid=$!
  local number
  if ! read -r -t 20 number <"$fifo"; then
    rm -f "$fifo"
    echo "Xvfb did not start" >&2
    return 1
  fi
  rm -f "$fifo"
  export DISPLAY=":$number"
}

# Creates the prefix on first use. The server starts first with its output sent away: it
# outlives the programs, and a pipe it inherited would not close until it ends.
kerrow_start_wine() {
  mkdir -p "$WINEPREFIX"
  # A server of this prefix may still be running from an earlier run; then it is reused.
  wineserver -p >/dev/null 2>&1 </dev/null || true
  # wineboot also starts Wine's own background programs here, with their output sent away: a
  # test's pipe that they inherited would keep the test runner waiting until the server ends.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating prefix $WINEPREFIX"
    env LC_ALL=ru_RU.UTF-8 wineboot -i >/dev/null 2>&1 </dev/null
    # Unmanaged windows: without a window manager Wine otherwise waits about 2 s whenever a
    # top-level window is hidden or destroyed.
    env LC_ALL=ru_RU.UTF-8 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
      >/dev/null 2>&1 </dev/null
  else
    env LC_ALL=ru_RU.UTF-8 wineboot >/dev/null 2>&1 </dev/null || true
  fi
  # A program that crashes ends at once instead of waiting in the crash debugger's window.
  env LC_ALL=ru_RU.UTF-8 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Debugger /d '' /f >/dev/null 2>&1 </dev/null || true
}

trap kerrow_stop_session EXIT
