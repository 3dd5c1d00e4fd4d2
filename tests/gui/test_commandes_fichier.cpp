// New, Open, Save, Save As, Close and Quit through the window's menus and buttons,
// the command line at start, and reading failures that must not leave the failed
// file as the document's name.
#include <QToolButton>
#include <cerrno>

#include "document/commandes.h"
#include "document/commandes_fichier.h"
#include "fenetre_essai.h"
#include "platform/fichier_texte.h"

namespace {

// The answer is queued before the click because the dialog is answered while the click is being
// handled. Each queued answer serves one dialog, a dialog with none left counts as cancelled, and
// montres keeps the options of every dialog shown.
TEST_F(FenetreReelle, SaveOfANewDocumentAsksForANameThenSavesThere) {
  ouvrir();
  const std::string f = dossier.fichier("a.cvn");
  fenetre->reponses.push_back(f);
  // Read before the click, so the comparison uses the folder as it stood when the dialog opened.
  const std::string dossier_initial = dossier_initial_dialogue();
  fenetre->SpeedButton15->click();  // Save, nom_fichier empty: Save As
  ASSERT_EQ(fenetre->montres.size(), 1u);
  const OptionsDialogue& o = fenetre->montres[0];
  EXPECT_EQ(o.nom_propose, "tab");
  EXPECT_EQ(o.extension_defaut, "cvn");
  EXPECT_EQ(o.filtre, "Fichiers Corvane (*.cvn)|*.cvn");
  EXPECT_TRUE(o.confirmer_ecrasement);
  EXPECT_EQ(o.dossier_initial, dossier_initial);
  EXPECT_EQ(nom_fichier, f);
  const std::string premier = lire_octets(f);
  // The header line is 18 characters plus CR LF, hence 20: the file must begin with it and use
  // Windows line ends.
  EXPECT_EQ(premier.substr(0, 20), "[ENTETE] TABLATURE\r\n");

  // Changed straight in the model, so that the second save has something new to write: a new
  // document has instrument 27.
  piste_1->instrument = 33;
  action("Enregistrer_menu")->trigger();  // no dialog now
  EXPECT_EQ(fenetre->montres.size(), 1u);
  // The last number of the track line is the instrument. The line ends on both sides make the
  // search match that whole line and not part of a longer one.
  EXPECT_NE(lire_octets(f).find("\r\n6 1 33\r\n"), std::string::npos);
  EXPECT_TRUE(messages.messages.empty());
}

// No answer is queued, so the dialog is cancelled. The file garde.cvn is only a name here and was
// never created, which is why the folder must still be empty at the end.
TEST_F(FenetreReelle, SaveAsCancelledChangesNothing) {
  ouvrir();
  nom_fichier = dossier.fichier("garde.cvn");
  action("Enregistrer_sous_menu")->trigger();
  EXPECT_EQ(fenetre->montres.size(), 1u);
  EXPECT_EQ(nom_fichier, dossier.fichier("garde.cvn"));
  EXPECT_EQ(dossier.contenu(), "");
}

TEST_F(FenetreReelle, OpenShowsTheFileAndNamesIt) {
  // Instrument 85, tempo 90 and duration B all differ from a new document's 27, 120 and quarter
  // note, so each check below can only pass if the file was read.
  const std::string f = document("b.cvn", 85, 90, "B");
  ouvrir();
  fenetre->reponses.push_back(f);
  fenetre->SpeedButton14->click();
  ASSERT_EQ(fenetre->montres.size(), 1u);
  EXPECT_TRUE(fenetre->montres[0].doit_exister);
  EXPECT_EQ(fenetre->montres[0].filtre, "Fichiers Corvane (*.cvn)|*.cvn");
  EXPECT_EQ(fenetre->montres[0].extension_defaut, "cvn");
  EXPECT_EQ(nom_fichier, f);
  EXPECT_EQ(piste_courante, piste_1);
  EXPECT_EQ(piste_1->instrument, 85);
  EXPECT_EQ(paquet_courant->Get_Duree(), "B");
  EXPECT_TRUE(fenetre->blanche->isChecked());
  EXPECT_EQ(panneau(1), " 85 - Synth Lead - Lead 6 (voice)");
  EXPECT_EQ(panneau(3), "Tempo = 90");
  // The interval is a sixteenth of a beat in milliseconds, rounded: 60000 / 90 / 16 = 41.67, so
  // 42.
  EXPECT_EQ(fenetre->intervalle_timer(), 42);
  EXPECT_TRUE(messages.messages.empty());

  // cancelled: the document stays
  action("Ouvrir_menu")->trigger();
  // The first opening used up the only queued answer, so this second dialog returned no file.
  EXPECT_EQ(piste_1->instrument, 85);
  EXPECT_EQ(nom_fichier, f);
}

TEST_F(FenetreReelle, NewKeepsTheNameAndCloseThenSaveWritesTheNewDocumentThere) {
  const std::string f = document("c.cvn", 40, 150, "R");
  ouvrir({f});
  ASSERT_EQ(piste_1->instrument, 40);
  // Any value other than the starting 100 would do: it shows that New leaves the scroll position
  // alone.
  decalage_vertical = 320;
  fenetre->SpeedButton13->click();  // New
  EXPECT_EQ(piste_1->instrument, 27);
  EXPECT_EQ(tempo, 120);
  EXPECT_EQ(fenetre->intervalle_timer(), 31);
  EXPECT_EQ(decalage_vertical, 320);
  EXPECT_EQ(nom_fichier, f);

  // The file is opened again so that instrument 40 is back before Close. Without this, the 27
  // checked afterwards could be left over from New.
  fenetre->reponses.push_back(f);
  action("Ouvrir_menu")->trigger();
  ASSERT_EQ(piste_1->instrument, 40);
  // Forgets the Open dialog, so that the empty list checked after Save speaks for Save alone.
  fenetre->montres.clear();
  action("Fermer_menu")->trigger();
  EXPECT_EQ(piste_1->instrument, 27);
  EXPECT_EQ(piste_1->Get_NbrMesure(), 1);
  EXPECT_EQ(nom_fichier, f);
  action("Enregistrer_menu")->trigger();
  EXPECT_TRUE(fenetre->montres.empty());
  // The file held instrument 40 until now, so finding 27 proves that Save wrote the new document
  // over it.
  EXPECT_NE(lire_octets(f).find("\r\n6 1 27\r\n"), std::string::npos);
}

TEST_F(FenetreReelle, QuitClosesTheWindow) {
  ouvrir();
  action("Quiter_menu")->trigger();
  EXPECT_FALSE(fenetre->isVisible());
}

TEST_F(FenetreReelle, StartWithOneDocumentArgumentOpensIt) {
  const std::string f = document("d.cvn", 85, 100, "C");
  ouvrir({f});
  EXPECT_EQ(nom_fichier, f);
  EXPECT_EQ(piste_1->instrument, 85);
  EXPECT_EQ(tempo, 100);
  // Duration C in the file presses the eighth-note button; a window started without a document has
  // the quarter note pressed.
  EXPECT_TRUE(fenetre->croche->isChecked());
  EXPECT_EQ(fenetre->titre(), "Corvane tempo = 100");
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(FenetreReelle, StartWithTwoDocumentArgumentsOpensNothing) {
  const std::string f = document("e.cvn", 85, 100, "C");
  // The same readable file is given twice, so only the number of arguments can be the reason for
  // opening nothing.
  ouvrir({f, f});
  EXPECT_EQ(nom_fichier, "");
  EXPECT_EQ(piste_1->instrument, 27);
  EXPECT_EQ(tempo, 120);
  EXPECT_TRUE(messages.messages.empty());
}

// A failed reading must not leave its file as the document's name: a later Save
// would write the new document over it.
TEST_F(FenetreReelle, OpenOfARefusedFileLeavesNoNameSoSaveAsksAgain) {
  const std::string f = dossier.ecrire("lettre.cvn", "Bonjour\r\n");
  ouvrir();
  fenetre->reponses.push_back(f);
  action("Ouvrir_menu")->trigger();
  EXPECT_EQ(messages.messages, (std::vector<std::string>{INVALIDE}));
  EXPECT_EQ(nom_fichier, "");
  EXPECT_EQ(piste_1->Get_NbrMesure(), 1);
  EXPECT_EQ(piste_courante, piste_1);
  action("Enregistrer_menu")->trigger();  // asks, and is cancelled
  // One dialog for Open and one for Save. Had the refused name been kept, Save would have written
  // without asking, leaving the count at 1 and replacing the text checked next.
  EXPECT_EQ(fenetre->montres.size(), 2u);
  EXPECT_EQ(lire_octets(f), "Bonjour\r\n");
}

TEST_F(FenetreReelle, ReadingErrorSelectsTheTrackReadSoFarAndLeavesNoName) {
  // The second packet's note text is not a fret: the reading stops there.
  const std::string f = dossier.ecrire("coupe.cvn",
                                       "[ENTETE] TABLATURE\r\n\r\n[TAB]\r\n1 90\r\n\r\n[PISTE]\r\n6 1 33\r\n\r\n"
                                       "[MESURE]\r\n2 Signature\r\n\r\n"
                                       "[PAQUET]\r\n1 C\r\n\r\n[NOTE]\r\n1 7\r\n"
                                       "[PAQUET]\r\n1 C\r\n\r\n[NOTE]\r\n2 abc\r\n");
  // Kept to prove, after the later Save, that the damaged file was not written over.
  const std::string avant = lire_octets(f);
  ouvrir();
  fenetre->reponses.push_back(f);
  action("Ouvrir_menu")->trigger();
  EXPECT_EQ(messages.messages, (std::vector<std::string>{"'abc' n'est pas une valeur entière correcte"}));
  EXPECT_EQ(nom_fichier, "");
  ASSERT_EQ(piste_courante, piste_1);
  EXPECT_EQ(piste_1->instrument, 33);
  // The selection must land on the first note of the first measure, as after a successful reading,
  // because the editing commands work through these global pointers.
  EXPECT_EQ(mesure_courante, piste_1->Get_Mesure(1));
  EXPECT_EQ(note_courante, paquet_courant->Get_Note(1));
  EXPECT_TRUE(note_courante->Get_Selection());
  EXPECT_EQ(note_courante->Get_Texte(), "7");
  EXPECT_TRUE(fenetre->croche->isChecked());
  EXPECT_EQ(panneau(1), " 33 - Bass - Electric bass (finger)");  // repainted on the track read
  // The note that stopped the reading is emptied, so what was read saves and
  // reads back whole.
  const CPaquet* second = mesure_courante->Get_Paquet(2);
  EXPECT_EQ(second->Get_Note(1)->Get_Texte(), "");
  const std::string copie = dossier.fichier("copie.cvn");
  fenetre->reponses.push_back(copie);
  action("Enregistrer_menu")->trigger();
  // The second dialog is Save As, shown because nom_fichier was emptied by the error. The document
  // therefore goes to the copy.
  EXPECT_EQ(fenetre->montres.size(), 2u);
  EXPECT_EQ(lire_octets(f), avant);
  // Messages pile up until emptied; the first error would otherwise fail the check on reopening
  // the copy.
  messages.vider();
  fenetre->reponses.push_back(copie);
  action("Ouvrir_menu")->trigger();
  EXPECT_EQ(messages.messages, std::vector<std::string>{});
  EXPECT_EQ(nom_fichier, copie);
  // Both packets come back, including the one whose note was emptied.
  EXPECT_EQ(piste_1->Get_Mesure(1)->Get_NbrPaquet(), 2);
}

TEST_F(FenetreReelle, ReadingErrorBeforeAnyNoteGivesANewDocument) {
  // The bad number is in the measure's own line, so the track line is read (instrument 33) but no
  // measure follows it.
  const std::string f = dossier.ecrire("vide.cvn",
                                       "[ENTETE] TABLATURE\r\n\r\n[TAB]\r\n1 90\r\n\r\n[PISTE]\r\n6 1 33\r\n\r\n"
                                       "[MESURE]\r\nabc Signature\r\n");
  ouvrir();
  fenetre->reponses.push_back(f);
  action("Ouvrir_menu")->trigger();
  // The cause first, then the getter that finds no first measure.
  EXPECT_EQ(messages.messages, (std::vector<std::string>{"'abc' n'est pas une valeur entière correcte",
                                                         "Cpiste.Get_Mesure : Indice = 1 => incorrect"}));
  EXPECT_EQ(nom_fichier, "");
  ASSERT_EQ(piste_courante, piste_1);
  // 27 and not 33: the half-read track is replaced by a new document's, with one measure and a
  // six-note packet.
  EXPECT_EQ(piste_1->instrument, 27);
  EXPECT_EQ(piste_1->Get_NbrMesure(), 1);
  EXPECT_EQ(paquet_courant->Get_NbrNote(), 6);
  EXPECT_EQ(note_courante, paquet_courant->Get_Note(1));
}

TEST_F(FenetreReelle, StartWithAMissingOrRefusedFileLeavesNoName) {
  struct Cas {
    std::string fichier;
    std::string message;
  };
  const Cas cas[] = {{dossier.fichier("absent.cvn"), "Fichier introuvable"},
                     {dossier.ecrire("texte.cvn", "rien\r\n"), INVALIDE}};
  for (const Cas& c : cas) {
    messages.vider();
    ouvrir({c.fichier});
    EXPECT_EQ(messages.messages, (std::vector<std::string>{c.message})) << c.fichier;
    EXPECT_EQ(nom_fichier, "") << c.fichier;
    EXPECT_EQ(piste_courante, piste_1);
    EXPECT_EQ(piste_1->Get_NbrMesure(), 1);
    EXPECT_EQ(fenetre->titre(), "Corvane tempo = 120");
    // The document lives in globals that outlast the window, so each case needs both steps. The
    // window goes first, so that none is alive while the state it draws is reset.
    fenetre.reset();
    reinitialiser_etat();
  }
}

}  // namespace

namespace {
TEST_F(FenetreReelle, AFailedSaveShowsThePlatformsTextAndWritesNothing) {
  ouvrir();
  // The folder "absent" does not exist, so creating the file fails with ENOENT. The empty folder
  // listing below also shows that Save does not create missing folders.
  const std::string f = dossier.fichier("absent/x.cvn");
  fenetre->reponses.push_back(f);
  action("Enregistrer_sous_menu")->trigger();
  EXPECT_EQ(messages.messages, (std::vector<std::string>{texte_erreur_es(ENOENT)}));
  EXPECT_EQ(dossier.contenu(), "");
  EXPECT_EQ(piste_1->Get_NbrMesure(), 1);  // the document is untouched
}
}  // namespace
