#!/bin/bash
# End to end, as a user with a window manager: export a PDF through the menu
# Fichier > Exporter > PDF and Qt's file dialog, print with Ctrl+P through Qt's
# print dialog (to its "Print to File (PDF)"), then click a note and type a fret:
# the click must find the note where the screen shows it, not where the pages
# drew it. The files are checked with pdfinfo and pdftotext, the document on disk.
# Usage: exports.sh PATH_TO_CORVANE
set -u
programme=${1:?usage: exports.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"

e2e_exiger Xvfb xdotool openbox import pdfinfo pdftotext
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3) || e2e_sauter "python3 is not installed"

e2e_preparer
e2e_xvfb
e2e_openbox

# Waits up to 5 s for a file that is not empty.
attendre_fichier() {
  local _
  for _ in $(seq 1 50); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

V=VIDE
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
{
  e2e_crlf "[ENTETE] TABLATURE" "" "[TAB]" "1 120" "" "[PISTE]" "6 2 27" "" "[MESURE]" "2 Signature" ""
  paquet N 3 $V $V $V $V $V
  paquet N $V 12 $V $V $V $V
  e2e_crlf "[MESURE]" "1 Signature" ""
  paquet B $V $V 5 $V $V $V
} >"$dossier/morceau.cvn"

e2e_lancer "$programme" "$dossier/morceau.cvn"

# Fichier > Exporter > PDF: the menu opened by a click, then the keys.
e2e_menu 20 10
e2e_touches Down Down Down Down Down Right Down Down Down Down Return
e2e_attendre_secondaire "the PDF export's dialog"
sleep 1
# The file dialog proposes "morceau"; the whole name replaces it, ".pdf" is added.
e2e_touches ctrl+a
xdotool type --delay 15 "$dossier/exporte"
e2e_touches Return
attendre_fichier "$dossier/exporte.pdf" || e2e_echec "no PDF after Fichier > Exporter > PDF"
pdfinfo "$dossier/exporte.pdf" | grep -Eq '^Pages: +1$' || e2e_echec "the exported PDF is not one page"
texte=$(pdftotext -layout "$dossier/exporte.pdf" - | tr -s ' \n' ' ')
for attendu in "morceau" "Tempo = 120" "Electric guitar (clean)" "3" "12" "5" "Page 1 / 1"; do
  case "$texte" in *"$attendu"*) ;; *) e2e_echec "the exported PDF lacks \"$attendu\": $texte" ;; esac
done

# Where the tablature lies in the window: its first string line is drawn at
# y 106 of the drawing area, the first row that is dark from x 50 to the margin.
xdotool windowactivate --sync "$fenetre" 2>/dev/null
sleep 0.3
import -window "$fenetre" "$dossier/fenetre.png" || e2e_echec "no screenshot of the window"
convert "$dossier/fenetre.png" -colorspace gray -depth 8 "$dossier/fenetre.pgm"
haut=$("$python" - "$dossier/fenetre.pgm" <<'PY'
import sys
donnees = open(sys.argv[1], "rb").read()
champs = donnees.split(maxsplit=4)
largeur, hauteur = int(champs[1]), int(champs[2])
pixels = champs[4]
for y in range(hauteur):
    ligne = pixels[y * largeur:(y + 1) * largeur]
    if sum(1 for p in ligne[50:min(largeur, 800)] if p < 100) > 500:
        print(y - 106)
        break
PY
)
[ -n "$haut" ] || e2e_echec "no string line found in the window"

# Ctrl+P: Qt's print dialog, printed as it proposes, to a PDF file in the home folder.
e2e_touches ctrl+p
dialogue=""
for _ in $(seq 1 50); do
  dialogue=$(xdotool search --onlyvisible --name '^(Print|Imprimer)' 2>/dev/null | head -n 1)
  [ -n "$dialogue" ] && break
  sleep 0.1
done
[ -n "$dialogue" ] || e2e_echec "Ctrl+P showed no print dialog"
sleep 0.5
e2e_touches Return
attendre_fichier "$HOME/morceau.pdf" || e2e_echec "nothing printed: no $HOME/morceau.pdf"
pdftotext "$HOME/morceau.pdf" - | grep -q "Page 1 / 1" || e2e_echec "the printed pages lack their number"

# A click on string 4 of packet 2 (x 96 of the drawing, y 100 + 36), then Num
# Lock and keypad 7: the fret goes where the pointer was.
xdotool windowactivate --sync "$fenetre" 2>/dev/null || xdotool windowfocus --sync "$fenetre"
sleep 0.3
xdotool mousemove --window "$fenetre" 99 $((141 + haut)) click 1
sleep 0.3
e2e_touches Num_Lock KP_7 ctrl+s
sleep 0.5
e2e_quitter

attendu=$({
  e2e_crlf "[ENTETE] TABLATURE" "" "[TAB]" "1 120" "" "[PISTE]" "6 2 27" "" "[MESURE]" "2 Signature" ""
  paquet N 3 $V $V $V $V $V
  paquet N $V 12 $V 7 $V $V
  e2e_crlf "[MESURE]" "1 Signature" ""
  paquet B $V $V 5 $V $V $V
} | od -c)
[ "$(od -c <"$dossier/morceau.cvn")" = "$attendu" ] || {
  tr -d '\r' <"$dossier/morceau.cvn"
  e2e_echec "the click after printing did not select string 4 of packet 2"
}
echo "PASS"
