#!/bin/bash
# End to end, as a user at the keyboard: start the editor on a copy of a document
# under a virtual X server, type frets and moves with real X key events, save with
# Ctrl+S, quit through the menu, and compare the saved file with the expected bytes.
# Usage: clavier.sh PATH_TO_CORVANE
set -u

programme=${1:?usage: clavier.sh PATH_TO_CORVANE}

# Only missing tools skip the test (ctest SKIP_RETURN_CODE 77).
for outil in xvfb-run xdotool; do
  if ! command -v "$outil" >/dev/null 2>&1; then
    echo "SKIP: $outil is not installed"
    exit 77
  fi
done

dossier=$(mktemp -d "${TMPDIR:-/tmp}/corvane-e2e-XXXXXX")
trap 'rm -rf "$dossier"' EXIT
# Nothing of the machine's home folder is read or written.
export HOME="$dossier/home" XDG_CONFIG_HOME="$dossier/home/.config" XDG_RUNTIME_DIR="$dossier/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
# In a sanitizer build, leaks of the desktop's own libraries at exit are not ours.
printf '%s\n' 'leak:libdbus-1.so' 'leak:libfontconfig.so' >"$dossier/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$dossier/lsan.supp"

# Lines joined with CR LF, as the editor writes them.
crlf() { printf '%s\r\n' "$@"; }

# A packet section: code, then the six notes' texts ("VIDE" for empty).
paquet() {
  local code=$1
  shift
  crlf "[PAQUET]" "6 $code" "" "[NOTE]"
  local s=1
  for texte in "$@"; do
    crlf "$s $texte"
    s=$((s + 1))
  done
}

entete() { crlf "[ENTETE] TABLATURE" "" "[TAB]" "1 120" "" "[PISTE]" "6 1 27" "" "[MESURE]" "$1 Signature" ""; }

V=VIDE
{
  entete 4
  for _ in 1 2 3 4; do paquet N $V $V $V $V $V $V; done
} >"$dossier/morceau.cvn"

{
  entete 5
  paquet N. 9 $V $V $V $V $V
  paquet N. 7 13 $V $V $V $V
  paquet N 5 20 $V $V $V $V
  paquet B X $V $V $V $V $V
  paquet N $V $V $V $V $V $V
} >"$dossier/attendu.cvn"

cat >"$dossier/session.sh" <<'SESSION'
#!/bin/bash
set -u
programme=$1
document=$2
"$programme" "$document" >"$(dirname "$document")/sortie.txt" 2>&1 &
pid=$!

fenetre=""
for _ in $(seq 1 300); do
  fenetre=$(xdotool search --onlyvisible --name '^Corvane' 2>/dev/null | head -n 1)
  [ -n "$fenetre" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the editor ended before showing its window"
    exit 1
  fi
  sleep 0.1
done
if [ -z "$fenetre" ]; then
  echo "FAIL: no editor window"
  kill "$pid"
  exit 1
fi
xdotool windowfocus --sync "$fenetre"
sleep 0.5

touches() { xdotool key --delay 60 "$@"; }

# Xvfb starts with Num Lock off: the keypad would move the selection.
touches Num_Lock
touches KP_7 Down ctrl+KP_3           # packet 1: "7" on string 1, "13" on string 2
touches Right alt+KP_0 Up shift+KP_5  # packet 2: "20" on string 2, "5" on string 1
touches Right x KP_Add                # packet 3: "X", duration B
touches Right ctrl+Right Home KP_Multiply  # back to packet 1: dotted
touches shift+Insert KP_9 Escape      # a new "N." packet in front, "9" on string 1
touches ctrl+s
sleep 0.5

# Quit as a user does: menu "Fichier", its last item "Quitter".
xdotool mousemove --window "$fenetre" 20 10 click 1
sleep 0.5
touches Up Return

for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: the editor did not quit"
  kill "$pid"
  exit 1
fi
wait "$pid"
SESSION
chmod +x "$dossier/session.sh"

xvfb-run -a -s "-screen 0 1280x1024x24" "$dossier/session.sh" "$programme" "$dossier/morceau.cvn"
statut=$?
if [ "$statut" -ne 0 ]; then
  echo "FAIL: the session ended with status $statut"
  cat "$dossier/sortie.txt" 2>/dev/null
  exit 1
fi

if ! cmp -s "$dossier/morceau.cvn" "$dossier/attendu.cvn"; then
  echo "FAIL: the saved document differs from the expected one"
  diff <(tr -d '\r' <"$dossier/attendu.cvn") <(tr -d '\r' <"$dossier/morceau.cvn")
  cmp "$dossier/attendu.cvn" "$dossier/morceau.cvn"
  exit 1
fi
echo "PASS"
