#!/bin/bash
# End to end, nothing lost: edits, then the editor killed (kill -9); started again, it
# recovers them through Fichier > Récupérer and saves them to the document's file,
# which removes the copy; Quit with unsaved edits keeps a copy; a damaged copy chosen
# from the menu is reported and the editor goes on; SIGTERM (a shutdown) and SIGHUP
# (its terminal closed) a moment after an edit end it as Quit does, with the copy,
# also while a dialog shows; so does the X server going away.
# Usage: recuperation.sh PATH_TO_CORVANE
set -u
source "$(dirname "$0")/outils/commun.bash"

programme=${1:?usage: recuperation.sh PATH_TO_CORVANE}
e2e_exiger Xvfb xdotool
e2e_preparer
# No window manager: the focus is given back to the window after the message box.
e2e_xvfb
copies="$XDG_STATE_HOME/corvane"

paquet() {
  local code=$1
  shift
  e2e_crlf "[PAQUET]" "6 $code" "" "[NOTE]"
  local s=1 t
  for t in "$@"; do
    e2e_crlf "$s $t"
    s=$((s + 1))
  done
}
entete() { e2e_crlf "[ENTETE] TABLATURE" "" "[TAB]" "1 120" "" "[PISTE]" "6 1 27" "" "[MESURE]" "$1 Signature" ""; }

V=VIDE
{
  entete 3
  for _ in 1 2 3; do paquet N $V $V $V $V $V $V; done
} >"$dossier/morceau.cvn"
cp "$dossier/morceau.cvn" "$dossier/original.cvn"
{
  entete 3
  paquet N 7 $V $V $V $V $V
  paquet N 5 $V $V $V $V $V
  paquet N $V $V $V $V $V $V
} >"$dossier/attendu.cvn"

# The recovery copies there are now.
liste_copies() { ls "$copies"/copie-*.cvn 2>/dev/null; }

# Waits up to $1 seconds until the command $2... succeeds.
attendre() {
  local limite=$1 _
  shift
  for _ in $(seq 1 $((limite * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The menu "Fichier", its seventh item "Récupérer" (after "Exporter " and
# "Importer..."), then the entry $1 (from 1) of it.
recuperer() {
  e2e_menu 20 10
  e2e_touches Down Down Down Down Down Down Down Right
  sleep 0.3
  local i
  for ((i = 1; i < $1; i++)); do e2e_touches Down; done
  e2e_touches Return
}

# 1. Edits, then killed before any save.
e2e_lancer "$programme" "$dossier/morceau.cvn"
e2e_touches Num_Lock KP_7 Right KP_5
attendre 10 liste_copies >/dev/null || e2e_echec "no recovery copy a few seconds after the edits"
kill -9 "$pid_corvane"
wait "$pid_corvane" 2>/dev/null
cmp -s "$dossier/morceau.cvn" "$dossier/original.cvn" || e2e_echec "the document changed without a save"
[ "$(liste_copies | wc -l)" -eq 1 ] || e2e_echec "expected one copy after kill -9: $(liste_copies)"

# 2. Started again: recover, save (to the document's own file, no dialog).
e2e_lancer "$programme"
recuperer 1
sleep 0.5
e2e_touches ctrl+s
attendre 10 cmp -s "$dossier/morceau.cvn" "$dossier/attendu.cvn" || {
  diff <(tr -d '\r' <"$dossier/attendu.cvn") <(tr -d '\r' <"$dossier/morceau.cvn")
  e2e_echec "the saved document does not hold the recovered edits"
}
attendre 5 test -z "$(liste_copies)" || e2e_echec "the copy stayed after the save: $(liste_copies)"
ls "$copies"/version-*.cvn >/dev/null 2>&1 || e2e_echec "the file's previous content was not kept"

# 3. Unsaved edits, then Quit at once: the copy is written on the way out.
e2e_touches KP_9
e2e_quitter
[ "$(liste_copies | wc -l)" -eq 1 ] || e2e_echec "Quit with unsaved edits kept no copy"
grep -q $'^1 9\r$' "$(liste_copies)" || e2e_echec "the kept copy lacks the last edit"

# 4. A damaged copy, listed after the good one: chosen, it is reported; the editor goes on.
printf 'pas une copie\n' >"$copies/copie-5000000-1-1.cvn"
e2e_lancer "$programme"
recuperer 2
sleep 1
kill -0 "$pid_corvane" 2>/dev/null || e2e_echec "choosing a damaged copy ended the editor"
e2e_touches Return  # the reading's message
sleep 0.5
xdotool windowactivate --sync "$fenetre" 2>/dev/null || xdotool windowfocus --sync "$fenetre"
e2e_quitter
wait "$pid_corvane" 2>/dev/null

# 5. An edit, then a signal before the copy's usual delay: the copy is written on the
# way out and the editor ends cleanly.
# The last case has the Open dialog showing when the signal comes.
for cas in TERM HUP TERM:dialogue; do
  signal=${cas%%:*}
  rm -f "$copies"/copie-*.cvn
  e2e_lancer "$programme" "$dossier/morceau.cvn"
  e2e_touches KP_3
  if [ "$cas" = TERM:dialogue ]; then
    e2e_touches ctrl+o
    e2e_attendre_secondaire "the Open dialog"
  fi
  sleep 0.5
  kill -"$signal" "$pid_corvane"
  statut=0
  e2e_attendre_fin 20 || statut=$?
  [ "$statut" -eq 0 ] || e2e_echec "SIG$cas: the editor ended with status $statut"
  [ "$(liste_copies | wc -l)" -eq 1 ] || e2e_echec "SIG$cas: no copy of the unsaved edit"
  grep -q $'^1 3\r$' "$(liste_copies)" || e2e_echec "SIG$cas: the kept copy lacks the edit"
done

# 6. A long audio export running when the signal comes: it stops, writes nothing, and
# the editor ends at once with the copy.
{
  e2e_crlf "[ENTETE] TABLATURE" "" "[TAB]" "1 40" "" "[PISTE]" "6 400 27" ""
  for _ in $(seq 1 400); do
    e2e_crlf "[MESURE]" "1 Signature" ""
    paquet R 5 $V $V $V $V $V
  done
} >"$dossier/long.cvn"
rm -f "$copies"/copie-*.cvn
e2e_lancer "$programme" "$dossier/long.cvn"
e2e_touches KP_3
# Fichier > Exporter > Audio (WAV), the sixth item of the submenu.
e2e_menu 20 10
e2e_touches Down Down Down Down Down Right Down Down Down Down Down Return
e2e_attendre_secondaire "the audio export's dialog"
sleep 1
e2e_touches ctrl+a
xdotool type --delay 15 "$dossier/long"
e2e_touches Return
# The render has started once its temporary file is there.
attendre 20 sh -c "ls -a '$dossier' | grep -q '^\.long\.wav\.corvane-'" || e2e_echec "the audio export did not start"
kill -TERM "$pid_corvane"
statut=0
e2e_attendre_fin 10 || statut=$?
[ "$statut" -eq 0 ] || e2e_echec "SIGTERM during an export: the editor ended with status $statut"
ls -a "$dossier" | grep -q 'long\.wav' && e2e_echec "SIGTERM during an export left a file: $(ls -a "$dossier" | grep wav)"
grep -q $'^1 3\r$' "$(liste_copies)" || e2e_echec "SIGTERM during an export: the kept copy lacks the edit"

# 7. The X server goes away (a logout, the desktop's crash) a moment after an edit:
# Qt ends the program at once, and the copy written on the way out holds the edit.
rm -f "$copies"/copie-*.cvn
e2e_lancer "$programme" "$dossier/morceau.cvn"
e2e_touches KP_3
copie_tient() { grep -q "$1" "$(liste_copies | head -n 1)" 2>/dev/null; }
attendre 10 copie_tient $'^1 3\r$' || e2e_echec "no copy of the first edit"
e2e_touches KP_8
sleep 0.3
kill "$_e2e_xvfb"  # the X server
e2e_attendre_fin 20
copie_tient $'^1 8\r$' || e2e_echec "the X server gone, the kept copy lacks the last edit"
echo "PASS"
