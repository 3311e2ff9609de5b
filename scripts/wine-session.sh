# Sourced by the scripts that run Windows programs: starts an X display and the prefix's Wine
# server, and at the end stops only what it started itself. A Wine server that was already
# running for the prefix (an interactive export of the same clone, say) is someone else's and
# is left running.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-env.sh"
kerrow_xvfb_pid=""
kerrow_own_wineserver=""

kerrow_stop_session() {
  if [ -n "$kerrow_xvfb_pid" ]; then
    kill "$kerrow_xvfb_pid" 2>/dev/null || true
    wait "$kerrow_xvfb_pid" 2>/dev/null || true
    kerrow_xvfb_pid=""
  fi
  if [ -n "$kerrow_own_wineserver" ]; then
    wineserver -k >/dev/null 2>&1 || true
    kerrow_own_wineserver=""
  fi
}

# Starts Xvfb on a display number it picks itself and exports DISPLAY.
kerrow_start_display() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # In a process group of its own (job control on while it starts), so that Ctrl-C in the
  # terminal, which reaches every process of the script's group, leaves the display to the
  # programs that end their work on it.
  local monitor=${-//[^m]/}
  set -m
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  kerrow_xvfb_pid=$!
  [ -n "$monitor" ] || set +m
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
  # wineserver exits with 2 when a server of this prefix is running already; that one is
  # used, and left running at the end.
  local status=0
  wineserver -p >/dev/null 2>&1 </dev/null || status=$?
  case "$status" in
    0) kerrow_own_wineserver=yes ;;
    2) echo "wine: using the Wine server already running for $WINEPREFIX" >&2 ;;
    *) echo "wine: wineserver failed to start (exit $status)" >&2; return 1 ;;
  esac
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
