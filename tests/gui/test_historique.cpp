// Nothing lost, in the real window: the "Édition" menu and its keys, undo that keeps
// the light and the status bar true, the recovery copy written after a change and
// removed on Save, "Fichier > Récupérer" and the notice at start-up.
#include <QApplication>
#include <QMenuBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "document/commandes.h"
#include "document/historique.h"
#include "document/recuperation.h"
#include "editor/historique_fenetre.h"
#include "editor/test_edition_outils.h"
#include "fenetre_essai.h"

namespace {

namespace fs = std::filesystem;

// toStdString gives UTF-8, so the accented literals of the tests compare byte for byte.
std::string texte(const QString& t) { return t.toStdString(); }

// Drives the history and the recovery through the window. A test calls demarrer() before the
// helpers that use the window or garde. The recovery folder lies inside the test's own temporary
// folder, so the copies counted are those of this test.
class RienNeSePerdFenetre : public FenetreReelle {
 protected:
  // The window as the program makes it.
  TForm1Essai& demarrer(const std::vector<std::string>& documents = {}) {
    ouvrir(documents);
    // The window must exist first, since the history is installed on it. The confirmation is then
    // replaced so that no box blocks the test: it records the question and returns reponse as it
    // stands at that moment, which lets a test refuse and later accept.
    garde = installer_historique(*fenetre, etat());
    garde->confirmer = [this](const QString& q) {
      questions.push_back(texte(q));
      return reponse;
    };
    return *fenetre;
  }
  void TearDown() override {
    // garde is a borrowed pointer, dropped before the base class tears down its own state.
    garde = nullptr;
    FenetreReelle::TearDown();
  }

  std::string etat() const { return dossier.fichier("etat"); }
  std::vector<std::string> copies() const {
    std::vector<std::string> c;
    // With an error code, a folder that does not exist yet gives an empty list instead of an
    // exception. The order of a directory is unspecified, so the tests index the result only once
    // its size is known to be 1. The prefix leaves out the kept versions: after a save this list
    // is empty while the store still lists one.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(etat(), ec)) {
      const std::string n = e.path().filename().string();
      if (n.starts_with("copie-")) c.push_back(e.path().string());
    }
    return c;
  }
  void touche(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    // The window is asked for its own focus widget, not the application, so a key finds its target
    // even when the window is not the active one.
    QWidget* cible = fenetre->focusWidget() ? fenetre->focusWidget() : fenetre.get();
    QTest::keyClick(cible, k, m);
  }
  // Until the copy has rested long enough to be written.
  void attendre_copie() {
    // qWait runs the event loop, without which the pending copy would have no chance to be
    // written. The loop gives up after 200 waits of 50 ms, 10 seconds, without failing; the
    // callers then check the number of copies.
    for (int i = 0; i < 200 && garde->copie_en_attente(); ++i) QTest::qWait(50);
  }
  // Flattens a menu into one string, so that order, captions, keys and state are compared at once:
  // "|" between entries, "-" for a separator, ">" after a submenu, keys in brackets, "~" after a
  // disabled entry. A disabled undo reads "Annuler[Ctrl+Z]~"; a menu that is not found gives "?".
  std::string contenu_menu(const char* nom) {
    auto* m = fenetre->findChild<QMenu*>(nom);
    std::string t;
    if (!m) return "?";
    for (const QAction* a : m->actions()) {
      if (!t.empty()) t += "|";
      t += a->isSeparator() ? "-" : texte(a->text());
      if (a->menu()) t += ">";
      if (!a->shortcuts().isEmpty()) {
        t += "[";
        // The first key is recognised by the bracket just written and gets no comma: two keys give
        // "[Ctrl+Y,Ctrl+Shift+Z]".
        for (const QKeySequence& k : a->shortcuts()) t += (t.back() == '[' ? "" : ",") + texte(k.toString());
        t += "]";
      }
      if (!a->isSeparator() && !a->isEnabled()) t += "~";
    }
    return t;
  }

  RienNeSePerd* garde = nullptr;
  std::vector<std::string> questions;
  bool reponse = true;
};

TEST_F(RienNeSePerdFenetre, LeMenuEditionApresFichierEtRecupererDansFichier) {
  demarrer();
  std::vector<std::string> barre;
  for (const QAction* a : fenetre->menuBar()->actions()) barre.push_back(texte(a->text()));
  EXPECT_EQ(barre, (std::vector<std::string>{"Fichier", "Édition", "Piste", "Mesure", "Paquet", "Affichage", "Son",
                                             "Outils", "Aide"}));
  EXPECT_EQ(contenu_menu("Edition1"), "Annuler[Ctrl+Z]~|Rétablir[Ctrl+Y,Ctrl+Shift+Z]~");
  // The caption "Exporter " ends with a space; the ">" after it is the submenu mark added by
  // contenu_menu().
  EXPECT_EQ(contenu_menu("Fichier1"),
            "Nouveau[Ctrl+N]|Ouvrir[Ctrl+O]|Enregistrer[Ctrl+S]|Enregistrer sous ...|-|Exporter >|Importer...|"
            "Récupérer>|-|Aperçu avant impression...|Imprimer...[Ctrl+P]|-|Fermer|Quitter");
  EXPECT_EQ(contenu_menu("Recuperer1"), "Aucune copie gardée~|-|Tout effacer~");
  // nothing kept: no notice
  EXPECT_EQ(garde->avis, nullptr);
}

TEST_F(RienNeSePerdFenetre, CtrlZEtCtrlYAuClavierAvecLeNomDeLEtape) {
  demarrer();
  touche(Qt::Key_7, Qt::KeypadModifier);
  ASSERT_EQ(note_courante->Get_Texte(), "7");
  EXPECT_EQ(contenu_menu("Edition1"), "Annuler la saisie de la frette[Ctrl+Z]|Rétablir[Ctrl+Y,Ctrl+Shift+Z]~");
  touche(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(note_courante->Get_Texte(), "");
  EXPECT_EQ(contenu_menu("Edition1"), "Annuler[Ctrl+Z]~|Rétablir la saisie de la frette[Ctrl+Y,Ctrl+Shift+Z]");
  touche(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(note_courante->Get_Texte(), "7");
  // Undone once more so that the second redo key has a step to restore; the "7" of the first redo
  // would otherwise prove nothing.
  touche(Qt::Key_Z, Qt::ControlModifier);
  touche(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(note_courante->Get_Texte(), "7");
  // the caption is the painted one: the shortcuts never reached the key handler
  EXPECT_EQ(fenetre->titre(), "Corvane tempo = 120");
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(RienNeSePerdFenetre, AnnulerGardeLeFeuEtLaBarreDEtatJustes) {
  demarrer();
  construire({"B B"}, {1, 2, 1});
  // The history is emptied so that the undo below meets the change of duration and not the
  // building of the measure. The repaint then brings the panel and the lights up to date before
  // they are read.
  historique_vider();
  fenetre->repeindre();
  ASSERT_EQ(panneau(0), "Mesure correcte");
  ASSERT_FALSE(fenetre->Image_feu_vert->isHidden());
  // The second half note is selected: two halves fill the four beats, a half and a whole make six.
  fenetre->ronde->click();  // B B -> B R: exceeded
  EXPECT_EQ(panneau(0), "Mesure dépassée");
  fenetre->SpeedButtonon->click();  // playing
  ASSERT_EQ(panneau(2), "Lecture");
  fenetre->findChild<QAction*>("Annuler1")->trigger();
  EXPECT_EQ(paquet_courant->Get_Duree(), "B");
  EXPECT_EQ(panneau(0), "Mesure correcte");
  EXPECT_FALSE(fenetre->Image_feu_vert->isHidden());
  EXPECT_TRUE(fenetre->Image_feu_rouge->isHidden());
  // playback stopped first
  EXPECT_EQ(panneau(2), "Edition");
  EXPECT_TRUE(fenetre->SpeedButtonoff->isChecked());
  EXPECT_TRUE(fenetre->blanche->isChecked());
  EXPECT_EQ(position(), (Position{1, 2, 1}));
}

TEST_F(RienNeSePerdFenetre, LeTempoEtLInstrumentSeDefont) {
  demarrer();
  fenetre->FormActivate();  // the MIDI output open
  sortie->messages.clear();
  QAction* lead = fenetre->findChild<QAction*>("N85Lead61");
  ASSERT_NE(lead, nullptr);
  lead->trigger();
  // Twelve values, 125 to 180 by 5, count as one step; with the instrument that makes two. One
  // undo therefore goes from 180 straight back to 120, not to 175.
  for (int t = 125; t <= 180; t += 5) fenetre->TrackBartempo->setValue(t);  // dragged
  EXPECT_EQ(historique_nombre_etapes(), 2u);
  fenetre->findChild<QAction*>("Annuler1")->trigger();
  EXPECT_EQ(panneau(3), "Tempo = 120");
  EXPECT_EQ(fenetre->TrackBartempo->value(), 120);
  EXPECT_EQ(fenetre->intervalle_timer(), 31);
  // Emptied again so that the 16 messages counted below come from the undo alone.
  sortie->messages.clear();
  fenetre->findChild<QAction*>("Annuler1")->trigger();
  EXPECT_EQ(panneau(1), " 27 - Guitar - Electric guitar (clean)");
  // the instrument reaches the output again
  ASSERT_EQ(sortie->messages.size(), 16u);
  // The low byte is the MIDI program change on the first channel, the next byte the program: 0xC0
  // + 27 * 256 = 0x1BC0.
  EXPECT_EQ(sortie->messages[0], 0xC0u + 27u * 256u);
}

TEST_F(RienNeSePerdFenetre, LaCopieSuitLesChangementsEtSEnVaAlEnregistrement) {
  const std::string f = document("morceau.cvn", 27, 120, "N");
  demarrer({f});
  EXPECT_TRUE(copies().empty());
  touche(Qt::Key_3, Qt::KeypadModifier);
  EXPECT_TRUE(garde->copie_en_attente());
  EXPECT_TRUE(copies().empty());  // not while typing
  attendre_copie();
  ASSERT_EQ(copies().size(), 1u);
  const std::string copie = lire_octets(copies()[0]);
  EXPECT_NE(copie.find("fichier=" + f + "\r\n"), std::string::npos);
  // A note is written as its string number, then its fret, on a line ended by CR LF: fret 3 on
  // string 1 gives "1 3".
  EXPECT_NE(copie.find("\r\n1 3\r\n"), std::string::npos);

  // Undone back to the state of the file: nothing to recover.
  touche(Qt::Key_Z, Qt::ControlModifier);
  // Checked without waiting: the copy goes with the undo itself, not at some later write.
  EXPECT_TRUE(copies().empty());
  touche(Qt::Key_Y, Qt::ControlModifier);
  attendre_copie();
  ASSERT_EQ(copies().size(), 1u);
  touche(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(copies().empty());
  EXPECT_NE(lire_octets(f).find("\r\n1 3\r\n"), std::string::npos);
  // The file's earlier content is a version now.
  auto liste = magasin_recuperation()->lister(historique_document());
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].sorte, SorteCopie::version);
}

TEST_F(RienNeSePerdFenetre, QuitterOuNouveauAvecDesChangementsGardentLaCopie) {
  demarrer();
  touche(Qt::Key_5, Qt::KeypadModifier);
  // There is no attendre_copie() before this click: New itself has to get the pending copy
  // written, because the document is about to be replaced.
  fenetre->SpeedButton13->click();  // New, before the copy was written
  ASSERT_EQ(copies().size(), 1u);
  EXPECT_NE(lire_octets(copies()[0]).find("\r\n1 5\r\n"), std::string::npos);
  // It is listed: a document this window no longer shows.
  garde->remplir_recuperer();
  // rfind from position 0 can match at the start only, so this tests a prefix; the rest of the
  // caption varies with the date.
  EXPECT_EQ(texte(fenetre->findChild<QAction*>("Recuperer_1")->text()).rfind("Sans titre — ", 0), 0u);

  touche(Qt::Key_8, Qt::KeypadModifier);
  fenetre->findChild<QAction*>("Quiter_menu")->trigger();  // the window closes
  // Once the window is gone the test reads the folder alone: the copy with the "5" kept by New,
  // and the one with the "8" kept on closing.
  fenetre.reset();
  EXPECT_EQ(copies().size(), 2u);
}

TEST_F(RienNeSePerdFenetre, AuDemarrageUnAvisSansBoiteNiFocusQuiPartALaPremiereTouche) {
  // Left by a program that was killed, and a damaged one.
  MagasinRecuperation ailleurs(etat(), {5'000'000, 1});
  nouveau_document();
  piste_1->Get_Mesure(1)->Get_Paquet(1)->Get_Note(2)->Set_Texte("9");
  nom_fichier = dossier.fichier("perdu.cvn");
  ailleurs.ecrire_copie(1);
  // The temporary stream closes at the end of the statement, so the damaged content is on disk
  // before the window starts and looks for copies.
  std::ofstream(etat() + "/copie-5000000-1-2.cvn") << "abîmé";
  reinitialiser_etat();

  demarrer();
  ASSERT_NE(garde->avis, nullptr);
  EXPECT_TRUE(garde->avis->isVisible());
  EXPECT_EQ(texte(garde->avis->text()),
            "2 copies de travail non enregistré ont été gardées : voir Fichier > Récupérer.");
  EXPECT_EQ(garde->avis->focusPolicy(), Qt::NoFocus);
  EXPECT_NE(QApplication::focusWidget(), garde->avis);
  // Nothing of the start-up state changed, nothing opened.
  EXPECT_EQ(fenetre->titre(), "Corvane tempo = 120");
  EXPECT_EQ(panneau(0), "Mesure incorrecte");
  EXPECT_EQ(nom_fichier, "");
  EXPECT_TRUE(paquet_courant->estVide());
  EXPECT_TRUE(messages.messages.empty());

  touche(Qt::Key_4, Qt::KeypadModifier);
  EXPECT_FALSE(garde->avis->isVisible());
  EXPECT_EQ(note_courante->Get_Texte(), "4");  // the key did its work too

  // The test fills the menu itself, as nobody opens it here. The captions are then searched in
  // pieces because they contain the date.
  garde->remplir_recuperer();
  const std::string menu = contenu_menu("Recuperer1");
  EXPECT_NE(menu.find("perdu.cvn — "), std::string::npos) << menu;
  EXPECT_NE(menu.find(" — 1 mesure|"), std::string::npos) << menu;
  EXPECT_NE(menu.find("Copie endommagée : copie-5000000-1-2.cvn"), std::string::npos) << menu;
  EXPECT_NE(menu.find("|-|Tout effacer"), std::string::npos) << menu;

  // Recovered: the killed program's work, unsaved, under its own name.
  auto* premier = fenetre->findChild<QAction*>("Recuperer_1");
  ASSERT_EQ(texte(premier->text()).rfind("perdu.cvn", 0), 0u);
  premier->trigger();
  // Measure 1, packet 1, string 2: the place where the "9" was set before the copy was written.
  EXPECT_EQ(note_a({1, 1, 2})->Get_Texte(), "9");
  EXPECT_EQ(nom_fichier, dossier.fichier("perdu.cvn"));
  EXPECT_TRUE(historique_modifie());
  EXPECT_EQ(contenu_menu("Edition1"), "Annuler la récupération du document[Ctrl+Z]|Rétablir[Ctrl+Y,Ctrl+Shift+Z]~");
  fenetre->SpeedButton15->click();  // Save: to its file, no dialog
  EXPECT_TRUE(fenetre->montres.empty());
  EXPECT_NE(lire_octets(dossier.fichier("perdu.cvn")).find("\r\n2 9\r\n"), std::string::npos);

  // What is left: the damaged copy, and the first document's, whose "4" no file holds.
  EXPECT_EQ(copies().size(), 2u);
  // "Tout effacer" asks, then removes them.
  reponse = false;
  fenetre->findChild<QAction*>("ToutEffacer1")->trigger();
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(copies().size(), 2u);
  reponse = true;
  garde->remplir_recuperer();
  fenetre->findChild<QAction*>("ToutEffacer1")->trigger();
  EXPECT_TRUE(copies().empty());
  garde->remplir_recuperer();
  EXPECT_EQ(contenu_menu("Recuperer1"), "Aucune copie gardée~|-|Tout effacer~");
}

TEST_F(RienNeSePerdFenetre, FermerPuisEnregistrerPuisRecupererLaVersionPrecedente) {
  const std::string f = document("tab.cvn", 33, 95, "B.");
  const std::string original = lire_octets(f);
  demarrer({f});
  fenetre->findChild<QAction*>("Fermer_menu")->trigger();
  fenetre->SpeedButton15->click();  // Save: the new document over tab.cvn
  // Without this check the last comparison would prove nothing: the file must have lost its
  // content before the version brings it back.
  ASSERT_NE(lire_octets(f), original);
  garde->remplir_recuperer();
  auto* version = fenetre->findChild<QAction*>("Recuperer_1");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(texte(version->text()).rfind("Version précédente de tab.cvn, ", 0), 0u) << texte(version->text());
  version->trigger();
  EXPECT_EQ(panneau(3), "Tempo = 95");
  fenetre->SpeedButton15->click();
  EXPECT_EQ(lire_octets(f), original);
  EXPECT_TRUE(messages.messages.empty());
}

TEST(LegendeCopie, CommeLeMenuLesMontre) {
  // Built as local time, to match captions that show the local hour whatever the time zone of the
  // machine.
  const std::int64_t midi = QDateTime(QDate(2025, 3, 14), QTime(14, 32)).toSecsSinceEpoch();
  const std::int64_t lendemain = midi + 24 * 3600;
  struct Cas {
    CopieGardee copie;
    std::int64_t maintenant;
    const char* legende;
  };
  // A copy shows its date even on the same day, a version only when the day differs. One measure
  // takes the singular, and an empty path reads "Sans titre". The "&" is doubled because a Qt menu
  // takes a single one as the mark of a mnemonic.
  const Cas cas[] = {
      {{"c", SorteCopie::copie, "/m/tab.cvn", midi, 5}, midi, "tab.cvn — 14/03/2025 14:32 — 5 mesures"},
      {{"c", SorteCopie::copie, "", midi, 1}, midi, "Sans titre — 14/03/2025 14:32 — 1 mesure"},
      {{"c", SorteCopie::copie, "/m/Rock & roll.cvn", midi, 2},
       midi,
       "Rock && roll.cvn — 14/03/2025 14:32 — 2 mesures"},
      {{"v", SorteCopie::version, "/m/tab.cvn", midi, -1}, midi, "Version précédente de tab.cvn, 14:32"},
      {{"v", SorteCopie::version, "/m/tab.cvn", midi, -1},
       lendemain,
       "Version précédente de tab.cvn, 14/03/2025 14:32"},
      {{"/etat/copie-1-2-3.cvn", SorteCopie::endommagee, "", midi, -1}, midi, "Copie endommagée : copie-1-2-3.cvn"},
  };
  for (const Cas& c : cas) EXPECT_EQ(texte(legende_copie(c.copie, c.maintenant)), c.legende);
}

}  // namespace
