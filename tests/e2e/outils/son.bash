# Sound helpers of the end-to-end scripts, on top of commun.bash: a piece written
# as a document, a recording of the null sink "rec", and what a recording holds.
#
#   son_morceau doc.cvn N 20 "0 1 0 2 3 VIDE"   # 20 quarter notes of one chord, tempo 120
#   son_enregistrer rec.wav                     # $pid_parec; stop it with son_arreter_enregistrement
#   son_analyser rec.wav                        # prints "debut fin son coupures plus_longue" (frames)
#   son_cpus 2                                  # the first two CPUs this script may run on: "0,1"
#   fort=$(son_jouer rec.wav)                   # the piece from its start, recorded: its loud frames

# A document of NBR packets of duration CODE, each striking the six texts given
# (string 1 first, VIDE for none), in measures of 4/4, at tempo 120.
son_morceau() {
  local fichier=$1 code=$2 nbr=$3 notes=$4
  local par_mesure
  case $code in
    R) par_mesure=1 ;;
    B) par_mesure=2 ;;
    N) par_mesure=4 ;;
    C) par_mesure=8 ;;
    *) e2e_echec "son_morceau: code $code" ;;
  esac
  local mesures=$(((nbr + par_mesure - 1) / par_mesure)) restants=$nbr m p s texte
  {
    e2e_crlf "[ENTETE] TABLATURE" "" "[TAB]" "1 120" "" "[PISTE]" "6 $mesures 27" ""
    for ((m = 0; m < mesures; m++)); do
      p=$((restants < par_mesure ? restants : par_mesure))
      restants=$((restants - p))
      e2e_crlf "[MESURE]" "$p Signature" ""
      for ((; p > 0; p--)); do
        e2e_crlf "[PAQUET]" "6 $code" "" "[NOTE]"
        s=1
        for texte in $notes; do
          e2e_crlf "$s $texte"
          s=$((s + 1))
        done
      done
    done
  } >"$fichier"
}

# Records the null sink's monitor into a WAV file (16-bit stereo) until
# son_arreter_enregistrement.
son_enregistrer() {
  parec -d rec.monitor --latency-msec=5 --file-format=wav --format=s16le --rate=44100 --channels=2 "$1" \
    >>"$dossier/parec.log" 2>&1 &
  pid_parec=$!
  _e2e_pids+=("$pid_parec")
  sleep 0.3
  kill -0 "$pid_parec" 2>/dev/null || e2e_echec "parec did not start"
}

son_arreter_enregistrement() {
  kill -INT "$pid_parec" 2>/dev/null
  wait "$pid_parec" 2>/dev/null
  return 0
}

# What a recording holds, in frames (44100 a second): where the sound begins and
# ends (the first and last frame louder than -50 dBFS), how many frames between
# them are louder than that, how many runs of at least 8 frames of exact digital
# silence (both channels 0) lie between them, and the longest such run. A
# recording without sound prints "0 0 0 0 0".
son_analyser() {
  sox "$1" -t raw -e signed-integer -b 16 -c 2 - 2>/dev/null | od -An -v -td2 -w4 | awk '
    { g = $1; d = $2; i = NR - 1
      fort = (g > 100 || g < -100 || d > 100 || d < -100)
      if (fort) { if (debut < 0) debut = i; fin = i; nfort++ }
      if (debut >= 0) {
        if (g == 0 && d == 0) { zeros++ }
        else { if (zeros >= 8) { runs[nruns++] = i - zeros " " zeros }; zeros = 0 }
      }
    }
    BEGIN { debut = -1; nfort = 0; nruns = 0; zeros = 0 }
    END {
      if (debut < 0) { print "0 0 0 0 0"; exit }
      n = 0; plus = 0
      for (k = 0; k < nruns; k++) { split(runs[k], r, " "); if (r[1] + r[2] <= fin) { n++; if (r[2] > plus) plus = r[2] } }
      print debut, fin, nfort, n, plus
    }'
}

# The first N CPUs of those the script may run on, comma-separated.
son_cpus() {
  local voulu=$1 liste morceau debut fin c choisis=()
  liste=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
  IFS=, read -ra morceaux <<<"$liste"
  for morceau in "${morceaux[@]}"; do
    debut=${morceau%-*}
    fin=${morceau#*-}
    for ((c = debut; c <= fin && ${#choisis[@]} < voulu; c++)); do choisis+=("$c"); done
  done
  local IFS=,
  echo "${choisis[*]}"
}

# The editor's stream as the server sees it (its buffer and the sink's latency).
son_latence_flux() {
  pactl list sink-inputs 2>/dev/null | grep -E 'Buffer Latency|Sink Latency' | tr -s ' \t' ' ' | tr '\n' ' '
}

# Plays the piece from the start of the current measure (Home, Space) for
# SECONDES (2.5 by default) into a recording; prints how many loud frames it holds.
son_jouer() {
  son_enregistrer "$1"
  e2e_touches Home space
  sleep "${2:-2.5}"
  son_arreter_enregistrement
  son_analyser "$1" | cut -d " " -f 3
}
