#!/bin/bash
# End to end, hostile files as a user meets them: a pipe and the zero device named
# on the command line and chosen in the Open dialog (a .cvn link to /dev/zero), and
# a document whose name is not UTF-8. The editor runs bounded in time and, outside
# sanitizer builds, in memory: it must show its box at once, go on, and quit.
# Usage: fichiers_hostiles.sh PATH_TO_CORVANE
set -u
programme=${1:?usage: fichiers_hostiles.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"
e2e_exiger Xvfb xdotool timeout
e2e_preparer
e2e_xvfb
e2e_openbox

# A sanitizer build reserves terabytes of address space: no limit can hold it.
limite=""
ldd "$programme" 2>/dev/null | grep -q libasan || limite="ulimit -v 1500000;"
lancer() {
  e2e_lancer bash -c "$limite exec timeout 60 \"\$0\" \"\$@\"" "$programme" "$@"
}

mkfifo "$dossier/tube.cvn"
ln -s /dev/zero "$dossier/zero.cvn"

# The visible windows named exactly NAME.
fenetres() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }

# Waits up to 10 s for a window named exactly NAME and prints its id.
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

# Closes the message box (title "Corvane"), waits until it is gone.
fermer_boite() {
  local boite _
  boite=$(attendre_fenetre Corvane) || e2e_echec "$1: no message box"
  xdotool windowactivate --sync "$boite" 2>/dev/null || xdotool windowfocus --sync "$boite"
  e2e_touches Return
  for _ in $(seq 1 50); do
    [ -z "$(fenetres Corvane)" ] && return 0
    sleep 0.1
  done
  e2e_echec "$1: the message box stays"
}

# The main window, with the caption of a document at tempo $1.
fenetre_principale() {
  fenetre=$(attendre_fenetre "Corvane tempo = $1") || e2e_echec "no main window at tempo $1 ($(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ','))"
  xdotool windowactivate --sync "$fenetre" 2>/dev/null || xdotool windowfocus --sync "$fenetre"
  sleep 0.3
}

# Named on the command line: the box shows before the window, which then opens on
# a new document.
for argument in "$dossier/tube.cvn" /dev/zero "$dossier/zero.cvn"; do
  lancer "$argument"
  fermer_boite "$argument"
  fenetre_principale 120
  e2e_quitter 20 || e2e_echec "the editor ended with status $?"
done

# Chosen in the Open dialog, its name typed as a user types it.
lancer
fenetre_principale 120
for choix in "$dossier/tube.cvn" "$dossier/zero.cvn"; do
  e2e_touches ctrl+o
  dialogue=$(attendre_fenetre Ouvrir) || e2e_echec "no Open dialog"
  xdotool windowactivate --sync "$dialogue" 2>/dev/null
  sleep 0.3
  xdotool type --delay 20 "$choix"
  e2e_touches Return
  fermer_boite "$choix"
  fenetre_principale 120
done
e2e_quitter 20 || e2e_echec "the editor ended with status $?"

# A name that is not UTF-8 (Latin-1 "é") on the command line opens as in batch mode.
non_utf8="$dossier/tab"$'\xe9'".cvn"
e2e_crlf "[ENTETE] TABLATURE" "" "[TAB]" "1 90" "" "[PISTE]" "6 1 27" "" "[MESURE]" "1 Signature" "" \
  "[PAQUET]" "6 N" "" "[NOTE]" "1 5" "2 VIDE" "3 VIDE" "4 VIDE" "5 VIDE" "6 VIDE" >"$non_utf8"
lancer "$non_utf8"
[ -z "$(fenetres Corvane)" ] || e2e_echec "a message box for a name that is not UTF-8"
fenetre_principale 90
e2e_quitter 20 || e2e_echec "the editor ended with status $?"
echo "PASS"
