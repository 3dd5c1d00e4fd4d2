#!/bin/bash
# End to end, as a user: Fichier > Importer... with the real file dialog, a Guitar
# Pro file named on the command line, typing into the imported tablature while the
# summary is shown (it must leave the keyboard to the window), Ctrl+S asking for a
# name (proposed: the source's with .cvn), and the source file left as it was.
# Usage: import.sh PATH_TO_CORVANE
set -u
programme=${1:?usage: import.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"
fixtures="$(cd "$(dirname "$0")/../import/fixtures" && pwd)"

e2e_exiger Xvfb xdotool openbox cmp
e2e_preparer
e2e_xvfb
e2e_openbox

# Waits (up to 15 s) for a window of that exact title.
attendre_fenetre() {
  local _
  for _ in $(seq 150); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  e2e_echec "no window \"$1\""
}
attendre_fichier() {
  local _
  for _ in $(seq 150); do
    [ -s "$1" ] && sleep 0.3 && return 0
    sleep 0.1
  done
  e2e_echec "$1 was not written"
}

# What the import gives, with "7" in place of the first fret (string 1, packet 1).
attendu() {  # $1: the source file, $2: the expected document
  "$programme" -o "$dossier/converti.cvn" "$1" 2>/dev/null || e2e_echec "batch import of $1 failed"
  sed '0,/^1 0\r$/s//1 7\r/' "$dossier/converti.cvn" >"$2"
  cmp -s "$dossier/converti.cvn" "$2" && e2e_echec "the expected document was not made"
}

# 1. The menu and its dialog.
mkdir -p "$dossier/menu"
cp "$fixtures/tuxguitar.gp5" "$dossier/menu/morceau.gp5"
attendu "$dossier/menu/morceau.gp5" "$dossier/attendu_menu.cvn"
e2e_lancer "$programme"
e2e_menu 20 10 # menu Fichier
# Nouveau, Ouvrir, Enregistrer, Enregistrer sous ..., Exporter, Importer...
e2e_touches Down Down Down Down Down Down Return
attendre_fenetre Importer
sleep 0.5
xdotool type --delay 20 "$dossier/menu/morceau.gp5"
e2e_touches Return
e2e_attendre_titre 'tempo = 100$' || e2e_echec "the import did not happen (caption: $(e2e_titre))"
attendre_fenetre 'Import de morceau.gp5'
sleep 0.5
e2e_touches Num_Lock KP_7 ctrl+s                    # typed into the tablature, then Save
attendre_fenetre 'Enregistrer sous'
sleep 0.5
e2e_touches Return                                  # the proposed name
attendre_fichier "$dossier/menu/morceau.cvn"
cmp -s "$fixtures/tuxguitar.gp5" "$dossier/menu/morceau.gp5" || e2e_echec "the source file was changed"
cmp -s "$dossier/attendu_menu.cvn" "$dossier/menu/morceau.cvn" || {
  diff <(tr -d '\r' <"$dossier/attendu_menu.cvn") <(tr -d '\r' <"$dossier/menu/morceau.cvn") | head -20
  e2e_echec "the saved document is not the import with the typed fret"
}
e2e_quitter

# 2. A file named on the command line (MusicXML from MuseScore).
mkdir -p "$dossier/ligne"
cp "$fixtures/musescore_tab.mxl" "$dossier/ligne/tab.mxl"
attendu "$dossier/ligne/tab.mxl" "$dossier/attendu_ligne.cvn"
e2e_lancer "$programme" "$dossier/ligne/tab.mxl"
e2e_attendre_titre 'tempo = 90$' || e2e_echec "no import at start-up (caption: $(e2e_titre))"
attendre_fenetre 'Import de tab.mxl'
sleep 0.5
e2e_touches Num_Lock KP_7 ctrl+s
attendre_fenetre 'Enregistrer sous'
sleep 0.5
e2e_touches Return
attendre_fichier "$dossier/ligne/tab.cvn"
cmp -s "$dossier/attendu_ligne.cvn" "$dossier/ligne/tab.cvn" || e2e_echec "the import named at start-up was not saved as expected"
e2e_quitter
echo "PASS"
