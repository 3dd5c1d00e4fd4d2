#!/bin/bash
# End to end: the keyboard never dies. Each case of the table below does something a
# user does between two frets (a menu closed with Escape, a tap of Alt, F10, a dialog
# cancelled, a message box, the tempo bar shown then hidden by a click, Tab, another
# window taking the focus and giving it back), then types a keypad digit and Right.
# The digit must land in the packet the case is on, the arrow must move on, and the
# tempo must not change behind the user's back: checked in the caption after every
# case and in the saved file at the end. Run once under a window manager (openbox)
# and once without any, as both occur.
# Usage: focus.sh PATH_TO_CORVANE
set -u
programme=${1:?usage: focus.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"
e2e_exiger Xvfb xdotool openbox xmessage

# Places in the window (client coordinates) of the first menu title and of an empty
# spot of the drawing area. The other menus are reached from "Fichier" with Left, as
# a user does (a menu so reached opens with its first item highlighted): Aide,
# Outils, Son, Affichage.
MENU_FICHIER="20 10"
ZONE_VIDE="500 400"

clic() { xdotool mousemove --window "$fenetre" $1 $2 click 1; }

attendre_dialogue() { e2e_attendre_secondaire "case $cas"; }
attendre_retour() { e2e_attendre_retour "case $cas"; }
ouvrir_menu() { e2e_menu "$@"; }

# The cases: name, then what the user does (a shell function). The tempo bar case
# leaves the tempo at 115 (Left five times while the bar has the keyboard).
cas_verification() {
  e2e_touches F8
  attendre_dialogue
  e2e_touches Return
}
cas_menu_echap() {
  ouvrir_menu $MENU_FICHIER
  e2e_touches Escape
}
cas_menu_parcouru() {
  ouvrir_menu $MENU_FICHIER
  # to the menu left of it ("Aide"), then leave it with Escape
  e2e_touches Down Down Left Down Escape
}
cas_menu_clic_ailleurs() {
  ouvrir_menu $MENU_FICHIER
  e2e_touches Left Left
  clic $ZONE_VIDE
}
cas_alt() { e2e_touches alt; }
cas_alt_deux_fois() { e2e_touches alt alt; }
cas_f10() { e2e_touches F10; }
cas_tab() { e2e_touches Tab; }
cas_ouvrir_annule() {
  e2e_touches ctrl+o
  attendre_dialogue
  e2e_touches Escape
}
cas_enregistrer_sous_annule() {
  ouvrir_menu $MENU_FICHIER
  e2e_touches Down Down Down Down Return
  attendre_dialogue
  e2e_touches Escape
}
cas_exporter_annule() {
  ouvrir_menu $MENU_FICHIER
  # Nouveau, Ouvrir, Enregistrer, Enregistrer sous, Exporter > Midi, ASCII
  e2e_touches Down Down Down Down Down Right Down Return
  attendre_dialogue
  e2e_touches Escape
}
cas_boite_message() {
  ouvrir_menu $MENU_FICHIER
  e2e_touches Left Left Left Left Down Return # Affichage > "Piste 2": "Piste inexistante"
  attendre_dialogue
  e2e_touches Return
}
cas_importer_annule() {
  ouvrir_menu $MENU_FICHIER
  # Nouveau, Ouvrir, Enregistrer, Enregistrer sous, Exporter, Importer...
  e2e_touches Down Down Down Down Down Down Return
  attendre_dialogue
  e2e_touches Escape
}
cas_imprimer_annule() {
  e2e_touches ctrl+p
  attendre_dialogue
  sleep 0.5
  e2e_touches Escape
}
cas_aide_fermee() {
  e2e_touches F1
  attendre_dialogue
  e2e_touches Escape
}
cas_a_propos() {
  ouvrir_menu $MENU_FICHIER
  e2e_touches Left Down Return # Aide > "A Propos ..."
  attendre_dialogue
  sleep 0.3
  e2e_touches Return
}
cas_barre_tempo() {
  e2e_touches ctrl+t Left Left Left Left Left
  clic $ZONE_VIDE
}
cas_autre_fenetre() {
  xmessage -name autre -geometry 200x80+900+20 "autre fenetre" &
  local pid_autre=$! autre="" _
  for _ in $(seq 1 50); do
    autre=$(xdotool search --onlyvisible --classname '^autre$' 2>/dev/null | head -n 1)
    [ -n "$autre" ] && break
    sleep 0.1
  done
  [ -n "$autre" ] || e2e_echec "case $cas: xmessage did not show"
  if [ "$mode" = openbox ]; then
    xdotool windowactivate --sync "$autre"
  else
    xdotool windowfocus --sync "$autre"
  fi
  sleep 0.3
  kill "$pid_autre"
  wait "$pid_autre" 2>/dev/null
  sleep 0.3
  # Back to the editor as a user does: a click in its drawing area (with a window
  # manager, a click also raises and activates the window).
  clic $ZONE_VIDE
  if [ "$mode" = sans_gestionnaire ]; then xdotool windowfocus --sync "$fenetre"; fi
}
CAS=(verification menu_echap menu_parcouru menu_clic_ailleurs alt alt_deux_fois f10 tab ouvrir_annule
  enregistrer_sous_annule exporter_annule importer_annule imprimer_annule boite_message aide_fermee a_propos
  barre_tempo autre_fenetre)

# The document the editor writes after the whole table: packet i (one "N" each, four
# to a measure) holds on string 1 the digit of case i; the last Right added one more.
document_attendu() {
  local n=$((${#CAS[@]} + 1)) i m p texte
  local mesures=$(((n + 3) / 4))
  e2e_crlf "[ENTETE] TABLATURE" "" "[TAB]" "1 115" "" "[PISTE]" "6 $mesures 27" ""
  i=0
  for ((m = 0; m < mesures; m++)); do
    p=$((n - 4 * m))
    ((p > 4)) && p=4
    e2e_crlf "[MESURE]" "$p Signature" ""
    for ((k = 0; k < p; k++, i++)); do
      texte=VIDE
      ((i < ${#CAS[@]})) && texte=$(((i % 9) + 1))
      e2e_crlf "[PAQUET]" "6 N" "" "[NOTE]" "1 $texte" "2 VIDE" "3 VIDE" "4 VIDE" "5 VIDE" "6 VIDE"
    done
  done
}

fautes=0
faute() {
  echo "FAULT: $*"
  fautes=$((fautes + 1))
}

# The text on string 1 of every packet of a saved document, in order.
cordes_1() { tr -d '\r' <"$1" | awk 'prendre { print $2; prendre = 0 } /^\[NOTE\]$/ { prendre = 1 }' | tr '\n' ' ' | sed 's/ $//'; }

session() {
  mode=$1
  e2e_xvfb
  [ "$mode" = openbox ] && e2e_openbox
  local doc="$dossier/$mode.cvn"
  e2e_crlf "[ENTETE] TABLATURE" "" "[TAB]" "1 120" "" "[PISTE]" "6 1 27" "" "[MESURE]" "1 Signature" "" \
    "[PAQUET]" "6 N" "" "[NOTE]" "1 VIDE" "2 VIDE" "3 VIDE" "4 VIDE" "5 VIDE" "6 VIDE" >"$doc"
  e2e_lancer "$programme" "$doc"
  # Xvfb starts with Num Lock off: the keypad would move the selection.
  e2e_touches Num_Lock
  local i tempo=120
  nbr_paquets=1
  for ((i = 0; i < ${#CAS[@]}; i++)); do
    cas=${CAS[$i]}
    "cas_$cas"
    attendre_retour
    sleep 0.3
    [ "$cas" = barre_tempo ] && tempo=115
    e2e_touches "KP_$(((i % 9) + 1))" Right
    e2e_attendre_titre "^Corvane tempo = $tempo\$" 5 ||
      faute "$mode, case $cas: the caption reads \"$(e2e_titre)\", not \"Corvane tempo = $tempo\""
    # Saved after every case (Ctrl+S is a menu shortcut, which works even when the
    # keys do not), so that a fault names its case.
    local inode
    inode=$(stat -c %i "$doc")
    e2e_touches ctrl+s
    # A save renames a new file into place: wait for it.
    for _ in $(seq 1 100); do
      [ "$(stat -c %i "$doc")" != "$inode" ] && break
      sleep 0.05
    done
    # Judged from where the case began, so that one lost key is one fault.
    local cordes1 avant=$nbr_paquets
    cordes1=$(cordes_1 "$doc")
    nbr_paquets=$(wc -w <<<"$cordes1")
    [ "$(cut -d' ' -f"$avant" <<<"$cordes1")" = "$(((i % 9) + 1))" ] ||
      faute "$mode, case $cas: the digit did not land in packet $avant (string 1 of each packet: $cordes1)"
    [ "$nbr_paquets" = $((avant + 1)) ] ||
      faute "$mode, case $cas: Right did not move on (string 1 of each packet: $cordes1)"
  done
  [ "$fautes" = 0 ] || e2e_echec "$fautes fault(s) in the $mode session"
  e2e_touches ctrl+s
  sleep 0.5
  e2e_quitter
  if ! cmp -s "$doc" <(document_attendu); then
    echo "FAIL: $mode: the saved document differs (packet i holds the digit of case i):"
    diff <(document_attendu | tr -d '\r') <(tr -d '\r' <"$doc")
    exit 1
  fi
  # The next session gets a server of its own.
  for p in "${_e2e_pids[@]}"; do kill "$p" 2>/dev/null; done
  _e2e_pids=()
  sleep 0.3
}

e2e_preparer
session openbox
session sans_gestionnaire
echo "PASS"
