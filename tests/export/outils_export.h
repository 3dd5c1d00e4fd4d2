#pragma once
// Tracks made in code and the reading of export files, shared by the export tests.
#include <QSettings>
#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/piste.h"
#include "support/dossier_temporaire.h"

inline const std::string ADRESSE = "https://www.example.org/corvane";

// A packet as (code, {string, text} pairs); the other strings of the track hold
// empty notes, so every packet holds one note per string.
struct PaquetTest {
  std::string code;
  std::vector<std::pair<int, std::string>> notes;
};
using MesureTest = std::vector<PaquetTest>;

inline std::shared_ptr<Cpiste> piste_de(const std::vector<MesureTest>& mesures) {
  auto piste = std::make_shared<Cpiste>(6);
  for (const auto& m : mesures) {
    Cmesure* mesure = piste->ajouterMesure();
    for (const auto& p : m) {
      CPaquet* paquet = mesure->ajouterPaquet(p.code);
      for (int s = 1; s <= 6; ++s) {
        std::string texte;
        for (const auto& [corde, t] : p.notes)
          if (corde == s) texte = t;
        paquet->ajouterNote(s, texte);
      }
    }
  }
  return piste;
}

// The lines of a file written with CR LF; a line without its CR is marked so that
// a comparison fails on it.
inline std::vector<std::string> lignes_crlf(const std::string& octets) {
  std::vector<std::string> lignes;
  std::size_t debut = 0;
  while (debut < octets.size()) {
    std::size_t lf = octets.find('\n', debut);
    if (lf == std::string::npos) {
      lignes.push_back(octets.substr(debut) + "<sans fin de ligne>");
      break;
    }
    if (lf == debut || octets[lf - 1] != '\r') {
      lignes.push_back(octets.substr(debut, lf - debut) + "<LF seul>");
    } else {
      lignes.push_back(octets.substr(debut, lf - 1 - debut));
    }
    debut = lf + 1;
  }
  return lignes;
}

// Lines a..b (exclusive) of a vector.
inline std::vector<std::string> tranche(const std::vector<std::string>& v, std::size_t debut, std::size_t fin) {
  if (debut > fin || fin > v.size()) return {"<tranche hors du fichier>"};
  return {v.begin() + static_cast<long>(debut), v.begin() + static_cast<long>(fin)};
}

// Sends the program's settings to a private folder for the life of the object.
class ReglagesTemporaires {
 public:
  ReglagesTemporaires() {
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(dossier.chemin().string()));
  }
  DossierTemporaire dossier;
};
