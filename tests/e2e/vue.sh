#!/bin/bash
# End to end, the view as a user sees it under a real X server and window manager:
# on a long document in the designed 872 × 566 window, Ctrl+End and a playback that
# crosses systems keep the current note on screen (screenshots checked by pixels:
# its yellow background, or its packet's green line, inside the drawing area); the
# zoom keys of the main keyboard zoom and are remembered, Ctrl with keypad + still
# lengthens the duration; the window does not get narrower than its status panels.
# Usage: vue.sh PATH_TO_CORVANE
set -u
programme=${1:?usage: vue.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"
e2e_exiger Xvfb xdotool import convert openbox
e2e_preparer
e2e_xvfb
e2e_openbox

# 300 measures of sixteen 16th notes, a fret on every string; tempo 400: a system
# (two measures) lasts about 1.2 s.
{
  e2e_crlf "[ENTETE] TABLATURE" "" "[TAB]" "1 400" "" "[PISTE]" "6 300 27" ""
  for m in $(seq 1 300); do
    e2e_crlf "[MESURE]" "16 Signature" ""
    for p in $(seq 1 16); do
      e2e_crlf "[PAQUET]" "6 2" "" "[NOTE]"
      for s in 1 2 3 4 5 6; do e2e_crlf "$s $(((m + p + s) % 10))"; done
    done
  done
} >"$dossier/long.cvn"

e2e_lancer "$programme" "$dossier/long.cvn"
e2e_touches Num_Lock

# Pixels of a colour in the rows of the drawing area of a screenshot: under the menu
# bar and the tool panel (89 rows), above the lights and the status bar. The bounds
# are taken a little inside the real ones.
compter() {  # image colour
  local l h
  read -r l h < <(convert "$1" -format '%w %h' info:)
  convert "$1" -crop "$((l - 20))x$((h - 89 - 30 - 45))+0+$((89 + 30))" +repage -fuzz 8% \
    -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:
}
capture() { import -window "$fenetre" "$dossier/$1.png"; }
note_en_vue() {  # name: the current note (yellow) or its packet's line (green) in the area
  capture "$1"
  local jaunes verts
  jaunes=$(compter "$dossier/$1.png" '#FFFF00')
  verts=$(compter "$dossier/$1.png" '#008000')
  [ "$jaunes" -gt 5 ] || [ "$verts" -gt 20 ]
}

capture debut
read -r largeur hauteur < <(convert "$dossier/debut.png" -format '%w %h' info:)
[ "$largeur" -eq 872 ] && [ "$hauteur" -eq 566 ] || e2e_echec "the window is ${largeur}x$hauteur, not 872x566"
note_en_vue debut || e2e_echec "no current note in sight at the start"

# The zoom keys of the main keyboard, remembered in the settings. A loaded machine
# may take its time to handle the keys and write the settings: wait for them.
reglage_zoom() { sed -n 's/^zoom=//p' "$XDG_CONFIG_HOME/Corvane/Corvane.conf" 2>/dev/null; }
attendre_zoom() {  # value
  local _
  for _ in $(seq 1 100); do
    [ "$(reglage_zoom)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
premier_paquet() { tr -d '\r' <"$dossier/long.cvn" | grep -A1 '^\[PAQUET\]' | sed -n 2p; }
e2e_touches ctrl+equal
attendre_zoom 110 || e2e_echec "Ctrl+= did not zoom in (zoom $(reglage_zoom))"
e2e_touches ctrl+minus ctrl+minus
attendre_zoom 90 || e2e_echec "Ctrl+- did not zoom out (zoom $(reglage_zoom))"
# Ctrl with keypad + and keypad -: the duration of the current packet, not the zoom.
# "2" lengthened twice ("C", then "N"), shortened once: "C". The save comes after the
# keys, so once it is on disk the keys were handled.
e2e_touches ctrl+KP_Add ctrl+KP_Add ctrl+KP_Subtract ctrl+s
for _ in $(seq 1 100); do
  [ "$(premier_paquet)" = "6 C" ] && break
  sleep 0.1
done
[ "$(premier_paquet)" = "6 C" ] || e2e_echec "the first packet is \"$(premier_paquet)\", not \"6 C\""
sleep 0.3
[ "$(reglage_zoom)" = 90 ] || e2e_echec "a keypad key changed the zoom (zoom $(reglage_zoom))"
e2e_touches ctrl+0
attendre_zoom 100 || e2e_echec "Ctrl+0 did not give the normal size (zoom $(reglage_zoom))"

# To the end of the track: its last system comes into sight (waited for, up to 10 s).
defile_vers_fin() {
  note_en_vue fin &&
    ! cmp -s <(convert "$dossier/debut.png" -crop 800x300+0+120 rgb:-) <(convert "$dossier/fin.png" -crop 800x300+0+120 rgb:-)
}
e2e_touches ctrl+End
for _ in $(seq 1 20); do
  sleep 0.5
  defile_vers_fin && break
done
note_en_vue fin || e2e_echec "after Ctrl+End the current note is out of sight"
defile_vers_fin || e2e_echec "Ctrl+End did not scroll"

# Back to the start, then play for about seven systems, looking all along.
e2e_touches ctrl+Home
for _ in $(seq 1 20); do
  sleep 0.5
  note_en_vue retour && break
done
note_en_vue retour || e2e_echec "after Ctrl+Home the current note is out of sight"
e2e_touches space
debut=$(date +%s%N)
n=0
while [ $(($(date +%s%N) - debut)) -lt 8000000000 ]; do
  n=$((n + 1))
  note_en_vue "lecture$n" || e2e_echec "during playback (screenshot $n) the current note is out of sight"
  sleep 0.2
done
e2e_touches space
# Playback has moved the view: the last screenshot is not the start's.
cmp -s <(convert "$dossier/retour.png" -crop 800x300+0+120 rgb:-) <(convert "$dossier/lecture$n.png" -crop 800x300+0+120 rgb:-) &&
  e2e_echec "playback did not scroll"

# Narrower than the status panels need: the window stops at their width.
xdotool windowsize "$fenetre" 400 566
sleep 1
largeur=$(xdotool getwindowgeometry "$fenetre" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
[ "$largeur" -ge 560 ] || e2e_echec "the window became $largeur pixels wide: the status panels overlap"

e2e_quitter
echo "PASS ($n screenshots during playback)"
