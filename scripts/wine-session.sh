# Sourced by the scripts that run Windows programs: kerrow_start_session gives them an X display
# and the prefix's Wine server, and at the end stops only what it started itself.
#
# A script that starts the server owns the session: it starts an Xvfb display of its own,
# prepares the prefix, writes the display into the prefix (kerrow_display_record) and keeps the
# session's desktop in use until it ends. A script that finds the server already running (one
# of the suite's tests, or the suite while an interactive export of the same clone runs) joins
# that session: it uses the session's display and starts nothing, so its programs open their
# windows on the desktop that is there.
#
# Wine ends a desktop about a second after its last program has gone, and the next windowed
# program starts a new desktop process that inherits that program's output: whoever reads the
# program's pipe (CTest, a test's subprocess call) then waits until that desktop ends too, a
# second or more after every program. The owner's keeper (a Wine command interpreter waiting
# on a pipe of its own) holds the desktop the prefix's start made, with its output sent away,
# for the whole session.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-env.sh"
kerrow_display_record="$WINEPREFIX/kerrow-display"
kerrow_xvfb_pid=""
kerrow_own_wineserver=""
kerrow_keeper_pid=""
kerrow_keeper_fd=""

kerrow_stop_session() {
  if [ -n "$kerrow_keeper_pid" ]; then
    # The interpreter reads its commands from the pipe; it ends within a moment of "exit".
    echo exit 1>&"$kerrow_keeper_fd" 2>/dev/null || true
    local _
    for _ in $(seq 50); do
      kill -0 "$kerrow_keeper_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$kerrow_keeper_pid" 2>/dev/null || true
    wait "$kerrow_keeper_pid" 2>/dev/null || true
    kerrow_keeper_pid=""
  fi
  if [ -n "$kerrow_keeper_fd" ]; then
    exec {kerrow_keeper_fd}>&-
    kerrow_keeper_fd=""
  fi
  if [ -n "$kerrow_xvfb_pid" ]; then
    kill "$kerrow_xvfb_pid" 2>/dev/null || true
    wait "$kerrow_xvfb_pid" 2>/dev/null || true
    kerrow_xvfb_pid=""
  fi
  if [ -n "$kerrow_own_wineserver" ]; then
    rm -f "$kerrow_display_record"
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

# Creates the prefix on first use, or brings it up to date, with Wine's own background
# programs (the services, the desktop process) started here with their output sent away: a
# test's pipe that they inherited would keep the test runner waiting until they end.
kerrow_prepare_prefix() {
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

# Starts the keeper: cmd.exe reading commands from an unnamed pipe that only this shell can
# write to, in a process group of its own like the display.
kerrow_start_keeper() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  exec {kerrow_keeper_fd}<>"$fifo"
  rm -f "$fifo"
  local monitor=${-//[^m]/}
  set -m
  env LC_ALL=ru_RU.UTF-8 wine cmd.exe <&"$kerrow_keeper_fd" >/dev/null 2>&1 &
  kerrow_keeper_pid=$!
  [ -n "$monitor" ] || set +m
}

# The display the session's owner recorded, if its Xvfb is still running: the record names the
# display and the Xvfb process.
kerrow_recorded_display() {
  local display server
  read -r display server <"$kerrow_display_record" 2>/dev/null || return 1
  [[ "$display" =~ ^:[0-9]+$ && "$server" =~ ^[0-9]+$ ]] || return 1
  [ "$(cat "/proc/$server/comm" 2>/dev/null)" = Xvfb ] || return 1
  echo "$display"
}

# Starts the session, or joins the one running for the prefix.
kerrow_start_session() {
  mkdir -p "$WINEPREFIX"
  # wineserver -p starts a persistent server, or exits with 2 when one is running already for
  # the prefix: that one is used, and left running at the end. Its output is sent away: the
  # server outlives the programs, and a pipe it inherited would not close until it ends.
  local status=0
  wineserver -p >/dev/null 2>&1 </dev/null || status=$?
  case "$status" in
    0)
      kerrow_own_wineserver=yes
      kerrow_start_display || return 1
      echo "$DISPLAY $kerrow_xvfb_pid" >"$kerrow_display_record"
      kerrow_prepare_prefix
      kerrow_start_keeper
      ;;
    2)
      local display joined="wine: using the Wine server already running for $WINEPREFIX"
      if display=$(kerrow_recorded_display); then
        export DISPLAY="$display"
        echo "$joined, on its display $DISPLAY" >&2
      elif [ -n "${DISPLAY:-}" ]; then
        # A server started some other way: its programs are taken to be on this display.
        echo "$joined, on the display $DISPLAY" >&2
      else
        kerrow_start_display || return 1
        echo "$joined, on a display of its own, $DISPLAY" >&2
      fi
      ;;
    *) echo "wine: wineserver failed to start (exit $status)" >&2; return 1 ;;
  esac
}

trap kerrow_stop_session EXIT
