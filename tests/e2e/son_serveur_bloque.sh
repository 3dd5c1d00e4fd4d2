#!/bin/bash
# End to end, a sound server that does not answer (stopped with SIGSTOP: it still
# takes connections, it never replies). The window opens the sound when it
# becomes active; that must not hold it up: under a window manager the keys write
# frets at once, playback runs its selection to the end of the track, Ctrl+S
# saves. When the server answers again, what was struck meanwhile is not played
# all at once (recorded: silence), and the next playback is heard. Then the
# server stops again and the program quits all the same.
# Usage: son_serveur_bloque.sh PATH_TO_CORVANE
set -u
programme=${1:?usage: son_serveur_bloque.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"
source "$(dirname "$0")/outils/son.bash"

e2e_exiger Xvfb xdotool openbox pulseaudio pactl parec sox
e2e_preparer
e2e_xvfb
e2e_openbox
e2e_pulseaudio || e2e_sauter "no PulseAudio server could start"
[ -n "${_e2e_pulse:-}" ] || e2e_sauter "the PulseAudio server's process is unknown"
# The cleanup asks the server to exit: it must run again first.
trap 'kill -CONT "$_e2e_pulse" 2>/dev/null; _e2e_nettoyer' EXIT
kill -STOP "$_e2e_pulse"

# Four quarter notes of a chord, string 1 left for the frets typed: two seconds.
son_morceau "$dossier/morceau.cvn" N 4 "VIDE 1 0 2 3 VIDE"
document=$dossier/morceau.cvn

# The fret typed into packet PAQUET (1..4) on string 1, as saved; empty if none.
frette() {
  awk -v p="$1" '/^\[PAQUET\]/ { n++ } n == p && /^1 / { sub(/\r$/, ""); print $2; exit }' "$document"
}
# Waits up to 10 s (the server would hold the window for 30) until packet $1
# holds fret $2 in the saved file.
attendre_frette() {
  local _
  for _ in $(seq 1 100); do
    [ "$(frette "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

e2e_lancer "$programme" "$document"
e2e_touches Num_Lock KP_5 ctrl+s
attendre_frette 1 5 || e2e_echec "keys were not handled within 10 s (packet 1 holds '$(frette 1)')"

# Playback walks to the last packet and stops there; the next fret goes into it.
e2e_touches space
sleep 3
e2e_touches KP_7 ctrl+s
attendre_frette 4 7 || e2e_echec "playback did not reach the last packet (packet 4 holds '$(frette 4)')"

# The server runs again (parec waits for it): the stream left waiting comes up.
son_enregistrer "$dossier/reprise.wav"
kill -CONT "$_e2e_pulse"
sleep 2
son_arreter_enregistrement
read -r _ _ fort _ < <(son_analyser "$dossier/reprise.wav")
[ "$fort" -eq 0 ] || e2e_echec "the strikes made while the server was stopped sounded when it came back ($fort loud frames)"
[ "$(son_jouer "$dossier/apres.wav")" -ge 44100 ] || e2e_echec "no sound once the server answered again"

kill -STOP "$_e2e_pulse"
e2e_quitter 10
echo "PASS"
