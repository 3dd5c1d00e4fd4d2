#!/bin/bash
# End to end, the start with a document, which the program reads on a thread of its
# own while the window is made: a whole document opens as it is, without a box, and
# saves back the same; a document that lacks a value shows its box before the
# window, as always, and then opens.
# Usage: demarrage.sh PATH_TO_CORVANE
set -u
programme=${1:?usage: demarrage.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"
e2e_exiger Xvfb xdotool cmp
e2e_preparer
e2e_xvfb
e2e_openbox

fenetres() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }

attendre_fenetre() {
  local _ f
  for _ in $(seq 1 100); do
    f=$(fenetres "$1" | head -n 1)
    [ -n "$f" ] && { echo "$f"; return 0; }
    kill -0 "$pid_corvane" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# A document of two measures at tempo $1, with LF line ends (the editor writes CR LF);
# $2 is the line of its third note.
document() {
  printf '%s\n' "[ENTETE] TABLATURE" "" "[TAB]" "1 $1" "" "[PISTE]" "6 2 33" "" "[MESURE]" "2 Signature" "" \
    "[PAQUET]" "2 N" "" "[NOTE]" "1 5" "2 X" "[PAQUET]" "1 C." "" "[NOTE]" "$2" "[MESURE]" "1 Signature" "" \
    "[PAQUET]" "2 R" "" "[NOTE]" "3 12" "4 0"
}

# A whole document: its window at once, and Ctrl+S writes the same lines back.
document 90 "6 VIDE" >"$dossier/entier.cvn"
document 90 "6 VIDE" | sed 's/$/\r/' >"$dossier/attendu.cvn"
e2e_lancer "$programme" "$dossier/entier.cvn"
[ -z "$(fenetres Corvane)" ] || e2e_echec "a message box for a whole document"
e2e_attendre_titre '^Corvane tempo = 90$' 10 || e2e_echec "caption '$(e2e_titre)' instead of tempo 90"
e2e_touches ctrl+s
for _ in $(seq 1 50); do
  cmp -s "$dossier/entier.cvn" "$dossier/attendu.cvn" && break
  sleep 0.1
done
cmp "$dossier/entier.cvn" "$dossier/attendu.cvn" || e2e_echec "the document saved back differs"
e2e_quitter 20 || e2e_echec "the editor ended with status $?"

# A note line without its text: the box first, then the window on the document.
document 75 "6" >"$dossier/incomplet.cvn"
"$programme" "$dossier/incomplet.cvn" >>"$dossier/sortie.txt" 2>&1 &
pid_corvane=$!
_e2e_pids+=("$pid_corvane")
boite=$(attendre_fenetre Corvane) || e2e_echec "no message box for the missing value"
[ -z "$(fenetres 'Corvane tempo = .*')" ] || e2e_echec "the window before the box"
xdotool windowactivate --sync "$boite" 2>/dev/null || xdotool windowfocus --sync "$boite"
e2e_touches Return
fenetre=$(attendre_fenetre "Corvane tempo = 75") || e2e_echec "no window at tempo 75 after the box"
xdotool windowactivate --sync "$fenetre" 2>/dev/null || xdotool windowfocus --sync "$fenetre"
sleep 0.3
e2e_quitter 20 || e2e_echec "the editor ended with status $?"
echo "PASS"
