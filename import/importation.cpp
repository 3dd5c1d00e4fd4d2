/*
 * Turns a file name into a PartitionSource in three steps: the extension picks the format, the
 * file is loaded whole under that format's size limit, and the bytes go to the matching reader.
 * The readers see bytes and not the name, so their messages get the name put in front here. System
 * failures leave as ErreurES and content failures as ErreurImport.
 */
#include "import/importation.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "import/lecteur_guitar_pro.h"
#include "import/lecteur_musicxml.h"
#include "platform/erreurs.h"
#include "platform/fichier_texte.h"

namespace importation {

namespace {
std::string extension(const std::string& nom) {
  std::string e = std::filesystem::path(nom).extension().string();
  // tolower needs a value in unsigned char range, and a plain char from an accented name can be
  // negative.
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e;
}
}  // namespace

Format format_du_nom(const std::string& nom) {
  const std::string e = extension(nom);
  if (e == ".musicxml" || e == ".xml") return Format::musicxml;
  if (e == ".mxl") return Format::mxl;
  if (e == ".gp3" || e == ".gp4" || e == ".gp5") return Format::guitar_pro;
  return Format::aucun;
}

PartitionSource lire_fichier(const std::string& nom) {
  const Format f = format_du_nom(nom);
  if (f == Format::aucun) throw ErreurImport(nom + " : format inconnu (MusicXML ou Guitar Pro attendu)");
  const std::size_t limite = f == Format::guitar_pro ? TAILLE_MAX_GUITAR_PRO : TAILLE_MAX_MUSICXML;
  std::error_code ec;
  // Tested before opening, because on some platforms a directory opens as a stream and fails later
  // with a less useful message.
  if (std::filesystem::is_directory(nom, ec)) throw ErreurES(nom + " : " + texte_erreur_es(EISDIR));
  std::ifstream flux(nom, std::ios::binary);
  if (!flux) throw ErreurES(nom + " : " + texte_erreur_es(errno ? errno : ENOENT));
  std::string octets;
  char bloc[1 << 16];
  // The last block is usually short: read() then fails, but gcount() still tells how many bytes
  // arrived.
  while (flux.read(bloc, sizeof bloc) || flux.gcount() > 0) {
    octets.append(bloc, static_cast<std::size_t>(flux.gcount()));
    // Checked block by block, so an oversized file is dropped at most 64 KiB past the limit.
    if (octets.size() > limite) throw ErreurImport(nom + " : fichier trop grand pour être importé");
  }
  if (flux.bad()) throw ErreurES(nom + " : " + texte_erreur_es(EIO));
  try {
    switch (f) {
      case Format::musicxml:
        return lire_musicxml(octets);
      case Format::mxl:
        return lire_mxl(octets);
      case Format::guitar_pro:
        return lire_guitar_pro(octets);
      case Format::aucun:
        break;
    }
  } catch (const ErreurImport& e) {
    throw ErreurImport(nom + " : " + e.what());
  }
  throw ErreurImport(nom + " : format inconnu");
}

std::string nom_cvn(const std::string& nom) { return std::filesystem::path(nom).replace_extension(".cvn").string(); }

}  // namespace importation
