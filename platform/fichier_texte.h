#pragma once
// 8-bit text files: lines written with CR LF, read up to LF (a CR before it dropped).
#include <string>
#include <string_view>
#include <vector>

// The platform's text for an input/output error number, in French
// ("Fichier introuvable", "Accès au fichier refusé", "Erreur E/S %d").
std::string texte_erreur_es(int numero_erreur);

// Writes into a temporary file beside the target and renames it over the target
// only in valider(): a failed or abandoned write leaves the earlier file whole and
// no temporary file behind. Every failure throws ErreurES with the platform's text.
class FichierTexteEcriture {
 public:
  explicit FichierTexteEcriture(const std::string& nom);
  ~FichierTexteEcriture();
  FichierTexteEcriture(const FichierTexteEcriture&) = delete;
  FichierTexteEcriture& operator=(const FichierTexteEcriture&) = delete;

  void ecrire_ligne(std::string_view octets);  // adds CR LF
  void valider();                              // completes the file and puts it in place
  // Bytes exactly as given, no line end: binary exports (MIDI, WAV, PDF) share the
  // same temporary file and rename.
  void ecrire_octets(std::string_view octets);

 private:
  void vider_tampon();
  void abandonner() noexcept;

  std::string nom_;
  std::string nom_temporaire_;
  int fd_ = -1;
  std::string tampon_;
};

// Reads the whole file at opening; past the last line every line read is empty.
class FichierTexteLecture {
 public:
  explicit FichierTexteLecture(const std::string& nom);  // throws ErreurES

  bool fin() const { return position_ >= contenu_.size(); }
  std::string lire_ligne();
  // The same into an existing buffer, which keeps its capacity from line to line.
  void lire_ligne(std::string& ligne);
  // The same without a copy: valid as long as the file object lives.
  std::string_view lire_ligne_vue();

 private:
  std::string contenu_;
  std::size_t position_ = 0;
};
