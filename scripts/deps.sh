#!/usr/bin/env bash
# Installs the Debian packages Corvane needs to build, test and run, when missing.
# The lists live in scripts/paquets/: editeur.txt for the editor (--run), every
# list for the tests. One word a package; "#" starts a comment.
set -euo pipefail
dossier="$(cd "$(dirname "$0")" && pwd)/paquets"

listes=("$dossier"/*.txt)
if [ "${1:-}" = "--run" ]; then
  listes=("$dossier/editeur.txt")
fi
mapfile -t paquets < <(sed -e 's/#.*//' "${listes[@]}" | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)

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
