#!/usr/bin/env bash
# Installs the Debian packages Corvane needs to build, test and run, when missing.
set -euo pipefail

paquets=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev
  libfluidsynth-dev librtmidi-dev libasound2-dev fluid-soundfont-gm
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-freefont-otf
  xvfb xauth xdotool imagemagick
  clang-14 libclang-rt-14-dev
)
if [ "${1:-}" = "--run" ]; then
  # the editor alone needs no test or fuzzing tools; the GoogleTest headers still,
  # since configuring the project looks them up for the tests folder
  paquets=(cmake g++ make pkg-config qt6-base-dev libgl-dev libfluidsynth-dev librtmidi-dev libasound2-dev
           libgtest-dev fluid-soundfont-gm fonts-dejavu-core fonts-freefont-otf)
fi

manquants=()
for p in "${paquets[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    manquants+=("$p")
  fi
done
[ ${#manquants[@]} -eq 0 ] && exit 0

echo "Installation de : ${manquants[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${manquants[@]}"
