// The batch mode: its arguments, then conversions and checks through the built program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "app/batch.h"
#include "document/commandes.h"
#include "document/etat.h"
#include "export/outils_export.h"
#include "support/enregistreur_messages.h"

namespace {
// Tests batch mode at two levels: the argument functions are called in process, then the built
// program is started as a child and judged by its status, its two output streams and the files it
// leaves. The ProgrammeLot fixture builds documents through the global editor state, saves them in
// a temporary folder and gives their paths to lancer(). The statuses pinned here are 0 for
// success, 1 for a measure that is not correct, 2 for wrong arguments, 3 for an unreadable
// document and 4 for an output that cannot be written.
const std::string PROGRAMME = std::string(CORVANE_BINARY_DIR) + "/corvane";
const std::string GOLDEN = std::string(CORVANE_SOURCE_DIR) + "/tests/export/golden/";

TEST(LigneDeCommande, ModeLotOuEditeur) {
  using A = std::vector<std::string>;
  struct Cas {
    A arguments;
    bool lot;
  };
  // A port name followed by a document stays with the editor, while "list" in the name's place
  // makes a batch run. So does --midi-port with no value, which lets the mistake be answered in
  // the terminal.
  const Cas cas[] = {
      {{}, false},
      {{"morceau.cvn"}, false},
      {{"a.cvn", "b.cvn"}, false},
      {{"--midi-port", "FLUID Synth", "morceau.cvn"}, false},
      {{"--help"}, true},
      {{"--version"}, true},
      {{"--midi-port", "list"}, true},
      {{"--check", "a.cvn"}, true},
      {{"--export-ascii", "a.cvn", "a.txt"}, true},
      {{"--export-xhtml", "a.cvn", "a.html"}, true},
      // wrong arguments are answered by the batch run's usage text
      {{"--inconnue"}, true},
      {{"--midi-port"}, true},
      {{"morceau.cvn", "--aide"}, true},
  };
  for (const auto& c : cas) {
    std::string texte;
    for (const auto& a : c.arguments) texte += a + " ";
    SCOPED_TRACE(texte);
    EXPECT_EQ(est_mode_lot(c.arguments), c.lot);
  }
  // The word after --midi-port belongs to the option: "X" must be returned as the port and must
  // not be counted among the documents.
  EXPECT_EQ(documents_ligne_de_commande({"--midi-port", "X", "a.cvn"}), A{"a.cvn"});
  EXPECT_EQ(port_midi_ligne_de_commande({"--midi-port", "X", "a.cvn"}), "X");
  EXPECT_EQ(port_midi_ligne_de_commande({"a.cvn"}), "");
}

TEST(LigneDeCommande, ArgumentsIncorrectsDonnentLUsageEtLeStatut2) {
  // Besides unknown options and missing values, these rows cover one file too many, an option
  // standing where a file is expected, and two actions in one command line.
  const std::vector<std::vector<std::string>> cas = {
      {"--inconnue"},
      {"--check"},
      {"--export-ascii", "a.cvn"},
      {"--export-xhtml"},
      {"--check", "a.cvn", "b.cvn"},
      {"--check", "--help"},
      {"--check", "a.cvn", "--export-ascii", "a.cvn", "a.txt"},
      {"--help", "--version"},
      {"--midi-port"},
  };
  for (const auto& arguments : cas) {
    SCOPED_TRACE(arguments.front() + " (" + std::to_string(arguments.size()) + ")");
    std::ostringstream sortie, erreurs;
    // The streams are parameters, so this runs in process without starting the program. Standard
    // output must stay empty: a script that reads it never gets the usage text as data.
    EXPECT_EQ(executer_mode_lot(arguments, sortie, erreurs), LOT_ARGUMENTS);
    EXPECT_EQ(sortie.str(), "");
    EXPECT_NE(erreurs.str().find(texte_aide()), std::string::npos);
    // The message starts with the program's name, so the reason comes before the usage text, which
    // is searched for anywhere after it.
    EXPECT_EQ(erreurs.str().rfind("corvane : ", 0), 0u);
  }
}

TEST(LigneDeCommande, AideNommeChaqueOption) {
  // The argument names are part of the searched text, so a change in their wording or order breaks
  // this test as much as a missing option does.
  for (const char* option : {"--help", "--version", "--midi-port NOM", "--midi-port list",
                             "--export-ascii ENTREE SORTIE", "--export-xhtml ENTREE SORTIE", "--check ENTREE"}) {
    EXPECT_NE(texte_aide().find(option), std::string::npos) << option;
  }
}

// A status of -1 cannot come from a finished child, so it marks a run whose fork or wait failed.
struct Resultat {
  int statut = -1;
  std::string sortie;
  std::string erreurs;
};

// Runs the built program without a display, with its settings in a private folder;
// sans_droits runs it as an unprivileged user, so that a read-only folder holds for
// root too.
Resultat lancer(const std::vector<std::string>& arguments, const DossierTemporaire& dossier, bool sans_droits = false) {
  // Both HOME and XDG_CONFIG_HOME point here, so the settings of whoever runs the tests cannot
  // change the output.
  const std::string config = dossier.fichier("config");
  // The child gets these four variables and nothing else from the caller's environment; with no
  // display variable among them, a run that tried to open a window would fail.
  std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config, "HOME=" + config, "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
  std::vector<char*> envp;
  // envp holds pointers into the strings of env, so env must not change from here to execve. The
  // null pointer ends the list, as execve requires.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = arguments;
  std::string programme = PROGRAMME;
  if (sans_droits) {
    // The build folder may lie where an unprivileged user cannot go (a clone in
    // /root): run a copy from the test's own folder, which that user can reach.
    programme = dossier.fichier("corvane");
    // The copy is made once per test folder, and later unprivileged runs of the same test use it
    // again.
    if (!std::filesystem::exists(programme)) {
      std::filesystem::copy_file(PROGRAMME, programme);
      std::filesystem::permissions(programme, std::filesystem::perms(0755));
    }
  }
  // Must come before the pointers are taken: inserting at the front moves the strings and would
  // leave argv pointing at the old ones.
  args.insert(args.begin(), programme);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Files rather than pipes: the parent waits for the end before it reads, and a child that filled
  // a pipe would then block for ever.
  const std::string f_sortie = dossier.fichier("stdout"), f_erreurs = dossier.fichier("stderr");

  pid_t pid = ::fork();
  if (pid == 0) {
    // Opened before the rights are dropped, since the unprivileged user may not create files in
    // this folder.
    int o = ::open(f_sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int e = ::open(f_erreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    // _exit leaves without running the exit handlers or flushing the buffers that the child
    // inherited from the test process. The codes 125, 126 and 127 tell apart a failure to drop
    // rights, to open the files and to start the program.
    if (o < 0 || e < 0) ::_exit(126);
    ::dup2(o, 1);
    ::dup2(e, 2);
    // The group goes first: once setuid has given up root, setgid would be refused. When the tests
    // do not run as root nothing is dropped, as the caller is already an ordinary user.
    if (sans_droits && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Resultat r;
  int statut = 0;
  if (pid < 0 || ::waitpid(pid, &statut, 0) != pid) return r;
  // A child killed by signal n is reported as 128 + n, as shells do: a segmentation fault, signal
  // 11, gives 139 and cannot pass for one of the expected statuses.
  r.statut = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
  r.sortie = lire_octets(f_sortie);
  r.erreurs = lire_octets(f_erreurs);
  std::filesystem::remove(f_sortie);
  std::filesystem::remove(f_erreurs);
  return r;
}

// Documents are built in the editor's global state, which is reset before and after each test so
// that no track or tempo passes from one to the next. The child process shares none of that state
// and sees only the saved files.
class ProgrammeLot : public ::testing::Test {
 protected:
  void SetUp() override {
    reinitialiser_etat();
    tempo = 120;
    // lancer() names this folder but does not create it. ExportsEgauxAuxFichiersDeReference also
    // relies on it, because create_directory makes one level only.
    std::filesystem::create_directory(dossier.chemin() / "config");
    // The unprivileged run must reach the documents.
    std::filesystem::permissions(dossier.chemin(), std::filesystem::perms(0755));
  }
  void TearDown() override { reinitialiser_etat(); }

  // Saves the given measures as one track and returns the path, ready to be passed to lancer().
  std::string document(const std::string& nom, const std::vector<MesureTest>& mesures) {
    std::string f = dossier.fichier(nom);
    piste_de(mesures)->enregistrer(f);
    return f;
  }
  // Saves the document the editor starts with: nouveau_document() must run first, since piste_1 is
  // the global track that it sets up.
  std::string nouveau(const std::string& nom) {
    nouveau_document();
    std::string f = dossier.fichier(nom);
    piste_1->enregistrer(f);
    return f;
  }

  DossierTemporaire dossier;
  EnregistreurMessages messages;
};

TEST_F(ProgrammeLot, AideVersionEtUsage) {
  Resultat r = lancer({"--help"}, dossier);
  EXPECT_EQ(r.statut, 0);
  EXPECT_EQ(r.sortie, texte_aide());
  EXPECT_EQ(r.erreurs, "");

  r = lancer({"--version"}, dossier);
  EXPECT_EQ(r.statut, 0);
  EXPECT_EQ(r.sortie.rfind("Corvane ", 0), 0u);

  r = lancer({"--check"}, dossier);
  EXPECT_EQ(r.statut, 2);
  EXPECT_EQ(r.sortie, "");
  EXPECT_NE(r.erreurs.find(texte_aide()), std::string::npos);
}

TEST_F(ProgrammeLot, VerificationDesMesures) {
  const MesureTest quatre_noires = {{"N", {}}, {"N", {}}, {"N", {}}, {"N", {}}};
  const MesureTest depassee = {{"R", {}}, {"4", {}}};
  const MesureTest incomplete = {{"B", {}}};
  struct Cas {
    std::vector<MesureTest> mesures;
    int statut;
    std::string sortie;
  };
  // R lasts as long as four N, and N. one and a half: N. N. N makes 1.5 + 1.5 + 1 = 4 and is
  // accepted. In the second row measures 3 and 4 are both wrong and the message names 3, so the
  // first faulty measure is the one reported.
  const Cas cas[] = {
      {{{{"N", {}}}}, 1, "La Mesure 1 n'est pas correcte.\n"},
      {{quatre_noires, {{"R", {}}}, depassee, incomplete}, 1, "La Mesure 3 n'est pas correcte.\n"},
      {{quatre_noires, {{"N.", {}}, {"N.", {}}, {"N", {}}}, incomplete}, 1, "La Mesure 3 n'est pas correcte.\n"},
      {{quatre_noires, {{"R", {}}}, {{"N.", {}}, {"N.", {}}, {"N", {}}}}, 0, "Vérification validée\n"},
      {{{}}, 1, "La Mesure 1 n'est pas correcte.\n"},  // a measure without packets
  };
  int k = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.sortie);
    // The counter gives each case its own file, doc1.cvn, doc2.cvn and so on, so no case can read
    // the document of another.
    std::string f = document("doc" + std::to_string(++k) + ".cvn", c.mesures);
    Resultat r = lancer({"--check", f}, dossier);
    EXPECT_EQ(r.statut, c.statut);
    EXPECT_EQ(r.sortie, c.sortie);
    EXPECT_EQ(r.erreurs, "");
  }
}

TEST_F(ProgrammeLot, ExportsEgauxAuxFichiersDeReference) {
  std::string in = nouveau("nouveau.cvn");
  for (const char* golden : {"nouveau_document.txt", "nouveau_document.html"}) {
    SCOPED_TRACE(golden);
    std::string out = dossier.fichier(golden);
    const char* option = std::string(golden).ends_with(".txt") ? "--export-ascii" : "--export-xhtml";
    Resultat r = lancer({option, in, out}, dossier);
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(r.erreurs, "");
    EXPECT_EQ(lire_octets(out), lire_octets(GOLDEN + golden));
  }
  // The address written is the setting's.
  std::filesystem::create_directory(dossier.chemin() / "config" / "Corvane");
  // Written after the comparisons above, because the reference files hold the address used when no
  // setting exists.
  dossier.ecrire("config/Corvane/Corvane.conf", "[export]\nadresse=https://tab.example.net\n");
  std::string out = dossier.fichier("reglee.txt");
  EXPECT_EQ(lancer({"--export-ascii", in, out}, dossier).statut, 0);
  // The address is on the third line. at() throws on a shorter output, which fails the test
  // instead of reading past the end.
  EXPECT_EQ(lignes_crlf(lire_octets(out)).at(2), std::string(26, ' ') + "--->   https://tab.example.net    <---");
}

TEST_F(ProgrammeLot, DocumentIllisibleNEcritRien) {
  std::string absent = dossier.fichier("absent.cvn");
  std::string invalide = dossier.ecrire("invalide.cvn", "pas une tablature\r\n");
  // cut inside its only packet: the reading stops with half a track
  std::string entier = lire_octets(nouveau("entier.cvn"));
  // "[NOTE]" and its CR LF make 8 characters, so the text stops right after the tag's line, with
  // the note itself gone.
  std::string tronque = dossier.ecrire("tronque.cvn", entier.substr(0, entier.find("[NOTE]") + 8));
  struct Cas {
    std::string entree;
    std::string message;
  };
  const Cas cas[] = {
      {absent, absent + " : Fichier introuvable\n"},
      {invalide, "Erreur à l'ouverture : ce n'est pas un fichier valable\n"},
      {tronque, "Erreur à l'ouverture : ce n'est pas un fichier valable\n"},
  };
  for (const auto& c : cas) {
    for (const char* option : {"--export-ascii", "--check"}) {
      SCOPED_TRACE(c.entree + " " + option);
      std::string out = dossier.fichier("sortie.txt");
      std::vector<std::string> args = {option, c.entree};
      if (std::string(option) == "--export-ascii") args.push_back(out);
      Resultat r = lancer(args, dossier);
      EXPECT_EQ(r.statut, 3);
      EXPECT_EQ(r.sortie, "");
      // Compared as a prefix, because the program may add a line of its own after the reader's
      // message, as it does for the cut document.
      EXPECT_EQ(r.erreurs.rfind(c.message, 0), 0u) << r.erreurs;
      EXPECT_FALSE(std::filesystem::exists(out));
    }
  }
}

// A line that lacks a value is reported, as in the editor, and the document is
// still converted: here a packet saved with an emptied code takes the code before it.
TEST_F(ProgrammeLot, UneValeurManquanteEstSignaleeSansEmpecherLaConversion) {
  std::string entier = lire_octets(nouveau("entier.cvn"));
  const std::string code = "\r\n6 N\r\n";
  // Without this check, a change in the saved form would make find return npos and replace throw,
  // hiding the real cause.
  ASSERT_NE(entier.find(code), std::string::npos);
  // The line ends around the code make the match a whole line. The new line keeps the "6 " and
  // loses the code that followed.
  std::string in = dossier.ecrire("sans_code.cvn", entier.replace(entier.find(code), code.size(), "\r\n6 \r\n"));
  std::string out = dossier.fichier("sortie.txt");
  Resultat r = lancer({"--export-ascii", in, out}, dossier);
  EXPECT_EQ(r.statut, 0);
  EXPECT_EQ(r.erreurs, "Erreur à l'ouverture : ce n'est pas un fichier valable\n");
  // The code before it is the N that was taken out, so the result must equal the export of the
  // untouched document.
  EXPECT_EQ(lire_octets(out), lire_octets(GOLDEN + "nouveau_document.txt"));
  r = lancer({"--check", in}, dossier);
  // Status 1 and not 3: the document counts as read, and its single N does not fill the measure.
  EXPECT_EQ(r.statut, 1);
  EXPECT_EQ(r.sortie, "La Mesure 1 n'est pas correcte.\n");
}

TEST_F(ProgrammeLot, DossierDeSortieNonInscriptibleLaisseLAncienFichierEntier) {
  std::string in = nouveau("nouveau.cvn");
  std::filesystem::permissions(in, std::filesystem::perms(0644));
  const auto sortie = dossier.chemin() / "sortie";
  std::filesystem::create_directory(sortie);
  dossier.ecrire("sortie/ancien.txt", "ancien");
  std::filesystem::permissions(sortie / "ancien.txt", std::filesystem::perms(0644));
  // Has to come after ancien.txt is written. Mode 0555 lets the folder be entered and listed, but
  // nothing in it can be created, renamed or removed.
  std::filesystem::permissions(sortie, std::filesystem::perms(0555));
  for (const char* nom : {"ancien.txt", "nouveau.html"}) {
    SCOPED_TRACE(nom);
    std::string out = (sortie / nom).string();
    const char* option = std::string(nom).ends_with(".txt") ? "--export-ascii" : "--export-xhtml";
    // The last argument drops root's rights, since root would write into the folder whatever its
    // mode.
    Resultat r = lancer({option, in, out}, dossier, true);
    EXPECT_EQ(r.statut, 4);
    EXPECT_EQ(r.erreurs, out + " : Accès au fichier refusé\n");
  }
  EXPECT_EQ(lire_octets((sortie / "ancien.txt").string()), "ancien");
  std::vector<std::string> contenu;
  for (const auto& e : std::filesystem::directory_iterator(sortie)) contenu.push_back(e.path().filename());
  // The exact listing also catches a temporary file left beside the target, not just a wrongly
  // created nouveau.html.
  EXPECT_EQ(contenu, std::vector<std::string>{"ancien.txt"});

  // A missing parent folder shares status 4 with a refused one, and the message is what tells them
  // apart.
  std::string manquant = dossier.fichier("manquant/t.txt");
  Resultat r = lancer({"--export-ascii", in, manquant}, dossier);
  EXPECT_EQ(r.statut, 4);
  EXPECT_EQ(r.erreurs, manquant + " : Fichier introuvable\n");
}

TEST_F(ProgrammeLot, LaSortieNeRemplacePasLeDocumentLu) {
  std::string in = nouveau("nouveau.cvn");
  const std::string avant = lire_octets(in);
  Resultat r = lancer({"--export-xhtml", in, in}, dossier);
  // Naming the input as output counts as wrong arguments, status 2, and the bytes compared below
  // show that nothing was written first.
  EXPECT_EQ(r.statut, 2);
  EXPECT_NE(r.erreurs, "");
  EXPECT_EQ(lire_octets(in), avant);
}
}  // namespace
