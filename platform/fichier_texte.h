#pragma once
// Files of the program: documents and exports written safely over the earlier
// file, 8-bit text lines written with CR LF and read up to LF (a CR before it
// dropped). Every failure throws ErreurES with the platform's text and the name.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The platform's text for an input/output error number, in French
// ("Fichier introuvable", "Accès au fichier refusé", "Erreur E/S %d").
std::string texte_erreur_es(int numero_erreur);

// Texts of the refusals that no error number stands for.
inline constexpr const char* TEXTE_PAS_UN_FICHIER = "Ce n'est pas un fichier";
inline constexpr const char* TEXTE_LIEN_SANS_CIBLE = "Le lien symbolique ne mène à aucun fichier";
inline constexpr const char* TEXTE_LIENS_MULTIPLES =
    "Fichier à plusieurs liens physiques : il n'est pas remplacé, enregistrez sous un autre nom";

// Writes a file (any bytes) through a temporary beside it, renamed over the target
// only in valider(): a failed or abandoned write leaves the earlier file whole.
//
// The target is a new file or a regular file, reached through symbolic links as
// they lead; a directory, a device, a pipe, a socket, a link that leads nowhere and
// a file of several hard links (which the rename would split) are refused before
// anything is written. The new file keeps the replaced file's mode, and its owner
// and group where the process may give them.
//
// The temporary is named ".NAME.corvane-HASH-XXXXXX" after the document. Each save
// first removes that document's temporaries left by a save that never ended (a
// killed process): those over a minute old that no live process holds.
//
// Every export that writes a file goes through this class (or ecrire_fichier).
class FichierEcriture {
 public:
  explicit FichierEcriture(const std::string& nom);
  ~FichierEcriture();
  FichierEcriture(const FichierEcriture&) = delete;
  FichierEcriture& operator=(const FichierEcriture&) = delete;

  void ecrire(std::string_view octets);
  void valider();  // completes the file and puts it in place

 private:
  void vider_tampon();
  void abandonner() noexcept;
  [[noreturn]] void echec(int numero);

  std::string nom_donne_;  // as given, for the messages
  std::string nom_;        // the file replaced: nom_donne_ with its links followed
  std::string nom_temporaire_;
  int fd_ = -1;
  std::string tampon_;
};

// The same for 8-bit text lines.
class FichierTexteEcriture : public FichierEcriture {
 public:
  using FichierEcriture::FichierEcriture;
  void ecrire_ligne(std::string_view octets);  // adds CR LF
};

// A whole file in one call, written as FichierEcriture writes.
void ecrire_fichier(const std::string& nom, std::string_view octets);

// The prefix of the temporaries of a target in its folder (".NAME.corvane-HASH-"),
// NAME being the target's own name, shortened.
std::string prefixe_temporaire(std::string_view nom_de_base);

// Generous bound of what a reading takes in: the largest document is about 8 MB.
inline constexpr std::size_t TAILLE_LECTURE_MAX = std::size_t{64} << 20;

// Reads the whole file at opening; past the last line every line read is empty.
// Only a regular file is read (a pipe or a device is refused before it is opened,
// so that nothing blocks or reads without end), and at most taille_max bytes:
// beyond, ErreurFichierTropGrand.
class FichierTexteLecture {
 public:
  explicit FichierTexteLecture(const std::string& nom, std::size_t taille_max = TAILLE_LECTURE_MAX);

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
