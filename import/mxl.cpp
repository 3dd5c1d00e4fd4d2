// The zipped MusicXML (.mxl): META-INF/container.xml names the score inside.
#include <zip.h>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <memory>
#include <string>

#include "import/lecteur_musicxml.h"

namespace importation {

namespace {

// zip_discard closes the archive without trying to write anything back, which suits one opened
// read-only.
struct FermerArchive {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, FermerArchive>;

struct FermerEntree {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The whole entry, refused beyond the size limit whatever its header claims: a
// small archive may inflate to gigabytes.
std::string lire_entree(zip_t* z, zip_uint64_t indice) {
  std::unique_ptr<zip_file_t, FermerEntree> f(zip_fopen_index(z, indice, 0));
  if (!f) throw ErreurImport("archive .mxl illisible : " + std::string(zip_strerror(z)));
  std::string contenu;
  char bloc[1 << 16];
  for (;;) {
    const zip_int64_t n = zip_fread(f.get(), bloc, sizeof bloc);
    if (n < 0) throw ErreurImport("archive .mxl endommagée : " + std::string(zip_file_strerror(f.get())));
    if (n == 0) break;
    // Tested before the append, so contenu never grows past the limit; a total of exactly 64 MiB
    // is still accepted.
    if (contenu.size() + static_cast<std::size_t>(n) > TAILLE_MAX_MUSICXML)
      throw ErreurImport("partition trop grande dans l'archive .mxl");
    contenu.append(bloc, static_cast<std::size_t>(n));
  }
  return contenu;
}

bool finit_par(const std::string& s, const std::string& fin) {
  // The size test comes first because the unsigned subtraction would wrap for a name shorter than
  // the ending.
  return s.size() >= fin.size() && s.compare(s.size() - fin.size(), fin.size(), fin) == 0;
}

// The score's path in the archive as its container names it; empty when none.
std::string chemin_racine(const std::string& conteneur) {
  // fromRawData does not copy, so conteneur must outlive the reader.
  QXmlStreamReader xml(QByteArray::fromRawData(conteneur.data(), static_cast<qsizetype>(conteneur.size())));
  // atEnd also turns true on a parse error, so a malformed container ends the loop and gives the
  // empty path.
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"rootfile") {
      const QString type = xml.attributes().value("media-type").toString();
      // The first rootfile of an accepted type wins. One without a media-type counts as a score,
      // while another rendering, such as a PDF, is passed over.
      if (type.isEmpty() || type.contains("musicxml") || type.endsWith("+xml") || type == "application/xml")
        return xml.attributes().value("full-path").toString().toStdString();
    }
  }
  return {};
}

}  // namespace

PartitionSource lire_mxl(std::string_view octets) {
  if (octets.size() > TAILLE_MAX_MUSICXML) throw ErreurImport("fichier .mxl trop grand");
  zip_error_t erreur;
  zip_error_init(&erreur);
  // The 0 leaves the bytes with the caller: libzip reads them in place, so octets must stay valid
  // as long as the archive is open.
  zip_source_t* source = zip_source_buffer_create(octets.data(), octets.size(), 0, &erreur);
  if (!source) {
    zip_error_fini(&erreur);
    throw ErreurImport("archive .mxl illisible");
  }
  // On success the archive takes over the source. On failure the source is still ours, hence the
  // zip_source_free below.
  Archive z(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &erreur));
  if (!z) {
    zip_source_free(source);
    // Copied before zip_error_fini, which may release the text that zip_error_strerror points to.
    const std::string cause = zip_error_strerror(&erreur);
    zip_error_fini(&erreur);
    throw ErreurImport("ce n'est pas une archive .mxl lisible (" + cause + ")");
  }
  zip_error_fini(&erreur);

  const zip_int64_t nombre = zip_get_num_entries(z.get(), 0);
  std::string racine;
  const zip_int64_t conteneur = zip_name_locate(z.get(), "META-INF/container.xml", 0);
  if (conteneur >= 0) racine = chemin_racine(lire_entree(z.get(), static_cast<zip_uint64_t>(conteneur)));
  // A path that the archive does not hold also gives a negative index, which starts the search
  // below.
  zip_int64_t indice = racine.empty() ? -1 : zip_name_locate(z.get(), racine.c_str(), 0);
  // Runs only while no score is found, so the first match in archive order is kept.
  for (zip_int64_t i = 0; indice < 0 && i < nombre; ++i) {
    const char* nom = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0);
    if (!nom) continue;
    const std::string n = nom;
    // Without this, container.xml itself would match the .xml ending and be read as the score.
    if (n.rfind("META-INF/", 0) == 0) continue;
    if (finit_par(n, ".musicxml") || finit_par(n, ".xml")) indice = i;
  }
  if (indice < 0) throw ErreurImport("aucune partition MusicXML dans l'archive .mxl");
  const std::string partition = lire_entree(z.get(), static_cast<zip_uint64_t>(indice));
  return lire_musicxml(partition);
}

}  // namespace importation
