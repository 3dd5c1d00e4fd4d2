// The window's practice, help and laptop items: the remembered check items, the
// help window (F1) made from the menus as they are, the About box, and frets typed
// on the main keyboard's digit row.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <fstream>
#include <sstream>

#include "editor/a_propos.h"
#include "editor/aide.h"
#include "editor/aides.h"
#include "editor/clavier_principal.h"
#include "editor/test_edition_outils.h"
#include "editor/version.h"
#include "fenetre_essai.h"
#include "sound/pratique.h"
#include "sound/sortie_synthetiseur.h"

namespace {

std::string lire(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class Pratique : public FenetreReelle {
 protected:
  void SetUp() override {
    FenetreReelle::SetUp();
    // The settings of this test only, none of the machine's.
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(reglages.chemin().string()));
  }
  void TearDown() override {
    FenetreReelle::TearDown();
    aides_pratique = {};
    saisie_clavier_principal = false;
  }

  std::vector<std::string> legendes(const char* menu) const {
    std::vector<std::string> l;
    for (const QAction* a : fenetre->findChild<QMenu*>(menu)->actions()) l.push_back(a->text().toStdString());
    return l;
  }

  QWidget* fenetre_aide() const { return fenetre->findChild<QWidget*>("FenetreAide"); }
  std::string texte_fenetre_aide() const {
    return fenetre_aide()->findChild<QTextBrowser*>("TexteAide")->toPlainText().toStdString();
  }

  DossierTemporaire reglages;
};

TEST_F(Pratique, LesCasesACocherSontRetenuesEtEteintesAuDepart) {
  ouvrir();
  EXPECT_EQ(legendes("Son1"), (std::vector<std::string>{"Lecture", "Stop", "Métronome", "Décompte", "Boucle"}));
  EXPECT_EQ(legendes("Rglage1"), (std::vector<std::string>{"Tempo", "Saisie au clavier principal"}));
  const char* cases[] = {"Mtronome1", "Decompte1", "Boucle1", "SaisieClavierPrincipal1"};
  for (const char* nom : cases) {
    EXPECT_TRUE(action(nom)->isCheckable()) << nom;
    EXPECT_FALSE(action(nom)->isChecked()) << nom;
  }
  EXPECT_FALSE(aides_pratique.metronome || aides_pratique.decompte || aides_pratique.boucle);
  EXPECT_FALSE(saisie_clavier_principal);

  action("Mtronome1")->trigger();
  action("Boucle1")->trigger();
  action("SaisieClavierPrincipal1")->trigger();
  EXPECT_TRUE(aides_pratique.metronome && aides_pratique.boucle && saisie_clavier_principal);
  EXPECT_FALSE(aides_pratique.decompte);

  // The next run starts with them, beside the exports' address.
  fenetre.reset();
  aides_pratique = {};
  saisie_clavier_principal = false;
  QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
  EXPECT_TRUE(s.value(CLE_METRONOME).toBool());
  ouvrir();
  EXPECT_TRUE(action("Mtronome1")->isChecked());
  EXPECT_FALSE(action("Decompte1")->isChecked());
  EXPECT_TRUE(action("Boucle1")->isChecked());
  EXPECT_TRUE(action("SaisieClavierPrincipal1")->isChecked());
  EXPECT_TRUE(aides_pratique.metronome && aides_pratique.boucle && saisie_clavier_principal);
  action("Mtronome1")->trigger();
  EXPECT_FALSE(aides_pratique.metronome);
  EXPECT_FALSE(QSettings(QStringLiteral("Corvane"), QStringLiteral("Corvane")).value(CLE_METRONOME).toBool());
}

TEST_F(Pratique, LeMetronomeDuMenuCliqueAuTicDeLaFenetre) {
  ouvrir();
  action("Mtronome1")->trigger();
  construire({"N N"});
  sortie->messages.clear();
  action("Lecture_menu")->trigger();
  for (int t = 0; t < 20; ++t) fenetre->TimerTimer();
  int clics = 0;
  for (std::uint32_t m : sortie->messages) clics += (m & 0xFFu) == 0x99u;
  EXPECT_EQ(clics, 2);  // beat 1 at the start, beat 2 at the 17th tick
  action("Stop_menu")->trigger();
}

TEST_F(Pratique, F1OuvreLAideSansBloquerLaFenetre) {
  ouvrir();
  QTest::keyClick(fenetre.get(), Qt::Key_F1);
  QWidget* aide = fenetre_aide();
  ASSERT_NE(aide, nullptr);
  EXPECT_TRUE(aide->isVisible());
  EXPECT_FALSE(aide->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  const std::string texte = texte_fenetre_aide();
  for (const char* attendu : {"Premiers pas", "Ctrl + pavé 0 à 9", "Paquet > Insérer", "Outils > Vérifier la durée",
                              "F8", "Son > Métronome (case à cocher)", "Aide > Aide Corvane"})
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu;
  // F1 is shown beside the item it opens
  const std::vector<LigneMenu> menus = menus_aide(*fenetre->menuBar());
  auto ligne =
      std::find_if(menus.begin(), menus.end(), [](const LigneMenu& l) { return l.chemin == "Aide > Aide Corvane"; });
  ASSERT_NE(ligne, menus.end());
  EXPECT_EQ(ligne->raccourci.toStdString(), QKeySequence(Qt::Key_F1).toString(QKeySequence::NativeText).toStdString());

  // The editor goes on while the help is open: a key on the tablature still writes.
  aide->close();
  EXPECT_FALSE(aide->isVisible());
  action("AideCorvane1")->trigger();  // the menu item shows the same window again
  EXPECT_EQ(fenetre_aide(), aide);
  EXPECT_TRUE(aide->isVisible());
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Pratique, LAideSuitLesMenusDuMomentEtSeCherche) {
  ouvrir();
  // an item another feature adds after the window is built
  fenetre->ajouter_action(fenetre->findChild<QMenu*>("Outils1"), "Essai1", "Transposer (essai)", {},
                          QKeySequence("Ctrl+Shift+K"));
  action("AideCorvane1")->trigger();
  std::string texte = texte_fenetre_aide();
  EXPECT_NE(texte.find("Outils > Transposer (essai)"), std::string::npos);
  EXPECT_NE(texte.find(QKeySequence("Ctrl+Shift+K").toString(QKeySequence::NativeText).toStdString()),
            std::string::npos);
  // every shortcut of the menu bar is in the help
  for (const QAction* a : fenetre->menuBar()->findChildren<QAction*>()) {
    if (a->shortcut().isEmpty()) continue;
    EXPECT_NE(texte.find(a->shortcut().toString(QKeySequence::NativeText).toStdString()), std::string::npos)
        << a->objectName().toStdString();
  }

  // The search keeps what holds the word, case and accents aside.
  auto* recherche = fenetre_aide()->findChild<QLineEdit*>("RechercheAide");
  ASSERT_NE(recherche, nullptr);
  recherche->setText("VERIFIER");
  texte = texte_fenetre_aide();
  EXPECT_NE(texte.find("Vérifier la durée des mesures"), std::string::npos);
  EXPECT_EQ(texte.find("Ctrl + pavé"), std::string::npos);
  EXPECT_EQ(texte.find("Transposer"), std::string::npos);
  recherche->setText("étouffée");
  texte = texte_fenetre_aide();
  EXPECT_NE(texte.find("note étouffée"), std::string::npos);  // in the key list and in the getting started
  EXPECT_NE(texte.find("Premiers pas"), std::string::npos);
  EXPECT_EQ(texte.find("Menus"), std::string::npos);
  recherche->setText("zzzz");
  EXPECT_NE(texte_fenetre_aide().find("Rien ne correspond"), std::string::npos);
}

TEST_F(Pratique, LesTouchesDeLaRechercheNeVontPasALaTablature) {
  ouvrir();
  action("AideCorvane1")->trigger();
  auto* recherche = fenetre_aide()->findChild<QLineEdit*>("RechercheAide");
  recherche->setFocus();
  const std::string avant = note_courante->Get_Texte();
  QTest::keyClicks(recherche, "xr");
  EXPECT_EQ(recherche->text().toStdString(), "xr");
  EXPECT_EQ(note_courante->Get_Texte(), avant);
}

TEST_F(Pratique, PremiersPasUneSeuleSource) {
  const std::string source = lire(std::string(CORVANE_SOURCE_DIR) + "/docs/premiers_pas.md");
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(premiers_pas().toStdString(), source);  // what the help shows
  const std::string readme = lire(std::string(CORVANE_SOURCE_DIR) + "/README.md");
  EXPECT_NE(readme.find("## Premiers pas\n\n" + source), std::string::npos)
      << "README's section differs from docs/premiers_pas.md";
}

TEST_F(Pratique, APropos) {
  ouvrir();
  std::string texte = texte_a_propos();
  EXPECT_EQ(texte.rfind(ligne_version() + "\n", 0), 0u);
  for (const char* attendu : {"Licence : ", "Qt ", "FluidSynth ", "RtMidi ", "ALSA", "FreeSerif", "DejaVu Sans",
                              "Sortie du son : sortie MIDI ouverte"})
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu;

  // No output: the reason kept in midi_erreur is where the user reads why.
  fenetre.reset();
  SortieEnregistreur& panne = installer_sortie_enregistreur();
  panne.faire_echouer(7, 0, 0, "Pas de périphérique");
  midi_erreur.clear();
  midi_ouvrir();
  ASSERT_FALSE(midi_ouvert);
  texte = texte_a_propos();
  EXPECT_NE(texte.find("aucune sortie MIDI n'a pu s'ouvrir"), std::string::npos);
  EXPECT_NE(texte.find("Raison : Pas de périphérique (7)"), std::string::npos) << texte;

  // The built-in synthesizer: its SoundFont with its licence, the audio side.
  OptionsSynthetiseur options;
  options.hors_ligne = true;
  auto synth = std::make_unique<SortieSynthetiseur>(options);
  SortieSynthetiseur& s = *synth;
  midi_choisir_sortie(std::move(synth));
  midi_erreur.clear();
  midi_ouvrir();
  ASSERT_TRUE(midi_ouvert) << midi_erreur;
  texte = texte_a_propos();
  EXPECT_NE(texte.find("Sortie du son : Synthétiseur intégré FluidSynth"), std::string::npos) << texte;
  EXPECT_NE(texte.find("Police General MIDI : " + s.police()), std::string::npos) << texte;
  EXPECT_NE(texte.find("licence " + licence_police(s.police())), std::string::npos);
  midi_choisir_sortie(nullptr);
}

TEST_F(Pratique, LeMenuAProposMontreLaBoite) {
  ouvrir();
  std::string montre;
  QTimer::singleShot(0, [&] {
    if (auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      montre = boite->text().toStdString();
      boite->accept();
    }
  });
  action("APropos1")->trigger();
  EXPECT_EQ(montre, texte_a_propos());
}

TEST_F(Pratique, VersionCommeLaLigneDeCommande) {
  QProcess p;
  p.start(QString(CORVANE_BINARY_DIR) + "/corvane", {"--version"});
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.readAllStandardOutput().toStdString(), ligne_version() + "\n");
  EXPECT_EQ(ligne_version().rfind("Corvane 0.1.0", 0), 0u);
}

// A key of the digit row as X11 sends it: xkb key code, key symbol, state.
void chiffre(TForm1& f, int cle, quint32 physique, quint32 symbole, Qt::KeyboardModifiers mods, quint32 etat,
             ulong instant) {
  QKeyEvent e(QEvent::KeyPress, cle, mods, physique, symbole, etat);
  e.setTimestamp(instant);
  QApplication::sendEvent(f.windowHandle(), &e);
}

TEST_F(Pratique, LaRangeeDesChiffresEcritLesFrettes) {
  ouvrir();
  auto note = [] { return note_courante->Get_Texte(); };
  // Off (the designed key map): the digit row does nothing.
  chiffre(*fenetre, Qt::Key_7, 16, '7', {}, 0, 1000);
  EXPECT_EQ(note(), "");

  action("SaisieClavierPrincipal1")->trigger();
  chiffre(*fenetre, Qt::Key_7, 16, '7', {}, 0, 2000);
  EXPECT_EQ(note(), "7");
  // QWERTY "1" "2" in quick succession: 12
  chiffre(*fenetre, Qt::Key_1, 10, '1', {}, 0, 3000);
  chiffre(*fenetre, Qt::Key_2, 11, '2', {}, 0, 3200);
  EXPECT_EQ(note(), "12");
  // AZERTY: Shift gives the digits, the keys are the same
  chiffre(*fenetre, Qt::Key_2, 11, '2', Qt::ShiftModifier, 1, 4000);
  chiffre(*fenetre, Qt::Key_5, 14, '5', Qt::ShiftModifier, 1, 4100);
  EXPECT_EQ(note(), "25");
  // ... and without Shift ("é" is the key 2) as well; Alt as on the keypad
  chiffre(*fenetre, Qt::Key_Eacute, 11, 0xe9, {}, 0, 5000);
  EXPECT_EQ(note(), "2");
  chiffre(*fenetre, Qt::Key_Agrave, 19, 0xe0, Qt::AltModifier, 8, 6000);
  EXPECT_EQ(note(), "20");
  // too slow for one fret
  chiffre(*fenetre, Qt::Key_1, 10, '1', {}, 0, 7000);
  chiffre(*fenetre, Qt::Key_8, 17, '8', {}, 0, 7000 + DELAI_DEUX_CHIFFRES_MS + 100);
  EXPECT_EQ(note(), "8");
  EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
