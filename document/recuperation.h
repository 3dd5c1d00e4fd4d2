#pragma once
// Nothing lost: the recovery copies of unsaved work and the previous versions of
// saved files, kept under the user's state folder ($XDG_STATE_HOME/corvane/, by
// default ~/.local/state/corvane/).
//
// A copy is one file per document of a running program, named after the process
// (its id and its start time, so that several windows never write the same file) and
// the document's number in the history: copie-PID-START-DOCUMENT.cvn. A previous
// version is the content a Save replaced: version-PATHHASH-TIME-PID-N.cvn. Both begin
// with a few lines that say what they are (the document reader skips lines before its
// header, so either opens as a document), and both are written through the same
// temporary file and rename as a Save.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct IdentiteProcessus {
  long pid = 0;
  unsigned long long debut = 0;  // start time, in clock ticks since boot
  bool operator==(const IdentiteProcessus&) const = default;
};

IdentiteProcessus identite_processus();
// The process runs, and is the one that started then (not another that took its id).
bool processus_vivant(const IdentiteProcessus& id);

// $XDG_STATE_HOME/corvane when that is an absolute path, else ~/.local/state/corvane.
std::string dossier_etat_corvane();

enum class SorteCopie { copie, version, endommagee };

struct CopieGardee {
  std::string chemin;  // the kept file itself
  SorteCopie sorte = SorteCopie::endommagee;
  std::string fichier;    // the document's file name, empty for an untitled one
  std::int64_t date = 0;  // seconds since the epoch: when the copy or the version was made
  int mesures = -1;       // -1 when unknown
};

inline constexpr int VERSIONS_PAR_FICHIER = 5;
inline constexpr std::uintmax_t OCTETS_VERSIONS_MAX = std::uintmax_t{100} << 20;

class MagasinRecuperation {
 public:
  // octets_versions bounds the bytes of all the previous versions together.
  MagasinRecuperation(std::string dossier, IdentiteProcessus identite,
                      std::uintmax_t octets_versions = OCTETS_VERSIONS_MAX);

  const std::string& dossier() const { return dossier_; }
  const IdentiteProcessus& identite() const { return identite_; }
  std::string chemin_copie(int document) const;

  // The current document (piste_1, tempo, nom_fichier) as the copy of that document.
  // Throws ErreurES when it cannot be written.
  void ecrire_copie(int document);
  void supprimer_copie(int document);

  // Before a Save replaces the file: its content as one more generation, unless it is
  // the same as the last one kept. Nothing for a file that does not exist (or is no
  // regular file). Throws ErreurES when the version cannot be written.
  void garder_version(const std::string& fichier);

  // What can be recovered: the copies of programs that no longer run and this
  // program's copies of documents other than the current one, then the copies that
  // cannot be read or understood (listed as damaged), then the previous versions;
  // newest first in each.
  std::vector<CopieGardee> lister(int document_courant) const;

  // Removes one listed file (its copy or version).
  void effacer(const CopieGardee& copie);

 private:
  void elaguer_versions(const std::string& empreinte) const;

  std::string dossier_;
  IdentiteProcessus identite_;
  std::uintmax_t octets_versions_;
  unsigned compteur_versions_ = 0;
};

// The store the window installed (null in batch mode and in tests that need none).
MagasinRecuperation* magasin_recuperation();
void installer_magasin_recuperation(std::unique_ptr<MagasinRecuperation> magasin);

// What the Save commands call before they write: keeps the file's previous version
// when there is a store. A failure to keep it does not stop the Save (it is said on
// standard error).
void garder_version_precedente(const std::string& fichier);

// Opens a kept copy or version as an unsaved document whose Save goes to its file
// name (asks for one when untitled); a step of the history. A copy read whole becomes
// the current document's copy (it is no longer listed); one that could not be read
// whole stays where it is.
void recuperer(const CopieGardee& copie);
