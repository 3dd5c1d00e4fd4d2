#!/bin/bash
# The desktop files, checked by the desktop's own tools: the .desktop entry, the
# AppStream metainfo, the MIME package (and that the MIME database built from it
# names .cvn files and files opening with the header marker application/x-corvane),
# the manual page (it renders and lists every option of --help and every key of the
# help window), and what `cmake --install` puts where.
# Usage: bureau.sh PATH_TO_CORVANE (in its build folder)
set -u
programme=${1:?usage: bureau.sh PATH_TO_CORVANE}
source "$(dirname "$0")/outils/commun.bash"
e2e_exiger desktop-file-validate appstreamcli xmllint man update-mime-database cmake
e2e_preparer
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(cd "$(dirname "$programme")" && pwd)
bureau="$source_dir/resources/desktop"

desktop-file-validate "$bureau/corvane.desktop" || e2e_echec "desktop-file-validate"
grep -qx 'Categories=AudioVideo;Audio;Music;' "$bureau/corvane.desktop" || e2e_echec "desktop categories"
grep -qx 'MimeType=application/x-corvane;' "$bureau/corvane.desktop" || e2e_echec "desktop MIME type"
grep -q '^Name\[fr\]=' "$bureau/corvane.desktop" && grep -q '^Comment\[fr\]=' "$bureau/corvane.desktop" ||
  e2e_echec "desktop file without its French name or comment"

metainfo=$(ls "$build_dir"/*.metainfo.xml 2>/dev/null | head -n 1)
[ -n "$metainfo" ] || e2e_echec "no configured metainfo in $build_dir"
appstreamcli validate --no-net --pedantic "$metainfo" || e2e_echec "appstreamcli validate"
grep -q '<screenshot type="default">' "$metainfo" || e2e_echec "no screenshot in the metainfo"

xmllint --noout "$bureau/corvane.xml" || e2e_echec "xmllint of the MIME package"
# The MIME database a desktop builds from it.
mime="$XDG_DATA_HOME/mime"
mkdir -p "$mime/packages"
cp "$bureau/corvane.xml" "$mime/packages/"
update-mime-database "$mime" 2>"$dossier/mime.log" || e2e_echec "update-mime-database: $(cat "$dossier/mime.log")"
[ ! -s "$dossier/mime.log" ] || e2e_echec "update-mime-database complains: $(cat "$dossier/mime.log")"
grep -q ':application/x-corvane:\*\.cvn' "$mime/globs2" || e2e_echec "no *.cvn glob in the MIME database"
grep -qa '\[ENTETE\] TABLATURE' "$mime/magic" || e2e_echec "no header magic in the MIME database"

# The manual page renders without a warning, with every option and every key.
man --warnings -E UTF-8 -l "$source_dir/docs/corvane.1" >"$dossier/man.txt" 2>"$dossier/man.log" ||
  e2e_echec "man -l failed"
[ ! -s "$dossier/man.log" ] || e2e_echec "man warns: $(cat "$dossier/man.log")"
[ "$(wc -l <"$dossier/man.txt")" -gt 50 ] || e2e_echec "the manual page is nearly empty"
for option in $("$programme" --help | grep -oE '^  --[a-z-]+' | sort -u); do
  grep -q -- "$option" "$dossier/man.txt" || e2e_echec "the manual page lacks $option"
done
grep -oE '\{"[^"]+", "[^"]+", VK' "$source_dir/editor/aide.cpp" | sed -E 's/^\{"([^"]+)".*/\1/' |
  while read -r touche; do
    grep -qF -- "$touche" "$dossier/man.txt" || { echo "the manual page lacks the key $touche"; exit 1; }
  done || e2e_echec "keys missing from the manual page"
version=$("$programme" --version | grep -oE '[0-9]+\.[0-9]+\.[0-9]+')
head -n 1 "$source_dir/docs/corvane.1" | grep -qF "Corvane $version" || e2e_echec "the manual page is not for $version"

# Installation into a prefix.
cmake --install "$build_dir" --prefix "$dossier/prefixe" >"$dossier/install.log" 2>&1 ||
  e2e_echec "cmake --install: $(tail -n 5 "$dossier/install.log")"
attendus=(bin/corvane libexec/corvane/corvane-editeur share/applications/corvane.desktop share/mime/packages/corvane.xml
  share/metainfo/org.example.corvane.metainfo.xml share/icons/hicolor/scalable/apps/corvane.svg
  share/man/man1/corvane.1.gz share/doc/corvane/copyright)
for taille in 16 22 24 32 48 64 128 256; do attendus+=("share/icons/hicolor/${taille}x${taille}/apps/corvane.png"); done
for f in "${attendus[@]}"; do [ -s "$dossier/prefixe/$f" ] || e2e_echec "not installed: $f"; done
"$dossier/prefixe/bin/corvane" --version | grep -q '^Corvane ' || e2e_echec "the installed program does not run"
# The command itself loads no desktop library; what it cannot answer goes to the full
# program, found beside its prefix.
if command -v readelf >/dev/null 2>&1; then
  ! readelf -d "$dossier/prefixe/bin/corvane" | grep -Eq 'NEEDED.*(Qt|fluidsynth|pulse|asound)' ||
    e2e_echec "the corvane command loads the desktop's libraries"
fi
"$dossier/prefixe/bin/corvane" --help | grep -q -- '--export-pdf' || e2e_echec "the installed command does not hand --help on"
echo "PASS"
