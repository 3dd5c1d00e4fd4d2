#!/bin/bash
# End to end: frets typed on the digit row of the main keyboard, as on a laptop
# without a keypad, with "Saisie au clavier principal" on (remembered from an earlier
# run). The same physical keys are typed under a US QWERTY layout and under the French
# AZERTY one, where the digits need Shift and the unshifted keys give "&é"'(-è_çà";
# both sessions must save the same frets: one digit, two quick digits (12), Ctrl for
# the tens, and two digits too far apart (two notes, the second kept).
# Usage: clavier_principal.sh PATH_TO_CORVANE
set -u
programme=${1:?usage: clavier_principal.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"
e2e_exiger Xvfb xdotool setxkbmap openbox
e2e_preparer
e2e_xvfb
e2e_openbox

mkdir -p "$XDG_CONFIG_HOME/Corvane"
printf '[saisie]\nclavier_principal=true\n' >"$XDG_CONFIG_HOME/Corvane/Corvane.conf"

paquet() {
  local code=$1
  shift
  e2e_crlf "[PAQUET]" "6 $code" "" "[NOTE]"
  local s=1
  for texte in "$@"; do
    e2e_crlf "$s $texte"
    s=$((s + 1))
  done
}
entete() { e2e_crlf "[ENTETE] TABLATURE" "" "[TAB]" "1 120" "" "[PISTE]" "6 1 27" "" "[MESURE]" "4 Signature" ""; }

V=VIDE
document() {
  entete
  for _ in 1 2 3 4; do paquet N $V $V $V $V $V $V; done
}
{
  entete
  paquet N 12 $V $V $V $V $V
  paquet N 7 $V $V $V $V $V
  paquet N $V 13 $V $V $V $V
  paquet N 5 $V $V $V $V $V
} >"$dossier/attendu.cvn"

# One session: the layout, then the keys of each packet (a function), save, quit.
session() {
  local disposition=$1 touches=$2 fichier="$dossier/$1.cvn"
  document >"$fichier"
  setxkbmap -display "$DISPLAY" "$disposition" || e2e_echec "setxkbmap $disposition"
  e2e_lancer "$programme" "$fichier"
  "$touches"
  e2e_touches ctrl+s
  sleep 0.5
  e2e_quitter
  if ! cmp -s "$fichier" "$dossier/attendu.cvn"; then
    echo "--- $disposition: expected / saved"
    diff <(tr -d '\r' <"$dossier/attendu.cvn") <(tr -d '\r' <"$fichier")
    e2e_echec "the frets typed under the $disposition layout are not the expected ones"
  fi
}

qwerty() {
  e2e_touches 1 2 Right 7 Right Down ctrl+3 Right Up 2
  sleep 1
  e2e_touches 5
}
# The same keys: Shift+"&" is 1, "è" (the key 7) without Shift still 7, Ctrl+'"' the
# key 3, "(" the key 5.
azerty() {
  e2e_touches shift+ampersand shift+eacute Right egrave Right Down ctrl+quotedbl Right Up shift+eacute
  sleep 1
  e2e_touches parenleft
}

session us qwerty
session fr azerty
echo "PASS"
