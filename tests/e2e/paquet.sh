#!/bin/bash
# The Debian package: CPack builds it from the build folder, and dpkg-deb shows what
# it holds and what it needs (the libraries found by shlibdeps, the SoundFont and the
# fonts). Under CI (the CI variable set), where the machine is disposable, the
# package is also installed with apt-get, the installed program opens a document
# given on its command line under a virtual X server, and the package is removed.
# Usage: paquet.sh PATH_TO_CORVANE (in its build folder)
set -u
programme=${1:?usage: paquet.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"
e2e_exiger cpack dpkg-deb dpkg-shlibdeps
e2e_preparer
build_dir=$(cd "$(dirname "$programme")" && pwd)
[ -f "$build_dir/CPackConfig.cmake" ] || e2e_echec "no CPackConfig.cmake in $build_dir"
# Users get the package of the normal build; one made of the sanitizer build's
# programs would take minutes to compress and prove nothing more.
grep -q '^CORVANE_SANITIZE:BOOL=ON' "$build_dir/CMakeCache.txt" 2>/dev/null &&
  e2e_sauter "a sanitizer build: the package is built and checked from the normal build"

# Built in a folder of its own, so that the build folder is left as it was.
(cd "$build_dir" && cpack -G DEB -B "$dossier/paquet") >"$dossier/cpack.log" 2>&1 ||
  e2e_echec "cpack: $(tail -n 20 "$dossier/cpack.log")"
deb=$(ls "$dossier"/paquet/corvane_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || e2e_echec "cpack made no corvane_*.deb"

dpkg-deb -I "$deb" >"$dossier/info.txt" || e2e_echec "dpkg-deb -I"
dpkg-deb -c "$deb" | awk '{print $NF}' >"$dossier/contenu.txt" || e2e_echec "dpkg-deb -c"
[ "$(dpkg-deb -f "$deb" Package)" = corvane ] || e2e_echec "package name"
version=$("$programme" --version | grep -oE '[0-9]+\.[0-9]+\.[0-9]+')
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || e2e_echec "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for besoin in libqt6widgets6 libfluidsynth3 librtmidi6 libasound2 'fluid-soundfont-gm | timgm6mb-soundfont' \
  fonts-dejavu-core fonts-freefont-otf; do
  case ", $depends," in
    *", $besoin"[\ ,]*) ;;
    *) e2e_echec "Depends lacks $besoin: $depends" ;;
  esac
done
for f in ./usr/bin/corvane ./usr/libexec/corvane/corvane-editeur ./usr/share/applications/corvane.desktop ./usr/share/mime/packages/corvane.xml \
  ./usr/share/metainfo/org.example.corvane.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/corvane.svg \
  ./usr/share/icons/hicolor/16x16/apps/corvane.png ./usr/share/icons/hicolor/256x256/apps/corvane.png \
  ./usr/share/man/man1/corvane.1.gz ./usr/share/doc/corvane/copyright; do
  grep -qxF "$f" "$dossier/contenu.txt" || e2e_echec "the package lacks $f"
done

if [ -z "${CI:-}" ]; then
  echo "PASS (built and inspected; installed only under CI, where the machine is disposable)"
  exit 0
fi

# Installed as a user would, then the menu's program on a document.
[ "$(id -u)" -eq 0 ] || e2e_sauter "installing the package needs root"
dpkg-query -W corvane >/dev/null 2>&1 && e2e_sauter "a corvane package is installed already: left alone"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >"$dossier/apt.log" 2>&1 ||
  e2e_echec "apt-get install: $(tail -n 20 "$dossier/apt.log")"
retirer() { DEBIAN_FRONTEND=noninteractive apt-get purge -y -q corvane >/dev/null 2>&1; }
trap 'retirer; _e2e_nettoyer' EXIT
[ -x /usr/bin/corvane ] || e2e_echec "no /usr/bin/corvane after the install"
grep -q 'application/x-corvane' /usr/share/mime/globs2 2>/dev/null || e2e_echec "the MIME database does not know .cvn"
/usr/bin/corvane --version | grep -q "^Corvane $version" || e2e_echec "the installed program's version"

e2e_xvfb
{
  e2e_crlf "[ENTETE] TABLATURE" "" "[TAB]" "1 96" "" "[PISTE]" "6 1 27" "" "[MESURE]" "1 Signature" ""
  e2e_crlf "[PAQUET]" "6 N" "" "[NOTE]" "1 3" "2 VIDE" "3 VIDE" "4 VIDE" "5 VIDE" "6 VIDE"
} >"$dossier/morceau.cvn"
e2e_lancer /usr/bin/corvane "$dossier/morceau.cvn"
e2e_attendre_titre '^Corvane tempo = 96$' || e2e_echec "the installed program did not open the document (tempo 96)"
e2e_quitter
echo "PASS (installed, started on a document, removed)"
