// The store of recovery copies and previous versions: where it lives, whose copies it
// lists, what it does with damaged ones, the generations it keeps, and recovering.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "document/commandes_fichier.h"
#include "document/historique.h"
#include "document/lecture.h"
#include "document/recuperation.h"
#include "document_test.h"

namespace {

// A process id above any the kernel gives (its limit is 2^22).
constexpr long PID_IMPOSSIBLE = 5'000'000;

class Variable {
 public:
  Variable(const char* nom, const char* valeur) : nom_(nom) {
    if (const char* v = std::getenv(nom)) ancienne_ = v;
    valeur ? ::setenv(nom, valeur, 1) : ::unsetenv(nom);
  }
  ~Variable() { ancienne_ ? ::setenv(nom_, ancienne_->c_str(), 1) : ::unsetenv(nom_); }

 private:
  const char* nom_;
  std::optional<std::string> ancienne_;
};

TEST(DossierEtat, XdgStateHomeAbsoluSinonLeDossierPersonnel) {
  Variable home("HOME", "/home/guitare");
  {
    Variable etat("XDG_STATE_HOME", "/var/etat");
    EXPECT_EQ(dossier_etat_corvane(), "/var/etat/corvane");
  }
  for (const char* ignore : {"", "relatif/etat"}) {
    Variable etat("XDG_STATE_HOME", ignore);
    EXPECT_EQ(dossier_etat_corvane(), "/home/guitare/.local/state/corvane") << ignore;
  }
  Variable etat("XDG_STATE_HOME", nullptr);
  EXPECT_EQ(dossier_etat_corvane(), "/home/guitare/.local/state/corvane");
}

TEST(Processus, UnProcessusEstSonIdEtSonHeureDeDepart) {
  const IdentiteProcessus moi = identite_processus();
  EXPECT_EQ(moi.pid, static_cast<long>(::getpid()));
  EXPECT_GT(moi.debut, 0u);
  EXPECT_TRUE(processus_vivant(moi));
  // the same id taken later by another process
  EXPECT_FALSE(processus_vivant({moi.pid, moi.debut + 1}));
  EXPECT_FALSE(processus_vivant({PID_IMPOSSIBLE, 1}));

  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  const pid_t enfant = ::fork();
  if (enfant == 0) {
    const IdentiteProcessus lui = identite_processus();
    (void)!::write(tube[1], &lui, sizeof lui);
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(enfant, 0);
  IdentiteProcessus lui;
  ASSERT_EQ(::read(tube[0], &lui, sizeof lui), static_cast<ssize_t>(sizeof lui));
  ::close(tube[0]);
  ::close(tube[1]);
  EXPECT_EQ(lui.pid, static_cast<long>(enfant));
  EXPECT_TRUE(processus_vivant(lui));
  ::kill(enfant, SIGKILL);
  ::waitpid(enfant, nullptr, 0);
  EXPECT_FALSE(processus_vivant(lui));
}

class Recuperation : public DocumentFenetreTest {
 protected:
  void SetUp() override {
    DocumentFenetreTest::SetUp();
    historique_activer(true);
  }
  void TearDown() override {
    installer_magasin_recuperation(nullptr);
    historique_activer(false);
    DocumentFenetreTest::TearDown();
  }

  std::string etat() const { return dossier.fichier("etat/corvane"); }
  MagasinRecuperation magasin(IdentiteProcessus id = identite_processus()) const {
    return MagasinRecuperation(etat(), id);
  }
  // A small document of the editor's in piste_1.
  void document(const std::string& frette, int mesures = 1) {
    nouveau_document();
    for (int m = 1; m < mesures; ++m) {
      CPaquet* p = piste_1->ajouterMesure()->ajouterPaquet("R");
      for (int s = 1; s <= 6; ++s) p->ajouterNote(s, "");
    }
    piste_1->Get_Mesure(1)->Get_Paquet(1)->Get_Note(3)->Set_Texte(frette);
  }
  std::string octets_sauves() {
    const std::string f = dossier.fichier("sauve.cvn");
    piste_1->enregistrer(f);
    return lire_octets(f);
  }
};

TEST_F(Recuperation, UneCopieEstLeDocumentCommeLEnregistrementLEcritAvecSonNomEtSaDate) {
  MagasinRecuperation m = magasin();
  document("7", 3);
  tempo = 90;
  nom_fichier = "/musique/tab.cvn";
  m.ecrire_copie(4);
  const std::string copie = m.chemin_copie(4);
  const IdentiteProcessus id = identite_processus();
  EXPECT_EQ(copie, etat() + "/copie-" + std::to_string(id.pid) + "-" + std::to_string(id.debut) + "-4.cvn");
  const std::string octets = lire_octets(copie);
  EXPECT_EQ(octets.rfind("CORVANE RECUPERATION 1\r\nsorte=copie\r\nfichier=/musique/tab.cvn\r\ndate=", 0), 0u);
  EXPECT_NE(octets.find("\r\nmesures=3\r\n[ENTETE] TABLATURE\r\n"), std::string::npos);
  const std::string sauve = octets_sauves();
  EXPECT_TRUE(octets.ends_with(sauve));
  // The state folder is the user's alone.
  struct stat st {};
  ASSERT_EQ(::stat(etat().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // It opens as a document.
  nouveau_document();
  ouvrir_document(copie);
  EXPECT_EQ(octets_sauves(), sauve);
  EXPECT_TRUE(messages.messages.empty());

  auto liste = magasin().lister(5);
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].sorte, SorteCopie::copie);
  EXPECT_EQ(liste[0].fichier, "/musique/tab.cvn");
  EXPECT_EQ(liste[0].mesures, 3);
  EXPECT_NEAR(static_cast<double>(liste[0].date), static_cast<double>(std::time(nullptr)), 60);
}

TEST_F(Recuperation, ChaqueProgrammeEcritSesCopiesEtNeListeQueCellesDesAutresQuiNeTournentPlus) {
  const IdentiteProcessus moi = identite_processus();
  const IdentiteProcessus mort{PID_IMPOSSIBLE, 12};
  const IdentiteProcessus remplace{moi.pid, moi.debut + 3};  // my id, once held by another
  document("1");
  MagasinRecuperation(etat(), moi).ecrire_copie(1);
  MagasinRecuperation(etat(), moi).ecrire_copie(2);
  document("2");
  MagasinRecuperation(etat(), mort).ecrire_copie(1);
  MagasinRecuperation(etat(), remplace).ecrire_copie(1);
  // Four files: the same document number never makes two programs share one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(etat()), {}), 4);

  auto chemins = [](const std::vector<CopieGardee>& l) {
    std::vector<std::string> c;
    for (const CopieGardee& x : l) c.push_back(std::filesystem::path(x.chemin).filename().string());
    std::sort(c.begin(), c.end());
    return c;
  };
  auto tries = [](std::vector<std::string> c) {
    std::sort(c.begin(), c.end());
    return c;
  };
  const std::string m = std::to_string(moi.pid) + "-" + std::to_string(moi.debut);
  const std::string r = std::to_string(remplace.pid) + "-" + std::to_string(remplace.debut);
  // Mine for document 2 is the one being edited; document 1 is one I replaced.
  EXPECT_EQ(chemins(MagasinRecuperation(etat(), moi).lister(2)),
            tries({"copie-" + m + "-1.cvn", "copie-" + r + "-1.cvn", "copie-5000000-12-1.cvn"}));
  // Another program that runs (this one) keeps its copies to itself.
  EXPECT_EQ(chemins(MagasinRecuperation(etat(), mort).lister(1)), (std::vector<std::string>{"copie-" + r + "-1.cvn"}));
}

TEST_F(Recuperation, UneCopieEndommageeOuIllisibleEstListeeCommeTelle) {
  MagasinRecuperation m = magasin();
  std::filesystem::create_directories(etat());
  auto ecrire = [&](const std::string& nom, const std::string& octets) {
    std::ofstream(etat() + "/" + nom, std::ios::binary) << octets;
  };
  ecrire("copie-5000000-1-1.cvn", "n'importe quoi\n");
  ecrire("copie-5000000-1-2.cvn", "CORVANE RECUPERATION 1\r\nsorte=copie\r\ndate=12\r\n");  // no file name
  ecrire("copie-5000000-1-3.cvn", "CORVANE RECUPERATION 1\r\nsorte=copie\r\nfichier=%4\r\ndate=1\r\nmesures=1\r\n");
  ecrire("copie-5000000-1-4.cvn", "");
  ecrire("copie-sans-numero.cvn", "CORVANE RECUPERATION 1\r\n");
  ecrire("version-abc.cvn", "CORVANE RECUPERATION 1\r\nsorte=version\r\nfichier=/a\r\ndate=1\r\n");  // no size
  std::filesystem::create_directories(etat() + "/copie-5000000-1-5.cvn");                            // cannot be read
  ecrire(".corvane-AB12cd", "a temporary file of a write: not a copy");
  ecrire("autre.txt", "not ours");
  const auto liste = m.lister(1);
  ASSERT_EQ(liste.size(), 7u);
  for (const CopieGardee& c : liste) EXPECT_EQ(c.sorte, SorteCopie::endommagee) << c.chemin;

  // Opening one tells what it can and never brings the editor down.
  for (const CopieGardee& c : liste) {
    messages.vider();
    {
      CommandeHistorique commande;
      recuperer(c);
    }
    EXPECT_FALSE(messages.messages.empty()) << c.chemin;
    EXPECT_EQ(piste_courante, piste_1);
    ASSERT_NE(note_courante, nullptr);
  }
}

TEST_F(Recuperation, UneVersionGardeLesOctetsDuFichierRemplace) {
  MagasinRecuperation m = magasin();
  m.garder_version(dossier.fichier("absent.cvn"));  // nothing to keep
  EXPECT_FALSE(std::filesystem::exists(etat()));
  // Not a document of the editor's: LF line ends, no end of line at the end.
  const std::string original = "[ENTETE] TABLATURE\n\n[TAB]\n1 77\n\nautre chose";
  const std::string f = dossier.ecrire("tab.cvn", original);
  m.garder_version(f);
  m.garder_version(f);  // the same bytes again: no second version
  auto liste = m.lister(1);
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].sorte, SorteCopie::version);
  EXPECT_EQ(liste[0].fichier, f);
  const std::string v = lire_octets(liste[0].chemin);
  EXPECT_TRUE(v.ends_with("\r\ntaille=" + std::to_string(original.size()) + "\r\n" + original + "\r\n")) << v;
  EXPECT_EQ(lire_octets(f), original);  // the file itself is not touched
}

TEST_F(Recuperation, LesVersionsSontBorneesParFichierEtEnTout) {
  MagasinRecuperation m(etat(), identite_processus(), 3000);
  const std::string a = dossier.fichier("a.cvn");
  const std::string b = dossier.fichier("b.cvn");
  for (int i = 0; i < 8; ++i) {
    dossier.ecrire("a.cvn", "version " + std::to_string(i) + std::string(100, 'a'));
    m.garder_version(a);
  }
  auto de = [&](const std::string& f) {
    std::vector<std::string> c;
    for (const CopieGardee& x : m.lister(1)) {
      if (x.fichier == f) c.push_back(lire_octets(x.chemin).substr(lire_octets(x.chemin).find("version ")));
    }
    return c;
  };
  const auto versions_a = de(a);
  ASSERT_EQ(versions_a.size(), static_cast<std::size_t>(VERSIONS_PAR_FICHIER));
  // the last five, newest first
  EXPECT_EQ(versions_a.front().substr(0, 9), "version 7");
  EXPECT_EQ(versions_a.back().substr(0, 9), "version 3");
  // A big version of another file pushes the oldest out of the bound, never itself.
  dossier.ecrire("b.cvn", std::string(2500, 'b'));
  m.garder_version(b);
  std::uintmax_t total = 0;
  for (const CopieGardee& x : m.lister(1)) total += std::filesystem::file_size(x.chemin);
  EXPECT_LE(total, 3000u);
  int de_b = 0;
  for (const CopieGardee& x : m.lister(1)) de_b += x.fichier == b;
  EXPECT_EQ(de_b, 1);
  EXPECT_LT(de(a).size(), versions_a.size());
}

TEST_F(Recuperation, RecupererUneCopieEnFaitUnDocumentNonEnregistreQuiSEnregistreSousSonNom) {
  installer_magasin_recuperation(std::make_unique<MagasinRecuperation>(magasin()));
  MagasinRecuperation& m = *magasin_recuperation();
  document("12", 2);
  nom_fichier = dossier.fichier("morceau.cvn");
  const std::string attendu = octets_sauves();
  MagasinRecuperation(etat(), {PID_IMPOSSIBLE, 1}).ecrire_copie(1);  // left by a program killed
  nouveau_document();
  nom_fichier.clear();
  historique_vider();
  ASSERT_FALSE(historique_modifie());

  auto liste = m.lister(historique_document());
  ASSERT_EQ(liste.size(), 1u);
  {
    CommandeHistorique commande;
    recuperer(liste[0]);
  }
  EXPECT_EQ(octets_sauves(), attendu);
  EXPECT_EQ(nom_fichier, dossier.fichier("morceau.cvn"));
  EXPECT_TRUE(historique_modifie());
  EXPECT_EQ(historique_libelle_annuler(), "la récupération du document");
  // Read whole, it is this document's copy now: no longer listed, but not lost.
  EXPECT_TRUE(m.lister(historique_document()).empty());
  EXPECT_TRUE(std::filesystem::exists(m.chemin_copie(historique_document())));
  EXPECT_TRUE(messages.messages.empty());

  commande_enregistrer();  // no dialog: its file name came back with it
  EXPECT_TRUE(fenetre.dialogues_montres.empty());
  EXPECT_EQ(lire_octets(dossier.fichier("morceau.cvn")), attendu);
  EXPECT_FALSE(historique_modifie());

  // Undone, the document before it comes back.
  {
    CommandeHistorique commande;
    historique_annuler();
  }
  EXPECT_EQ(nom_fichier, "");
  EXPECT_EQ(piste_1->Get_NbrMesure(), 1);
}

TEST_F(Recuperation, UneVersionRecupereeRendLesOctetsDOrigine) {
  installer_magasin_recuperation(std::make_unique<MagasinRecuperation>(magasin()));
  document("5", 2);
  const std::string f = dossier.fichier("tab.cvn");
  piste_1->enregistrer(f);
  const std::string original = lire_octets(f);
  nom_fichier = f;
  historique_vider();
  // Close, then Save: the new empty document goes over the file.
  {
    CommandeHistorique commande;
    commande_fermer();
  }
  commande_enregistrer();
  ASSERT_NE(lire_octets(f), original);
  auto liste = magasin_recuperation()->lister(historique_document());
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].sorte, SorteCopie::version);
  {
    CommandeHistorique commande;
    recuperer(liste[0]);
  }
  EXPECT_TRUE(historique_modifie());
  commande_enregistrer();
  EXPECT_EQ(lire_octets(f), original);
  EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
