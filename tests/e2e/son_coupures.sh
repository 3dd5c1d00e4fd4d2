#!/bin/bash
# End to end, sound on a busy machine: a 10-second piece played through a private
# PulseAudio server while every core the test runs on is kept busy, recorded from
# the null sink. Between its first and last note the recording must hold no run
# of exact digital silence: that is what the server plays when the editor's
# stream runs dry (a dropout, heard as a click or a gap).
# Usage: son_coupures.sh PATH_TO_CORVANE
set -u
programme=${1:?usage: son_coupures.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"
source "$(dirname "$0")/outils/son.bash"

e2e_exiger Xvfb xdotool pulseaudio pactl parec sox stress-ng taskset
e2e_preparer
# Two cores, both busy: a loaded two-core machine, as in CI; on a larger machine
# the other cores are left alone. Everything started from here on shares them.
cpus=$(son_cpus 2)
taskset -cp "$cpus" $$ >/dev/null || e2e_echec "taskset"
nbr_cpus=$(($(tr -cd , <<<"$cpus" | wc -c) + 1))

e2e_xvfb
e2e_pulseaudio || e2e_sauter "no PulseAudio server could start"

# Twenty quarter notes at tempo 120: ten seconds of a C major chord.
son_morceau "$dossier/morceau.cvn" N 20 "0 1 0 2 3 VIDE"
e2e_lancer "$programme" "$dossier/morceau.cvn"
sleep 1 # the SoundFont loads meanwhile

son_enregistrer "$dossier/rec.wav"
stress-ng --cpu "$nbr_cpus" --timeout 14s >/dev/null 2>&1 &
_e2e_pids+=($!)
sleep 0.5
e2e_touches Num_Lock space
sleep 11
son_arreter_enregistrement
echo "stream: $(son_latence_flux)"

read -r debut fin fort coupures plus_longue < <(son_analyser "$dossier/rec.wav")
echo "recording: sound from frame $debut to $fin, $fort loud frames, $coupures dropouts (longest $plus_longue frames)"
# The null sink's clock runs a little fast: ten seconds record as a little less.
[ $((fin - debut)) -ge $((7 * 44100)) ] || e2e_echec "the piece was not heard whole"
[ "$coupures" -eq 0 ] || e2e_echec "$coupures dropouts in the recording, the longest $plus_longue frames"

e2e_quitter
echo "PASS"
