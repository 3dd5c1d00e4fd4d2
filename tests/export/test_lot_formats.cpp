// The batch mode's new formats, by option and by the output's extension (-o),
// through the built program: what each writes, and that a failure leaves no file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "app/batch.h"
#include "document/commandes.h"
#include "document/etat.h"
#include "export/document_codes.h"
#include "platform/fichier_texte.h"
#include "support/enregistreur_messages.h"
#include "support/programmes_externes.h"

namespace {
// Converts one saved document with the built program into each format of the FORMATS table, first
// by the format's own option and then by the extension given to -o, and requires the same result
// from both. The failure tests then check the status, the message and the content of the "sorties"
// folder, which must hold no trace of a failed run. Each run goes through lancer(), which starts a
// child with private settings and can cap the size of the files it writes.
const std::string PROGRAMME = std::string(CORVANE_BINARY_DIR) + "/corvane";

// The status stays at -1 when the child could not be started or waited for, a value no exit gives.
struct Lancement {
  int statut = -1;
  std::string sortie, erreurs;
};

// The program without a display, its settings in a private folder; taille_max
// limits the size of the files it may write, as a full disk would.
Lancement lancer(const std::vector<std::string>& arguments, const DossierTemporaire& dossier, long taille_max = -1) {
  const std::string config = dossier.fichier("config");
  // Unlike create_directory in the fixture, this is repeated at every run. The folder also
  // receives the captured streams, which keeps them out of the "sorties" folder whose listing the
  // tests compare.
  std::filesystem::create_directories(config);
  std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config, "HOME=" + config, "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
  std::vector<std::string> args = arguments;
  // Done before argv is filled: the insertion moves the strings, and pointers taken earlier would
  // dangle.
  args.insert(args.begin(), PROGRAMME);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const std::string f_sortie = dossier.fichier("config/stdout"), f_erreurs = dossier.fichier("config/stderr");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int o = ::open(f_sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int e = ::open(f_erreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (o < 0 || e < 0) ::_exit(126);
    ::dup2(o, 1);
    ::dup2(e, 2);
    // Both the ignored signal and the limit survive execve, so they can be set here for the
    // program to inherit. The cap also holds for the two capture files, so an expected message has
    // to fit in it.
    if (taille_max >= 0) {
      // A write past the limit then fails with EFBIG instead of killing the program.
      std::signal(SIGXFSZ, SIG_IGN);
      // The hard limit is lowered along with the soft one, so that an unprivileged program cannot
      // raise it again.
      const rlimit limite{static_cast<rlim_t>(taille_max), static_cast<rlim_t>(taille_max)};
      ::setrlimit(RLIMIT_FSIZE, &limite);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Lancement r;
  int statut = 0;
  if (pid < 0 || ::waitpid(pid, &statut, 0) != pid) return r;
  r.statut = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
  r.sortie = lire_octets(f_sortie);
  r.erreurs = lire_octets(f_erreurs);
  return r;
}

struct Format {
  const char* option;
  // The first extension names the file written by option; the tests with -o go through the whole
  // list.
  std::vector<std::string> extensions;
  std::string debut;  // the file's first bytes
};
// A start such as "MThd" or "%PDF" shows that the option reached the right writer; the full
// content is compared later, between the two ways of asking.
const Format FORMATS[] = {
    {"--export-ascii", {".txt"}, "      ---"}, {"--export-xhtml", {".html"}, "<!DOCTYPE html"},
    {"--export-midi", {".mid"}, "MThd"},       {"--export-musicxml", {".musicxml", ".xml"}, "<?xml"},
    {"--export-pdf", {".pdf"}, "%PDF"},        {"--export-wav", {".wav"}, "RIFF"},
};

// The input lies outside the "sorties" folder, so that folder is empty until a run writes to it
// and sorties() returns "" after a clean failure. The global editor state is needed just to save
// the input and is reset on both sides of the test.
class LotFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    reinitialiser_etat();
    entree = dossier.fichier("codes.cvn");
    tempo = 120;
    piste_codes()->enregistrer(entree);
    std::filesystem::create_directory(dossier.chemin() / "sorties");
  }
  void TearDown() override { reinitialiser_etat(); }

  // The names in the output folder.
  std::string sorties() const {
    std::string liste;
    std::vector<std::string> noms;
    for (const auto& e : std::filesystem::directory_iterator(dossier.chemin() / "sorties"))
      noms.push_back(e.path().filename());
    // A directory is listed in no fixed order, so the names are sorted to give one comparable
    // text, such as "a.mid;b.pdf;".
    std::sort(noms.begin(), noms.end());
    for (const auto& n : noms) liste += n + ";";
    return liste;
  }

  DossierTemporaire dossier;
  std::string entree;
  EnregistreurMessages messages;
};

TEST_F(LotFormats, ChaqueFormatParSonOptionEtParLExtensionDeLaSortie) {
  for (const Format& f : FORMATS) {
    SCOPED_TRACE(f.option);
    const std::string par_option = dossier.fichier(std::string("sorties/option") + f.extensions[0]);
    Lancement r = lancer({f.option, entree, par_option}, dossier);
    EXPECT_EQ(r.statut, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(r.erreurs, "");
    // What the option wrote becomes the reference for the runs by extension below.
    const std::string attendu = lire_octets(par_option);
    EXPECT_EQ(attendu.substr(0, f.debut.size()), f.debut);
    std::vector<std::string> extensions = f.extensions;
    // The first extension is added again to be put in capitals: the MusicXML row becomes
    // .musicxml, .xml, .MUSICXML.
    extensions.push_back(f.extensions[0]);
    // toupper is undefined for a negative char, hence the passage through unsigned char.
    for (char& c : extensions.back()) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& e : extensions) {
      SCOPED_TRACE(e);
      const std::string par_extension = dossier.fichier("sorties/o" + e);
      // The capital variant, last in the list, goes through the long form, so both spellings of
      // the option are run. Here the output comes before the input, the reverse of the --export
      // options.
      const char* forme = e == extensions.back() ? "--output" : "-o";
      r = lancer({forme, par_extension, entree}, dossier);
      EXPECT_EQ(r.statut, 0) << r.erreurs;
      EXPECT_EQ(r.erreurs, "");
      // A PDF carries the time it was made.
      if (std::string(f.option) == "--export-pdf")
        EXPECT_EQ(lire_octets(par_extension).substr(0, 4), "%PDF");
      else
        EXPECT_EQ(lire_octets(par_extension), attendu);
    }
  }
  // The same writers as the menus: the MIDI file is the golden one.
  EXPECT_EQ(lire_octets(dossier.fichier("sorties/option.mid")), lire_octets(GOLDEN_EXPORTS + "codes.mid"));
}

TEST_F(LotFormats, ExtensionInconnueUneLigneEtStatut2) {
  // An unknown extension, none at all, and a known one that is not last: "sortie.mid.bak" must be
  // judged by ".bak".
  for (const std::string nom : {"sortie.foo", "sortie", "sortie.gp5", "sortie.mid.bak"}) {
    SCOPED_TRACE(nom);
    const std::string sortie = dossier.fichier("sorties/" + nom);
    Lancement r = lancer({"-o", sortie, entree}, dossier);
    EXPECT_EQ(r.statut, 2);
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(r.erreurs, "corvane : format de sortie inconnu pour " + sortie +
                             " (extensions connues : .cvn, .txt, .html, .mid, .musicxml, .xml, .pdf, .wav)\n");
  }
  EXPECT_EQ(sorties(), "");
  // A file of another program is imported into a document, and only that.
  const std::string musicxml = dossier.fichier("sorties/o.musicxml");
  ASSERT_EQ(lancer({"-o", musicxml, entree}, dossier).statut, 0);
  const std::string pdf = dossier.fichier("sorties/importe.pdf");
  Lancement r = lancer({"-o", pdf, musicxml}, dossier);
  EXPECT_EQ(r.statut, 2);
  // The list of known extensions depends on the input: for a MusicXML file it shrinks to .cvn,
  // although .pdf is accepted for a document.
  EXPECT_EQ(r.erreurs, "corvane : format de sortie inconnu pour " + pdf + " (extensions connues : .cvn)\n");
  EXPECT_EQ(sorties(), "o.musicxml;");
  std::filesystem::remove(musicxml);
  // A missing input is wrong arguments: the usage text.
  r = lancer({"-o", dossier.fichier("sorties/a.mid")}, dossier);
  EXPECT_EQ(r.statut, 2);
  EXPECT_NE(r.erreurs.find(texte_aide()), std::string::npos);
  EXPECT_FALSE(est_mode_lot({"morceau.cvn"}));
  EXPECT_TRUE(est_mode_lot({"-o", "a.mid", "b.cvn"}));
  // An unknown extension is still batch mode, so the refusal is printed in the terminal and the
  // editor does not open.
  EXPECT_TRUE(est_mode_lot({"-o", "a.foo", "b.cvn"}));
}

// Every failure: one line, a status that is not 0, and no file, not even a piece.
TEST_F(LotFormats, EchecsSansFichierPartiel) {
  const std::string entier = lire_octets(entree);
  // The 8 characters are "[NOTE]" and its CR LF, so the document ends where its first note should
  // begin.
  const std::string tronque = dossier.ecrire("tronque.cvn", entier.substr(0, entier.find("[NOTE]") + 8));
  const std::string absent = dossier.fichier("absent.cvn");
  for (const char* ext : {".mid", ".musicxml", ".pdf", ".wav"}) {
    SCOPED_TRACE(ext);
    // The folder "manque" is never created, which makes the output path impossible to open.
    const std::string manquant = dossier.fichier(std::string("sorties/manque/a") + ext);
    struct Cas {
      std::vector<std::string> arguments;
      int statut;
      std::string erreurs;
      // No cap by default; the full-disk row alone sets one, at 200 bytes.
      long taille_max = -1;
    };
    const std::string plein = dossier.fichier(std::string("sorties/plein") + ext);
    const Cas cas[] = {
        {{"-o", manquant, entree}, 4, manquant + " : Fichier introuvable\n"},
        {{"-o", dossier.fichier(std::string("sorties/a") + ext), absent}, 3, absent + " : Fichier introuvable\n"},
        {{"-o", dossier.fichier(std::string("sorties/a") + ext), tronque},
         3,
         "Erreur à l'ouverture : ce n'est pas un fichier valable\n" + tronque +
             " : document illisible, rien n'a été fait.\n"},
        // the disk fills up while the file is written
        {{"-o", plein, entree}, 4, plein + " : " + texte_erreur_es(EFBIG) + "\n", 200},
    };
    for (const Cas& c : cas) {
      SCOPED_TRACE(c.erreurs);
      Lancement r = lancer(c.arguments, dossier, c.taille_max);
      EXPECT_EQ(r.statut, c.statut);
      EXPECT_EQ(r.sortie, "");
      EXPECT_EQ(r.erreurs, c.erreurs);
      // Checked after every run, so a leftover is tied to the case that made it; a temporary file
      // under another name would show up too.
      EXPECT_EQ(sorties(), "");
    }
    // An earlier file of that name stays whole.
    dossier.ecrire(std::string("sorties/plein") + ext, "ancien");
    // The same capped run with the target already there: an early truncation or a direct write
    // would destroy "ancien".
    EXPECT_EQ(lancer({"-o", plein, entree}, dossier, 200).statut, 4);
    EXPECT_EQ(lire_octets(plein), "ancien");
    // Cleared because the next extension starts again with checks that the folder is empty.
    std::filesystem::remove(plein);
  }
}

TEST_F(LotFormats, LaSortieNeRemplacePasLeDocumentLu) {
  const std::string avant = lire_octets(entree);
  for (const char* option : {"--export-midi", "--export-pdf", "--export-wav"}) {
    SCOPED_TRACE(option);
    EXPECT_EQ(lancer({option, entree, entree}, dossier).statut, 2);
  }
  // The input ends in .cvn, a known output extension, so the refusal comes from the two names
  // being the same file and not from the format.
  EXPECT_EQ(lancer({"-o", entree, entree}, dossier).statut, 2);
  EXPECT_EQ(lire_octets(entree), avant);
}

TEST(AideLot, NommeChaqueFormatEtLOptionO) {
  for (const char* texte :
       {"--export-midi ENTREE SORTIE", "--export-musicxml ENTREE SORTIE", "--export-pdf ENTREE SORTIE",
        "--export-wav ENTREE SORTIE", "-o, --output SORTIE ENTREE",
        ".cvn, .txt, .html, .mid, .musicxml ou .xml, .pdf, .wav", "corvane -o SORTIE [--track N] ENTREE"})
    EXPECT_NE(texte_aide().find(texte), std::string::npos) << texte;
}

}  // namespace
