#!/bin/bash
# End to end, a sound server that restarts between two playbacks (a desktop's
# sound settings, an update): the editor's stream dies with the old server, and
# the next playback must be heard through the new one.
# Usage: son_redemarrage.sh PATH_TO_CORVANE
set -u
programme=${1:?usage: son_redemarrage.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"
source "$(dirname "$0")/outils/son.bash"

e2e_exiger Xvfb xdotool pulseaudio pactl parec sox
e2e_preparer
e2e_xvfb
e2e_pulseaudio || e2e_sauter "no PulseAudio server could start"

son_morceau "$dossier/morceau.cvn" N 4 "0 1 0 2 3 VIDE"
e2e_lancer "$programme" "$dossier/morceau.cvn"
sleep 1 # the SoundFont loads meanwhile

avant=$(son_jouer "$dossier/avant.wav")
echo "before the restart: $avant loud frames"
[ "$avant" -ge 44100 ] || e2e_echec "the first playback was not heard"

kill "$_e2e_pulse" # started with --disallow-exit: pactl exit is refused
for _ in $(seq 1 50); do
  kill -0 "$_e2e_pulse" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$_e2e_pulse" 2>/dev/null && e2e_echec "the sound server did not exit"
e2e_pulseaudio || e2e_echec "the sound server did not start again"
sleep 1

apres=$(son_jouer "$dossier/apres.wav")
echo "after the restart: $apres loud frames"
[ "$apres" -ge 44100 ] || e2e_echec "no sound after the server restarted"

e2e_quitter
echo "PASS"
