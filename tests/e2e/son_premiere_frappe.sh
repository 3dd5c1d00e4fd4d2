#!/bin/bash
# End to end, the first strike: the window opens the sound when it first becomes
# active, and the SoundFont then takes a few hundred milliseconds to load. Space
# pressed at once strikes the only packet (a whole note) before it is loaded;
# that strike must still be heard, in the recording of a private PulseAudio
# server's null sink.
# Usage: son_premiere_frappe.sh PATH_TO_CORVANE
set -u
programme=${1:?usage: son_premiere_frappe.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"
source "$(dirname "$0")/outils/son.bash"

e2e_exiger Xvfb xdotool pulseaudio pactl parec sox
e2e_preparer
e2e_xvfb
e2e_pulseaudio || e2e_sauter "no PulseAudio server could start"

son_morceau "$dossier/morceau.cvn" R 1 "0 1 0 2 3 VIDE"
# Started without the window manager's help: it becomes active only when the
# keys below give it the focus, so the sound opens right before Space.
"$programme" "$dossier/morceau.cvn" >>"$dossier/sortie.txt" 2>&1 &
pid_corvane=$!
_e2e_pids+=("$pid_corvane")
fenetre=""
for _ in $(seq 1 300); do
  fenetre=$(xdotool search --onlyvisible --name '^Corvane' 2>/dev/null | head -n 1)
  [ -n "$fenetre" ] && break
  sleep 0.1
done
[ -n "$fenetre" ] || e2e_echec "no editor window"
sleep 0.5 # nothing is opened before the window becomes active

son_enregistrer "$dossier/rec.wav"
xdotool windowfocus --sync "$fenetre" key space
sleep 3 # the whole note lasts 2 s at tempo 120
son_arreter_enregistrement

read -r debut fin fort _ < <(son_analyser "$dossier/rec.wav")
echo "recording: sound from frame $debut to $fin, $fort loud frames"
[ "$fort" -ge $((44100 / 2)) ] || e2e_echec "the first strike was not heard"

e2e_quitter
echo "PASS"
