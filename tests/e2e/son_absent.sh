#!/bin/bash
# End to end, when there is no sound and when the MIDI port asked for does not
# exist.
# 1. No sound server and no sound device: started from a terminal, the editor
#    prints why there is no sound, once; playback shows the same reason in a
#    notice inside the window, which keeps the keyboard: the next keypad digit
#    writes its fret (checked in the saved file), and the window stays active
#    under the window manager.
# 2. --midi-port naming no port: the editor says so, lists the ports there are,
#    and plays through the built-in synthesizer (heard in a recording).
# Usage: son_absent.sh PATH_TO_CORVANE
set -u
programme=${1:?usage: son_absent.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"
source "$(dirname "$0")/outils/son.bash"

e2e_exiger Xvfb xdotool openbox script pulseaudio pactl parec sox
e2e_preparer
e2e_xvfb
e2e_openbox

son_morceau "$dossier/morceau.cvn" N 4 "0 1 0 2 3 VIDE"
document=$dossier/morceau.cvn

# --- 1. no sound at all ---
# No server runs in this private runtime folder, and an empty ALSA
# configuration leaves ALSA without a device, whatever the machine has.
: >"$dossier/alsa.conf"
export ALSA_CONFIG_PATH="$dossier/alsa.conf"
terminal=$dossier/terminal.txt
# script gives the editor a terminal, as when started from one.
e2e_lancer script -qefc "$(printf '%q %q' "$programme" "$document")" "$terminal"
compter() { grep -c "Pas de son : Aucune sortie audio" "$terminal"; }
for _ in $(seq 1 100); do
  [ "$(compter)" -ge 1 ] && break
  sleep 0.1
done
[ "$(compter)" -eq 1 ] || e2e_echec "the terminal was not told there is no sound: $(cat "$terminal")"

e2e_touches Num_Lock space
sleep 2.5 # the piece plays to its end, the selection on its last packet
[ "$(xdotool getactivewindow 2>/dev/null)" = "$fenetre" ] || e2e_echec "the notice took the focus from the window"
e2e_touches KP_3 ctrl+s space
sleep 1
awk '/^\[PAQUET\]/ { n++ } n == 4 && /^1 / { sub(/\r$/, ""); print $2; exit }' "$document" | grep -qx 3 ||
  e2e_echec "the keypad digit after the notice wrote nothing"
[ "$(compter)" -eq 1 ] || e2e_echec "the reason was printed more than once: $(cat "$terminal")"
e2e_quitter
unset ALSA_CONFIG_PATH

# --- 2. a MIDI port that does not exist ---
e2e_pulseaudio || e2e_sauter "no PulseAudio server could start"
: >"$dossier/sortie.txt"
e2e_lancer "$programme" --midi-port "Corvane absent" "$document"
grep -q "Port MIDI introuvable : Corvane absent" "$dossier/sortie.txt" || e2e_echec "the unknown port was not reported"
grep -q "synthétiseur intégré" "$dossier/sortie.txt" || e2e_echec "the fallback was not said"
sleep 1 # the SoundFont loads meanwhile
[ "$(son_jouer "$dossier/rec.wav")" -ge 44100 ] || e2e_echec "the built-in synthesizer was not heard"
e2e_quitter
echo "PASS"
