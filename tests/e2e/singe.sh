#!/bin/bash
# End to end, as a hurried user, with sound: a bounded stream of random keys,
# clicks, wheel turns and menu choices (every menu, its dialogs and boxes, undo and
# redo, zoom, playback with the practice aids, the tempo bar, help), replayable from
# its seed. The editor must never crash nor report a sanitizer fault; a quit is
# allowed (its window gone, the editor must end) and the editor is started again. At
# the end the editor must still save through its menu, and what it saves must read
# back whole.
# Usage: singe.sh PATH_TO_CORVANE
# E2E_GRAINE=N replays one stream; E2E_SINGE_SECONDES sets its length (default 60);
# E2E_SANS_WM=1 runs it without the window manager, 0 with it (else an odd seed runs
# without).
set -u
programme=${1:?usage: singe.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"

e2e_exiger Xvfb xdotool openbox
graine=${E2E_GRAINE:-$(( $(date +%s) % 100000 ))}
secondes=${E2E_SINGE_SECONDES:-60}
echo "seed $graine, $secondes s (E2E_GRAINE=$graine replays it)"
RANDOM=$graine

e2e_preparer
e2e_xvfb
# Without a window manager, X alone decides the focus and where windows go: an odd
# seed runs so, unless E2E_SANS_WM says (1 without, 0 with).
sans_wm=${E2E_SANS_WM:-$((graine % 2))}
if [ "$sans_wm" = 1 ]; then echo "without a window manager"; else e2e_openbox; fi
e2e_pulseaudio || echo "no PulseAudio server: the editor runs without sound"

V=VIDE
{
  e2e_crlf "[ENTETE] TABLATURE" "" "[TAB]" "1 120" "" "[PISTE]" "6 3 27" ""
  for m in 1 2 3; do
    e2e_crlf "[MESURE]" "2 Signature" ""
    e2e_crlf "[PAQUET]" "6 N" "" "[NOTE]" "1 3" "2 $V" "3 $V" "4 $V" "5 $V" "6 0"
    e2e_crlf "[PAQUET]" "6 2" "" "[NOTE]" "1 $V" "2 12" "3 X" "4 $V" "5 $V" "6 $V"
  done
} >"$dossier/morceau.cvn"
cp "$dossier/morceau.cvn" "$dossier/original.cvn"
# Files for the Open and Import dialogs to find in the home folder: others'
# MusicXML and Guitar Pro files, a cut document and one that is not a document.
fixtures="$(dirname "$0")/../import/fixtures"
cp "$fixtures"/tuxguitar_riche.gp5 "$fixtures"/musescore_tab.mxl "$fixtures"/musescore_midi.musicxml "$HOME"/ 2>/dev/null
head -c 200 "$dossier/morceau.cvn" >"$HOME/coupe.cvn"
printf 'pas une tablature\n' >"$HOME/texte.cvn"

journal=()
noter() {
  journal+=("$*")
  printf '%s\n' "$*" >>"$dossier/journal.txt"  # the whole stream, kept with E2E_GARDER=1
}

# A quit (menu, close box) is a user's right; anything else that ends the editor
# is a fault.
verifier_fin() {
  local statut=0
  wait "$pid_corvane" || statut=$?
  [ "$statut" -eq 0 ] || echec_singe "the editor ended with status $statut"
}

echec_singe() {
  command -v import >/dev/null 2>&1 && import -window root "$dossier/echec.png" 2>/dev/null &&
    echo "screenshot: $dossier/echec.png (E2E_GARDER=1 keeps it)"
  if kill -0 "$pid_corvane" 2>/dev/null; then
    echo "the editor runs; its visible windows: $(xdotool search --onlyvisible --pid "$pid_corvane" 2>/dev/null |
      while read -r w; do
        printf '"%s" %s; ' "$(xdotool getwindowname "$w" 2>/dev/null)" \
          "$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')"
      done)"
  else
    echo "the editor has ended"
  fi
  echo "--- last actions (seed $graine) ---"
  printf '%s\n' "${journal[@]: -40}"
  e2e_echec "$*"
}

defauts() {
  grep -E 'AddressSanitizer|LeakSanitizer|runtime error:|terminate called|Segmentation|Aborted|QFATAL|ASSERT' \
    "$dossier/sortie.txt" | head -n 5
}

demarrer() {
  e2e_lancer "$programme" "$dossier/morceau.cvn"
  noter "start"
}

touches=(KP_0 KP_1 KP_2 KP_3 KP_5 KP_7 KP_9 KP_Add KP_Subtract KP_Multiply KP_Divide KP_Decimal KP_Enter
  Up Down Left Right Home End Prior Next ctrl+Home ctrl+End shift+Right shift+Left Delete Insert BackSpace
  c r x X space space Escape Escape Return Tab alt alt F1 F8 F10 ctrl+z ctrl+z ctrl+y ctrl+shift+z
  ctrl+equal ctrl+minus ctrl+0 ctrl+KP_Add ctrl+KP_Subtract ctrl+t ctrl+n ctrl+o ctrl+s ctrl+p a 4 7)

action() {
  local r=$((RANDOM % 100)) t x y n k
  if ((r < 55)); then
    t=${touches[$((RANDOM % ${#touches[@]}))]}
    noter "key $t"
    xdotool key --delay 20 "$t" 2>/dev/null
  elif ((r < 67)); then
    x=$((30 + RANDOM % 800)) y=$((90 + RANDOM % 430))
    noter "click $x $y"
    xdotool mousemove --window "$fenetre" "$x" "$y" click 1 2>/dev/null
  elif ((r < 72)); then
    x=$((5 + RANDOM % 700)) y=$((25 + RANDOM % 60))
    noter "click (tool panel) $x $y"
    xdotool mousemove --window "$fenetre" "$x" "$y" click 1 2>/dev/null
  elif ((r < 76)); then
    k=$((4 + RANDOM % 2)) n=$((1 + RANDOM % 4))
    noter "wheel $k x$n"
    xdotool mousemove --window "$fenetre" 400 300 click --repeat "$n" "$k" 2>/dev/null
  elif ((r < 92)); then
    # A menu opened by a click on the bar, walked with the keys, chosen or left.
    x=$((10 + RANDOM % 400)) n=$((RANDOM % 12))
    local chemin=()
    for ((k = 0; k < n; k++)); do chemin+=(Down); done
    ((RANDOM % 4 == 0)) && chemin+=(Right Down)
    if ((RANDOM % 3 == 0)); then chemin+=(Escape); else chemin+=(Return); fi
    noter "menu at $x: ${chemin[*]}"
    xdotool mousemove --window "$fenetre" "$x" 10 click 1 2>/dev/null
    sleep 0.15
    xdotool key --delay 30 "${chemin[@]}" 2>/dev/null
  elif ((r < 96)); then
    # Whatever has the keyboard (a dialog, a box, the help) gets a few letters.
    noter "type"
    xdotool type --delay 20 "ab1" 2>/dev/null
  else
    # Another window takes the focus, then the user comes back.
    noter "focus out and back"
    xdotool mousemove 1200 1000 click 1 2>/dev/null
    sleep 0.1
    xdotool windowactivate "$fenetre" 2>/dev/null
  fi
}

fenetre_montree() { xdotool search --onlyvisible --pid "$pid_corvane" 2>/dev/null | grep -qx "$fenetre"; }

attendre_fin_apres_fermeture() {
  local _
  for _ in $(seq 1 300); do
    kill -0 "$pid_corvane" 2>/dev/null || return 0
    fenetre_montree && return 0  # only unmapped for a moment
    sleep 0.1
  done
  echec_singe "the main window is gone but the editor goes on"
}

redemarrages=0
redemarrer_si_fini() {
  kill -0 "$pid_corvane" 2>/dev/null && return 0
  verifier_fin
  [ -z "$(defauts)" ] || echec_singe "a fault was reported: $(defauts)"
  redemarrages=$((redemarrages + 1))
  ((redemarrages <= 20)) || echec_singe "the editor ended 20 times"
  demarrer
}

demarrer
debut=$SECONDS
while ((SECONDS - debut < secondes)); do
  action
  sleep 0.0$((RANDOM % 10))
  redemarrer_si_fini
  # Its main window gone (Quitter, its close box), the editor ends soon after (a
  # sanitizer build takes seconds to check its memory on the way out).
  if ! fenetre_montree; then
    attendre_fin_apres_fermeture
    redemarrer_si_fini
    continue
  fi
  # Now and then the user comes back to the main window, as after a dialog.
  if ((RANDOM % 25 == 0)); then
    noter "activate the window"
    xdotool windowactivate "$fenetre" 2>/dev/null
  fi
done
[ -z "$(defauts)" ] || echec_singe "a fault was reported: $(defauts)"
echo "$(( ${#journal[@]} )) actions, $redemarrages quits"

# The end: every dialog, box and menu left with Escape, then the window must still
# save through its menu a document that reads back whole.
for _ in 1 2 3 4 5 6; do
  [ -z "$(e2e_secondaires)" ] && break
  for w in $(e2e_secondaires); do
    xdotool windowactivate --sync "$w" 2>/dev/null
    xdotool key --delay 60 Escape 2>/dev/null
  done
  sleep 0.5
done
fenetre_montree || attendre_fin_apres_fermeture
redemarrer_si_fini
# An import's summary stays until its own button closes it (it never takes the
# keyboard, so Escape does not reach it); anything else left is a fault.
restantes=$(e2e_secondaires)
for w in $restantes; do
  case "$(xdotool getwindowname "$w" 2>/dev/null)" in
    "Import de "*) ;;
    *) echec_singe "a window stayed open after Escape: \"$(xdotool getwindowname "$w" 2>/dev/null)\"" ;;
  esac
done
nouvelle_fenetre() { e2e_secondaires | grep -vxF -e "${restantes:-none}" | grep -q .; }
xdotool windowactivate --sync "$fenetre" 2>/dev/null
sleep 0.3
noter "end: Save As"
fin="$dossier/fin.cvn"
rm -f "$fin"
# Fichier > Enregistrer sous ... (the fourth item), whatever the document's name.
xdotool mousemove --window "$fenetre" 20 10 click 1
sleep 0.5
e2e_touches Down Down Down Down Return
for _ in $(seq 1 100); do
  nouvelle_fenetre && break
  sleep 0.1
done
nouvelle_fenetre || echec_singe "Fichier > Enregistrer sous ... showed no dialog at the end"
sleep 0.5
e2e_touches ctrl+a
xdotool type --delay 15 "$fin"
e2e_touches Return
for _ in $(seq 1 100); do
  [ -s "$fin" ] && break
  sleep 0.1
done
[ -s "$fin" ] || echec_singe "Save As wrote nothing at the end"
# Read back and written again, it must be the same bytes: nothing was lost.
relu() {
  rm -f "$dossier/relu.cvn"
  "$programme" -o "$dossier/relu.cvn" "$1" >"$dossier/verification.txt" 2>&1 && cmp -s "$1" "$dossier/relu.cvn"
}
relu "$fin" || echec_singe "what the editor saved does not read back whole: $(head -n 3 "$dossier/verification.txt")"
cmp -s "$dossier/morceau.cvn" "$dossier/original.cvn" || relu "$dossier/morceau.cvn" ||
  echec_singe "the document was saved so that it no longer reads back whole: $(head -n 3 "$dossier/verification.txt")"

e2e_quitter 60
statut=$?
[ "$statut" -eq 0 ] || echec_singe "the editor ended with status $statut after Quitter"
[ -z "$(defauts)" ] || echec_singe "a fault was reported: $(defauts)"
echo "PASS: seed $graine"
