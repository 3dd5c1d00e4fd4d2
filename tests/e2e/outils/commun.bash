# Shared by the end-to-end scripts: a private folder and home, a virtual X server,
# optionally a window manager and a sound server, the editor started and its window
# found, keys typed as a user types them. Source it, then call e2e_preparer.
#
#   source "$(dirname "$0")/outils/commun.bash"
#   e2e_exiger Xvfb xdotool          # exit 77 (skipped) when a tool is missing
#   e2e_preparer                     # $dossier, HOME, XDG_* under it; cleanup at exit
#   e2e_xvfb                         # DISPLAY of a fresh server
#   e2e_openbox                      # a window manager, where focus matters
#   e2e_pulseaudio || e2e_sauter "no PulseAudio server could start"
#   e2e_lancer "$programme" doc.cvn  # $pid_corvane, $fenetre
#   e2e_touches Num_Lock KP_7 ctrl+s
#   e2e_quitter                      # menu Fichier > Quitter, waits for the end

e2e_sauter() {
  echo "SKIP: $*"
  exit 77
}

e2e_echec() {
  echo "FAIL: $*"
  if [ -n "${dossier:-}" ] && [ -s "$dossier/sortie.txt" ]; then
    echo "--- editor output ---"
    tail -n 40 "$dossier/sortie.txt"
  fi
  exit 1
}

e2e_exiger() {
  local outil
  for outil in "$@"; do
    command -v "$outil" >/dev/null 2>&1 || e2e_sauter "$outil is not installed"
  done
}

_e2e_pids=()

_e2e_nettoyer() {
  local p
  for p in "${_e2e_pids[@]}"; do kill "$p" 2>/dev/null; done
  if [ -n "${_e2e_pulse:-}" ]; then pactl exit >/dev/null 2>&1 || kill "$_e2e_pulse" 2>/dev/null; fi
  for p in "${_e2e_pids[@]}"; do wait "$p" 2>/dev/null; done
  [ -n "${dossier:-}" ] && [ -z "${E2E_GARDER:-}" ] && rm -rf "$dossier"
}

e2e_preparer() {
  dossier=$(mktemp -d "${TMPDIR:-/tmp}/corvane-e2e-XXXXXX")
  trap _e2e_nettoyer EXIT
  # Nothing of the machine's home folder is read or written.
  export HOME="$dossier/home" XDG_CONFIG_HOME="$dossier/home/.config" XDG_STATE_HOME="$dossier/home/.local/state"
  export XDG_RUNTIME_DIR="$dossier/run" XDG_DATA_HOME="$dossier/home/.local/share"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  export QT_QPA_PLATFORM=xcb
  unset PULSE_SERVER
  # In a sanitizer build, leaks of the desktop's own libraries at exit are not ours.
  printf '%s\n' 'leak:libdbus-1.so' 'leak:libfontconfig.so' 'leak:libpulse' 'leak:libfluidsynth' \
    'leak:libglib-2.0' 'leak:libxcb' 'leak:libX11' >"$dossier/lsan.supp"
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$dossier/lsan.supp"
}

# A fresh X server on a free display number. Servers started at the same moment
# may race for a number: the loser ends, and is started again.
e2e_xvfb() {
  e2e_exiger Xvfb xdotool
  local essai _ numero="" pid
  for essai in 1 2 3 4 5; do
    local fichier="$dossier/display.$essai"
    Xvfb -displayfd 7 -screen 0 1280x1024x24 -nolisten tcp 7>"$fichier" >>"$dossier/xvfb.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
      numero=$(head -n 1 "$fichier" 2>/dev/null | tr -dc '0-9')
      [ -n "$numero" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ -n "$numero" ] && kill -0 "$pid" 2>/dev/null; then
      _e2e_pids+=("$pid")
      _e2e_xvfb=$pid
      export DISPLAY=":$numero"
      for _ in $(seq 1 100); do
        # Answered, and still ours a moment later: a server that lost the race for
        # the number may answer once before it ends.
        if xdotool getmouselocation >/dev/null 2>&1; then
          sleep 0.2
          kill -0 "$pid" 2>/dev/null && xdotool getmouselocation >/dev/null 2>&1 && return 0
          break
        fi
        sleep 0.05
      done
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    numero=""
  done
  e2e_echec "Xvfb did not start (see its log: $(tail -n 3 "$dossier/xvfb.log" | tr '\n' ' '))"
}

# Debian's openbox as the window manager: focus goes where a desktop puts it.
e2e_openbox() {
  e2e_exiger openbox
  local essai pid _
  for essai in 1 2 3; do
    openbox --sm-disable >"$dossier/openbox.log" 2>&1 &
    pid=$!
    _e2e_pids+=("$pid")
    # A loaded machine may take several seconds.
    for _ in $(seq 1 400); do
      # A running window manager sets _NET_SUPPORTING_WM_CHECK on the root window.
      if command -v xprop >/dev/null 2>&1; then
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      else
        sleep 1
        return 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -0 "$pid" 2>/dev/null && e2e_echec "openbox did not start: $(tail -n 3 "$dossier/openbox.log" | tr '\n' ' ')"
    # Ended at once: when the X server went away under it (it lost the race for its
    # display number after all), start another and try again.
    if [ -n "${_e2e_xvfb:-}" ] && ! kill -0 "$_e2e_xvfb" 2>/dev/null; then
      e2e_xvfb
    elif [ "$essai" -eq 3 ]; then
      break
    else
      sleep 0.5
    fi
  done
  e2e_echec "openbox ended at once: $(tail -n 3 "$dossier/openbox.log" | tr '\n' ' ')"
}

# A PulseAudio server of our own with a null sink "rec" as default; its monitor
# "rec.monitor" records what the editor plays. Returns 1 when the server cannot run.
e2e_pulseaudio() {
  command -v pulseaudio >/dev/null 2>&1 || return 1
  command -v pactl >/dev/null 2>&1 || return 1
  pulseaudio -D --exit-idle-time=-1 --system=false --disallow-exit -n \
    --load=module-native-protocol-unix --log-target=file:"$dossier/pulse.log" >/dev/null 2>&1 || return 1
  local _
  for _ in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.05
  done
  pactl info >/dev/null 2>&1 || return 1
  _e2e_pulse=$(cat "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null)
  pactl load-module module-null-sink sink_name=rec rate=44100 channels=2 >/dev/null || return 1
  pactl set-default-sink rec || return 1
  return 0
}

# Starts the editor with the given arguments and waits for its window ($fenetre).
# Its output goes to $dossier/sortie.txt.
e2e_lancer() {
  "$@" >>"$dossier/sortie.txt" 2>&1 &
  pid_corvane=$!
  _e2e_pids+=("$pid_corvane")
  fenetre=""
  local _
  for _ in $(seq 1 300); do
    fenetre=$(xdotool search --onlyvisible --name '^Corvane' 2>/dev/null | head -n 1)
    [ -n "$fenetre" ] && break
    kill -0 "$pid_corvane" 2>/dev/null || e2e_echec "the editor ended before showing its window"
    sleep 0.1
  done
  [ -n "$fenetre" ] || e2e_echec "no editor window"
  xdotool windowactivate --sync "$fenetre" 2>/dev/null || xdotool windowfocus --sync "$fenetre"
  sleep 0.5
}

e2e_touches() { xdotool key --delay 60 "$@"; }

# The editor's visible windows other than the main one: a menu, a dialog, a box.
# (The process is the main window's own: the editor may run under a wrapper.)
e2e_secondaires() {
  local pid
  pid=$(xdotool getwindowpid "$fenetre" 2>/dev/null) || pid=$pid_corvane
  xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$fenetre"
}

# Waits (up to 15 s: a loaded machine takes its time) for such a window.
e2e_attendre_secondaire() {
  local _
  for _ in $(seq 1 150); do
    [ -n "$(e2e_secondaires)" ] && return 0
    sleep 0.1
  done
  e2e_echec "no menu, dialog or message box appeared${1:+ ($1)}"
}

# Waits until every such window is gone again.
e2e_attendre_retour() {
  local _
  for _ in $(seq 1 150); do
    [ -z "$(e2e_secondaires)" ] && return 0
    sleep 0.1
  done
  e2e_echec "a menu, dialog or message box stayed open${1:+ ($1)}"
}

# Opens a menu of the menu bar by a click on its title (client coordinates x y) and
# waits for it to show.
e2e_menu() {
  xdotool mousemove --window "$fenetre" "$1" "$2" click 1
  e2e_attendre_secondaire "menu at $1,$2"
  sleep 0.2
}

# The window's caption now.
e2e_titre() { xdotool getwindowname "$fenetre" 2>/dev/null; }

# Waits (up to $2 seconds, default 10) until the caption matches the regex $1.
e2e_attendre_titre() {
  local motif=$1 limite=${2:-10} _
  for _ in $(seq 1 $((limite * 10))); do
    e2e_titre | grep -Eq -- "$motif" && return 0
    sleep 0.1
  done
  return 1
}

# The editor's end: waits up to $1 seconds (default 30), fails if it goes on.
e2e_attendre_fin() {
  local limite=${1:-30} _
  for _ in $(seq 1 $((limite * 10))); do
    kill -0 "$pid_corvane" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid_corvane" 2>/dev/null && e2e_echec "the editor did not end"
  wait "$pid_corvane"
}

# Quit as a user does: menu "Fichier", its last item "Quitter".
e2e_quitter() {
  e2e_menu 20 10
  e2e_touches Up Return
  e2e_attendre_fin "${1:-30}"
}

# Lines joined with CR LF, as the editor writes them.
e2e_crlf() { printf '%s\r\n' "$@"; }
