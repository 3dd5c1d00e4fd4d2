// The import in the real window: Fichier > Importer..., a drop, the command line,
// the track choice, the summary that leaves the keyboard to the tablature, and a
// Save that never writes over the imported file.
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "document/commandes_fichier.h"
#include "fenetre_essai.h"
#include "import/commande_import.h"
#include "import/importation.h"
#include "import/outils_import.h"

namespace {

// The path starts from the source tree, so the tests do not depend on the directory they are run
// from.
std::string fixture(const std::string& nom) {
  return std::string(CORVANE_SOURCE_DIR) + "/tests/import/fixtures/" + nom;
}

class ImportFenetre : public FenetreReelle {
 protected:
  // A copy of a fixture in the test's folder, so that its bytes can be watched.
  std::string copie(const std::string& nom) {
    // copy_file throws when the target already exists, so a test copies a given name once.
    const std::string f = dossier.fichier(nom);
    std::filesystem::copy_file(fixture(nom), f);
    return f;
  }
  // Null until an import has shown its summary. texte_resume() dereferences it without a check, so
  // it is called only after an import that succeeded.
  QWidget* resume() const { return fenetre->findChild<QWidget*>("ResumeImport"); }
  std::string texte_resume() const { return resume()->findChild<QLabel*>("ResumeImportTexte")->text().toStdString(); }
};

TEST_F(ImportFenetre, LeMenuImporterOuvreLeFichierCommeUnNouveauDocument) {
  ouvrir();
  QMenu* menu = fenetre->findChild<QMenu*>("Fichier1");
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  QAction* importer = action("Importer_menu");
  ASSERT_NE(importer, nullptr);
  EXPECT_EQ(importer->text().toStdString(), "Importer...");
  const auto i = actions.indexOf(importer);
  // indexOf gives -1 for an action that is not in the menu; stopping here keeps the index i - 1
  // below in range.
  ASSERT_GT(i, 0);
  EXPECT_EQ(actions[i - 1]->objectName().toStdString(), "Exporter1");
  EXPECT_TRUE(actions[i + 1]->isSeparator());

  const std::string source = copie("tuxguitar.gp5");
  const std::string octets = lire_octets(source);
  QWidget* focus = QApplication::focusWidget();
  // Queues the answer to the next file dialog. The window records in montres the options of the
  // dialogs it was asked for, which is how the title, filter and proposed name are read below.
  fenetre->reponses.push_back(source);
  importer->trigger();
  ASSERT_EQ(fenetre->montres.size(), 1u);
  EXPECT_EQ(fenetre->montres[0].titre, "Importer");
  EXPECT_EQ(
      fenetre->montres[0].filtre,
      "MusicXML (*.musicxml *.xml *.mxl)|*.musicxml;*.xml;*.mxl|Guitar Pro (*.gp3 *.gp4 *.gp5)|*.gp3;*.gp4;*.gp5");
  EXPECT_TRUE(fenetre->montres[0].doit_exister);
  EXPECT_TRUE(messages.messages.empty());

  // the document is the import, at its start, unsaved
  EXPECT_EQ(piste_courante, piste_1);
  EXPECT_EQ(piste_1->Get_NbrMesure(), 4);
  EXPECT_EQ(mesure_courante, piste_1->Get_Mesure(1));
  EXPECT_EQ(note_courante->Get_Texte(), "0");
  EXPECT_TRUE(note_courante->Get_Selection());
  // The name stays empty instead of becoming that of the source; this is why Save, further down,
  // asks for a name and leaves the imported file alone.
  EXPECT_EQ(nom_fichier, "");
  EXPECT_EQ(tempo, 100);
  EXPECT_EQ(fenetre->position_tempo(), 100);
  EXPECT_EQ(panneau(3), "Tempo = 100");
  EXPECT_EQ(panneau(1), " 25 - Guitar - Acoustic guitar (steel)");

  // the summary: beside the window, not modal, and the keyboard stays where it was
  ASSERT_NE(resume(), nullptr);
  EXPECT_TRUE(resume()->isVisible());
  EXPECT_FALSE(resume()->isModal());
  EXPECT_TRUE(resume()->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), focus);
  EXPECT_EQ(texte_resume(),
            "Piste importée : 1 - Piste sans nom (6 cordes), 4 mesures, tempo 100.\n"
            "Ce qui n'a pas pu être gardé :\n"
            "- 1 changement de tempo ignoré : tempo 100 gardé");
  // a key still edits the tablature
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : fenetre.get(), Qt::Key_5,
                  Qt::KeypadModifier);
  EXPECT_EQ(note_courante->Get_Texte(), "5");

  // Save asks for a name, proposing the source's with .cvn; the source is untouched
  const std::string cible = dossier.fichier("copie.cvn");
  fenetre->reponses.push_back(cible);
  action("Enregistrer_menu")->trigger();
  ASSERT_EQ(fenetre->montres.size(), 2u);
  EXPECT_EQ(fenetre->montres[1].nom_propose, importation::nom_cvn(source));
  EXPECT_TRUE(fenetre->montres[1].confirmer_ecrasement);
  EXPECT_EQ(nom_fichier, cible);
  EXPECT_EQ(lire_octets(source), octets);
  EXPECT_NE(lire_octets(cible).find("[TAB]\r\n1 100\r\n"), std::string::npos);
  // after New, Save As proposes "tab" again
  action("Nouveau_menu")->trigger();
  action("Enregistrer_sous_menu")->trigger();
  EXPECT_EQ(fenetre->montres.back().nom_propose, "tab");
}

TEST_F(ImportFenetre, UnFichierIllisibleLaisseLeDocumentEtDitPourquoi) {
  ouvrir();
  // Kept to compare identity: a failed import must leave the same track in place, not an equal one
  // built again. The file name set next would show whether the document had been reset.
  const auto avant = piste_1;
  nom_fichier = dossier.fichier("garde.cvn");
  const std::string f = dossier.ecrire("abime.gp4", "FICHIER GUITAR PRO v4.06 tronqué");
  fenetre->reponses.push_back(f);
  action("Importer_menu")->trigger();
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0], f + " : ce n'est pas un fichier Guitar Pro 3, 4 ou 5");
  EXPECT_EQ(piste_1, avant);
  EXPECT_EQ(piste_courante, avant);
  EXPECT_EQ(nom_fichier, dossier.fichier("garde.cvn"));
  EXPECT_EQ(resume(), nullptr);
  action("Importer_menu")->trigger();  // cancelled
  EXPECT_EQ(piste_1, avant);
  EXPECT_EQ(messages.messages.size(), 1u);
}

// Three tracks, a drum kit first: the real choice dialog offers the two guitars.
TEST_F(ImportFenetre, PlusieursPistesDonnentUnChoix) {
  // The drum kit is flagged as such, on channel 10, the usual MIDI percussion channel. It comes
  // first in the file, so the guitars are offered under their numbers in the file, 2 and 3, and
  // not renumbered from 1.
  PisteGp batterie;
  batterie.batterie = true;
  batterie.canal = 10;
  PisteGp solo;
  solo.nom = "Solo";
  solo.mesures = {{TempsGp{-2, false, 0, false, {{1, 12}}}}};
  PisteGp rythme;
  rythme.nom = "Rythme";
  rythme.mesures = {{TempsGp{-2, false, 0, false, {{6, 3}}}}};
  const std::string f = dossier.ecrire("trois.gp3", Gp3::fichier(100, {batterie, solo, rythme}, {{4, 4}}));
  ouvrir();
  QStringList offertes;
  // Must be called before the trigger, which blocks in the modal dialog: the zero timer fires
  // inside the dialog's own event loop. ligne and accepter are captured by value because choisir
  // has returned by then. If no dialog is open nothing is recorded, and the first check on
  // offertes fails.
  auto choisir = [&](int ligne, bool accepter) {
    QTimer::singleShot(0, [&, ligne, accepter] {
      auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      offertes = d->comboBoxItems();
      if (accepter) {
        d->setTextValue(offertes.value(ligne));
        d->accept();
      } else {
        d->reject();
      }
    });
  };
  const auto avant = piste_1;
  choisir(1, false);
  fenetre->reponses.push_back(f);
  action("Importer_menu")->trigger();
  EXPECT_EQ(offertes, (QStringList{"2 - Solo (6 cordes)", "3 - Rythme (6 cordes)"}));
  EXPECT_EQ(piste_1, avant);  // cancelled: nothing changes

  choisir(1, true);
  fenetre->reponses.push_back(f);
  action("Importer_menu")->trigger();
  EXPECT_EQ(decrire(*piste_1), std::vector<std::string>{"R[,,,,,3]"});
  EXPECT_NE(texte_resume().find("3 - Rythme (6 cordes)"), std::string::npos);
  EXPECT_NE(texte_resume().find("- 2 autres pistes non importées"), std::string::npos);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ImportFenetre, UnFichierDeposeOuNommeAuDemarrageEstImporte) {
  const std::string gp3 = copie("tuxguitar.gp3");
  const std::string mxl = copie("musescore_tab.mxl");
  // This file, given at start-up, has tempo 90 and the one dropped later 100, so the tempo tells
  // which import the document holds.
  ouvrir({mxl});
  EXPECT_EQ(tempo, 90);
  EXPECT_EQ(nom_fichier, "");
  EXPECT_EQ(piste_1->Get_NbrMesure(), 4);
  EXPECT_EQ(paquet_courant->Get_Duree(), "N");
  EXPECT_TRUE(messages.messages.empty());

  QMimeData donnees;
  donnees.setUrls({QUrl::fromLocalFile(QString::fromStdString(gp3))});
  // The enter event comes before the drop, as in a real drag. sendEvent returns once the event is
  // handled, so the result can be read on the next line.
  QDragEnterEvent entree(QPoint(100, 200), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(fenetre.get(), &entree);
  EXPECT_TRUE(entree.isAccepted());
  QDropEvent depot(QPointF(100, 200), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(fenetre.get(), &depot);
  EXPECT_EQ(tempo, 100);
  EXPECT_EQ(decrire(*piste_1)[3], "R[,,,,,0]");

  // a document is no import: refused for dropping
  QMimeData autre;
  autre.setUrls({QUrl::fromLocalFile(QString::fromStdString(dossier.fichier("x.cvn")))});
  QDragEnterEvent refus(QPoint(100, 200), Qt::CopyAction, &autre, Qt::LeftButton, Qt::NoModifier);
  // Clears the flag first, so that an acceptance could come only from the window's handling. x.cvn
  // was not created on disk: its path is all there is to judge by.
  refus.setAccepted(false);
  QApplication::sendEvent(fenetre.get(), &refus);
  EXPECT_FALSE(refus.isAccepted());
}

}  // namespace

namespace {

// The real file dialog, read while it is open and then cancelled.
QStringList filtres_du_dialogue(QAction* a) {
  QStringList filtres;
  QTimer::singleShot(0, [&] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      // Read before reject(), which ends the modal loop and lets trigger() return. All this
      // happens inside trigger(), so the local list captured by reference is still alive.
      filtres = d->nameFilters();
      d->reject();
    }
  });
  a->trigger();
  return filtres;
}

TEST_F(ImportFenetre, LeDialogueProposeLesDeuxFamillesDeFichiers) {
  // A plain TForm1 is needed: the fixture's window answers its file dialogs from reponses, so the
  // real dialog would not be seen there.
  TForm1 vraie;
  vraie.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&vraie));
  const auto avant = piste_1;
  // These are the parts before each pattern list in the filter string checked in the first test:
  // "MusicXML (...)|*.musicxml;..." must give one entry, without the patterns after the bar. Both
  // dialogs are cancelled, so the track stays the same object.
  EXPECT_EQ(filtres_du_dialogue(vraie.findChild<QAction*>("Importer_menu")),
            (QStringList{"MusicXML (*.musicxml *.xml *.mxl)", "Guitar Pro (*.gp3 *.gp4 *.gp5)"}));
  EXPECT_EQ(filtres_du_dialogue(vraie.findChild<QAction*>("Ouvrir_menu")), QStringList{"Fichiers Corvane (*.cvn)"});
  EXPECT_EQ(piste_1, avant);
}

}  // namespace
