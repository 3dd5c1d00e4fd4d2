// Undo and redo of every kind of change: the saved bytes after the change, after undo
// and after redo, the selection each time, and the name the menu gives the step.
#include <functional>

#include "document/commandes.h"
#include "editor/commandes_edition.h"
#include "editor/entrees.h"
#include "editor/historique_fenetre.h"
#include "editor/navigation.h"
#include "historique_outils.h"
#include "sound/instruments.h"
#include "sound/sortie_enregistreur.h"

namespace {

// One string per measure; each packet is its duration code with its six note texts in brackets. A
// Texte also carries a tempo and an instrument, left here at their defaults, 120 and 27. The score
// offers a filled note, an empty packet, a dotted code and a dead note for the cases to work on.
const Texte AVANT = {{"N(5,,,,,) C.(,,,,,) N(,7,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)"}};
// Where a new document, a closed one and the deletion of the last measure all end, tempo and
// instrument at their defaults included.
const Texte NOUVEAU = {{"N(,,,,,)"}};

// Calls the key handler alone. To be recorded in the history, the call has to be made inside
// commande().
void touche(int code, Modificateurs m = {}) { touche_enfoncee(code, m); }

struct Changement {
  const char* nom;
  Position depart;
  // Receives the window and the temporary folder because the tempo and open cases need them; the
  // other cases ignore both.
  std::function<void(FenetreTest&, const DossierTemporaire&)> faire;
  // The whole document expected afterwards, not just the part that changed, so a side effect
  // elsewhere fails the case too.
  Texte apres;
  Position selection_apres;
  const char* libelle;
  // Kept last, so that most rows can leave it out. AVANT is defined above in the same file and is
  // therefore initialised before the table copies it.
  Texte avant = AVANT;  // the fixture, unless the case needs another one
};

// Some rows share a command and differ by where they start. commande_supprimer erases the note at
// {1, 1, 1}, which holds 5, but removes the whole packet at {1, 2, 1}, which is empty. The right
// arrow past the last packet adds a packet in measure 2, where B and N leave room (32 + 16 ticks
// of 64), and a measure after measure 3, which its R fills. What is added or inserted as a packet
// takes the duration of the current one and no notes.
const Changement CHANGEMENTS[] = {
    {"frette",
     {1, 1, 3},
     [](auto&, auto&) { touche(VK_NUMPAD0 + 4); },
     {{"N(5,,4,,,) C.(,,,,,) N(,7,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)"}},
     {1, 1, 3},
     "la saisie de la frette"},
    {"frette avec Ctrl, sur une autre",
     {2, 1, 4},
     [](auto&, auto&) { touche(VK_NUMPAD0 + 7, {.ctrl = true}); },
     {{"N(5,,,,,) C.(,,,,,) N(,7,,,,)", "B(,,,17,,5) N(,,,,,)", "R(,,,,,X)"}},
     {2, 1, 4},
     "la saisie de la frette"},
    {"X",
     {1, 2, 2},
     [](auto&, auto&) { touche(VK_X); },
     {{"N(5,,,,,) C.(,X,,,,) N(,7,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)"}},
     {1, 2, 2},
     "la saisie de la frette"},
    {"note effacee",
     {1, 1, 1},
     [](auto&, auto&) { commande_supprimer(); },
     {{"N(,,,,,) C.(,,,,,) N(,7,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)"}},
     {1, 1, 1},
     "l'effacement de la note"},
    {"duree plus longue",
     {1, 1, 1},
     [](auto&, auto&) { touche(VK_ADD); },
     {{"B(5,,,,,) C.(,,,,,) N(,7,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)"}},
     {1, 1, 1},
     "le changement de durée"},
    {"duree plus courte",
     {1, 2, 1},
     [](auto&, auto&) { commande_diminuer_duree(); },
     {{"N(5,,,,,) 2.(,,,,,) N(,7,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)"}},
     {1, 2, 1},
     "le changement de durée"},
    {"point",
     {1, 3, 2},
     [](auto&, auto&) { touche(VK_MULTIPLY); },
     {{"N(5,,,,,) C.(,,,,,) N.(,7,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)"}},
     {1, 3, 2},
     "le changement de durée"},
    {"bouton de duree",
     {1, 2, 1},
     [](auto&, auto&) { commande_duree("R"); },
     {{"N(5,,,,,) R.(,,,,,) N(,7,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)"}},
     {1, 2, 1},
     "le changement de durée"},
    {"paquet insere",
     {1, 2, 4},
     [](auto&, auto&) { commande_inserer_paquet(); },
     {{"N(5,,,,,) C.(,,,,,) C.(,,,,,) N(,7,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)"}},
     {1, 2, 4},
     "l'insertion du paquet"},
    {"paquet supprime",
     {1, 2, 1},
     [](auto&, auto&) { commande_supprimer(); },
     {{"N(5,,,,,) N(,7,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)"}},
     {1, 2, 1},
     "la suppression du paquet"},
    {"paquet duplique",
     {1, 1, 2},
     [](auto&, auto&) { touche(VK_C); },
     {{"N(5,,,,,) C.(,,,,,) N(,7,,,,) N(5,,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)"}},
     {1, 4, 2},
     "la duplication du paquet"},
    {"paquet vide",
     {2, 1, 4},
     [](auto&, auto&) { touche(VK_R); },
     {{"N(5,,,,,) C.(,,,,,) N(,7,,,,)", "B(,,,,,) N(,,,,,)", "R(,,,,,X)"}},
     {2, 1, 4},
     "l'effacement du paquet"},
    {"paquet ajoute",
     {2, 1, 1},
     [](auto&, auto&) { commande_ajouter_paquet(); },
     {{"N(5,,,,,) C.(,,,,,) N(,7,,,,)", "B(,,,3,,5) N(,,,,,) B(,,,,,)", "R(,,,,,X)"}},
     {2, 3, 1},
     "l'ajout du paquet"},
    {"paquet ajoute par la fleche",
     {2, 2, 3},
     [](auto&, auto&) { touche(VK_RIGHT); },
     {{"N(5,,,,,) C.(,,,,,) N(,7,,,,)", "B(,,,3,,5) N(,,,,,) N(,,,,,)", "R(,,,,,X)"}},
     {2, 3, 3},
     "l'ajout du paquet"},
    {"mesure inseree",
     {2, 1, 5},
     [](auto&, auto&) { commande_inserer_mesure(); },
     {{"N(5,,,,,) C.(,,,,,) N(,7,,,,)", "N(,,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)"}},
     {2, 1, 5},
     "l'insertion de la mesure"},
    {"mesure ajoutee",
     {3, 1, 6},
     [](auto&, auto&) { commande_ajouter_mesure(); },
     {{"N(5,,,,,) C.(,,,,,) N(,7,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)", "R(,,,,,)"}},
     {4, 1, 6},
     "l'ajout de la mesure"},
    {"mesure ajoutee par la fleche",
     {3, 1, 6},
     [](auto&, auto&) { touche(VK_RIGHT); },
     {{"N(5,,,,,) C.(,,,,,) N(,7,,,,)", "B(,,,3,,5) N(,,,,,)", "R(,,,,,X)", "R(,,,,,)"}},
     {4, 1, 6},
     "l'ajout de la mesure"},
    {"mesure supprimee",
     {2, 2, 1},
     [](auto&, auto&) { commande_supprimer_mesure(); },
     {{"N(5,,,,,) C.(,,,,,) N(,7,,,,)", "R(,,,,,X)"}},
     {2, 1, 1},
     "la suppression de la mesure"},
    {"derniere mesure supprimee",
     {1, 1, 1},
     [](auto&, auto&) { commande_supprimer_mesure(); },
     NOUVEAU,
     {1, 1, 1},
     "la suppression de la mesure",
     {{"B(3,,,,,)"}, 90, 40}},
    {"instrument",
     {1, 3, 2},
     [](auto&, auto&) { choisir_instrument(85); },
     {AVANT.mesures, 120, 85},
     {1, 3, 2},
     "le changement d'instrument"},
    {"tempo",
     {1, 3, 2},
     [](FenetreTest& f, auto&) { f.set_position_tempo(90); },
     {AVANT.mesures, 90},
     {1, 3, 2},
     "le changement de tempo"},
    {"nouveau",
     {2, 1, 6},
     [](auto&, auto&) { commande_nouveau(); },
     NOUVEAU,
     {1, 1, 1},
     "le nouveau document",
     {AVANT.mesures, 150, 30}},
    {"fermeture", {2, 1, 6}, [](auto&, auto&) { commande_fermer(); }, NOUVEAU, {1, 1, 1}, "la fermeture du document"},
    {"ouverture",
     {3, 1, 6},
     [](FenetreTest& f, const DossierTemporaire& d) {
       // The answer must be queued before the command runs, since the open dialog takes its path
       // from this list. The file is written from the same text as the expected result, so both
       // describe one document.
       f.reponses_dialogue.push_back(d.ecrire("autre.cvn", octets_texte({{"C(,2,,,,) R(,,,,,)"}, 100, 40}, d)));
       commande_ouvrir();
     },
     {{"C(,2,,,,) R(,,,,,)"}, 100, 40},
     {1, 1, 1},
     "l'ouverture du document"},
};

void PrintTo(const Changement& c, std::ostream* os) { *os << c.nom; }

class ChaqueChangement : public HistoriqueTest, public ::testing::WithParamInterface<Changement> {
 protected:
  void SetUp() override {
    // The override replaces the fixture's own set-up, which therefore has to be called by hand,
    // and first.
    HistoriqueTest::SetUp();
    // Sends the sound output to a recorder, so that cases such as the instrument change need no
    // real MIDI device.
    sortie = &installer_sortie_enregistreur();
  }
  SortieEnregistreur* sortie = nullptr;
};

// Compares whole saved documents as bytes, so undo and redo have to restore everything that
// reaches the file. What does not reach it, namely selection, file name, timer and track bar, is
// checked separately.
TEST_P(ChaqueChangement, AnnulerRendLAvantEtRetablirLApres) {
  const Changement& c = GetParam();
  charger(c.avant, c.depart);
  const std::string avant = octets_document(dossier);
  const std::string nom_avant = nom_fichier;
  const std::string apres = octets_texte(c.apres, dossier);
  // A row whose two states were equal would pass the undo checks without proving anything, so it
  // stops here.
  ASSERT_NE(avant, apres);
  EXPECT_EQ(historique_libelle_annuler(), "");

  // Goes through commande() so that the change becomes a step; the single call must give exactly
  // one.
  commande([&] { c.faire(fenetre, dossier); });
  EXPECT_EQ(octets_document(dossier), apres);
  EXPECT_EQ(position(), c.selection_apres);
  EXPECT_EQ(historique_nombre_etapes(), 1u);
  EXPECT_EQ(historique_libelle_annuler(), c.libelle);
  // Taken after the change because opening or starting a document may change the name, and redo
  // must bring back that same name.
  const std::string nom_apres = nom_fichier;

  commande(commande_annuler);
  EXPECT_EQ(octets_document(dossier), avant);
  EXPECT_EQ(position(), c.depart);
  verifier_selection_marquee();
  EXPECT_EQ(nom_fichier, nom_avant);
  // Restoring the tempo value alone is not enough: the timer and the track bar have to follow it,
  // as in the row that starts at 90.
  EXPECT_EQ(fenetre.intervalle_timer(), intervalle_pour_tempo(c.avant.tempo));
  EXPECT_EQ(fenetre.position_tempo(), c.avant.tempo);
  EXPECT_EQ(historique_libelle_retablir(), c.libelle);
  // There was one step, so one undo must exhaust the history.
  EXPECT_FALSE(historique_peut_annuler());

  commande(commande_retablir);
  EXPECT_EQ(octets_document(dossier), apres);
  EXPECT_EQ(position(), c.selection_apres);
  verifier_selection_marquee();
  EXPECT_EQ(nom_fichier, nom_apres);
  EXPECT_EQ(fenetre.position_tempo(), c.apres.tempo);
  EXPECT_FALSE(historique_peut_retablir());
  EXPECT_TRUE(messages.messages.empty());
}

// GoogleTest accepts only letters, digits and underscores in these names, so "paquet insere"
// becomes paquet_insere. Two rows must not reduce to the same name.
INSTANTIATE_TEST_SUITE_P(Table, ChaqueChangement, ::testing::ValuesIn(CHANGEMENTS),
                         [](const ::testing::TestParamInfo<Changement>& i) {
                           std::string n;
                           // Names in the table stay in plain ASCII, since isalnum is not defined
                           // for a negative char; the accents are kept to the labels.
                           for (const char* c = i.param.nom; *c; ++c) n += std::isalnum(*c) ? *c : '_';
                           return n;
                         });

using Historique = HistoriqueTest;

TEST_F(Historique, UnSilenceInsereAcoteDUnSilencePareilEstUneInsertion) {
  // Equal packets side by side: the selection tells which one came.
  charger({{"N(3,,,,,) C(,,,,,) C(,,,,,) N(,,,,,4)"}}, {1, 3, 2});
  // Gives N C C C N. Three equal rests in a row mean the codes alone cannot show which one is new.
  commande(commande_inserer_paquet);
  EXPECT_EQ(historique_libelle_annuler(), "l'insertion du paquet");
  commande([] { placer({1, 2, 1}); });
  commande(commande_supprimer);  // the first of three equal rests
  EXPECT_EQ(historique_libelle_annuler(), "la suppression du paquet");
  commande(commande_annuler);
  EXPECT_EQ(position(), (Position{1, 2, 1}));
  // Each undo returns to the selection its own step started from, packet 2 for the deletion and
  // packet 3 for the insertion, although the rests look alike.
  commande(commande_annuler);
  EXPECT_EQ(position(), (Position{1, 3, 2}));
  EXPECT_EQ(codes(1), "N C C N");
  // Redo offers the step undone last, which is the older of the two.
  EXPECT_EQ(historique_libelle_retablir(), "l'insertion du paquet");
}

TEST_F(Historique, UneCommandeQuiNeChangeRienNAjouteRien) {
  charger(AVANT, {1, 1, 1});
  // The entries run in order on one document, so each starts from the selection the one before
  // left; those that need a given note place themselves first.
  const std::function<void()> rien[] = {
      [] { touche(VK_RIGHT); },
      [] { touche(VK_DOWN); },
      [] { commande_navigation(derniere_mesure); },
      [] {
        placer({1, 1, 1});
        touche(VK_NUMPAD0 + 5);  // the note already holds 5
      },
      [] {
        placer({1, 2, 1});
        touche(VK_R);  // a rest emptied
      },
      [] { verifier_mesures(); },
      [] { commande_lecture(); },
      [] { commande_stop(); },
      [] { choisir_instrument(27); },
      [] { touche(VK_ESCAPE); },
  };
  for (const auto& f : rien) commande(f);
  // Moving the selection and playing both change the editor's state, but only a change to the
  // document counts as a step.
  EXPECT_EQ(historique_nombre_etapes(), 0u);
  EXPECT_FALSE(historique_peut_annuler());
  EXPECT_FALSE(historique_modifie());
}

TEST_F(Historique, UneToucheTenueQuiRecritLaMemeFretteEstUneEtape) {
  charger(AVANT, {1, 2, 3});
  // The first key writes 7 and the other seven find it already there.
  for (int i = 0; i < 8; ++i) commande([] { touche(VK_NUMPAD0 + 7); });  // auto-repeat
  EXPECT_EQ(historique_nombre_etapes(), 1u);
  commande(commande_annuler);
  EXPECT_EQ(note_courante->Get_Texte(), "");
  EXPECT_FALSE(historique_peut_annuler());
}

TEST_F(Historique, DeuxChiffresDeSuiteDansUneNoteSontUneSaisie) {
  charger(AVANT, {1, 2, 3});
  commande([] { touche(VK_NUMPAD0 + 1); });
  commande([] { touche(VK_NUMPAD0 + 2); });  // "12" typed as two digits
  EXPECT_EQ(historique_nombre_etapes(), 1u);
  // A digit replaces the text and is not appended to it, so 1 then 2 leaves "2". Both still form
  // one step, and its undo goes back to the empty note, not to "1".
  EXPECT_EQ(note_courante->Get_Texte(), "2");
  commande(commande_annuler);
  EXPECT_EQ(note_courante->Get_Texte(), "");
  // A fret, then the old one again: no change left, no step.
  commande([] { placer({1, 1, 1}); });  // it holds 5
  commande([] { touche(VK_NUMPAD0 + 8); });
  commande([] { touche(VK_NUMPAD0 + 5); });
  // 5 to 8 opens a step and 8 to 5 brings the note back to where that step began, so the step is
  // dropped.
  EXPECT_EQ(historique_nombre_etapes(), 0u);
  EXPECT_FALSE(historique_modifie());
  // Erasing is a change of its own.
  commande([] { touche(VK_NUMPAD0 + 8); });
  // Same note as the 8 just typed, yet not merged with it: two undos are needed to reach 5 again.
  commande(commande_supprimer);
  EXPECT_EQ(historique_libelle_annuler(), "l'effacement de la note");
  commande(commande_annuler);
  commande(commande_annuler);
  EXPECT_EQ(note_courante->Get_Texte(), "5");
  // Another note in between: two entries.
  commande([] { touche(VK_NUMPAD0 + 8); });
  commande([] { touche(VK_DOWN); });
  commande([] { touche(VK_NUMPAD0 + 9); });
  // The position counts the steps now done: the 8 and the 9, kept apart by the move between them.
  EXPECT_EQ(historique_position(), 2u);
}

TEST_F(Historique, LaBarreDeTempoQuiBougeEstUneSeuleEtape) {
  charger(AVANT);
  // Forty moves, from 121 to 160, each through its own commande().
  for (int t = 121; t <= 160; ++t) commande([&] { fenetre.set_position_tempo(t); });
  EXPECT_EQ(historique_nombre_etapes(), 1u);
  EXPECT_EQ(tempo, 160);
  commande(commande_annuler);
  // Undo jumps to the tempo before the first move, not to 159.
  EXPECT_EQ(tempo, 120);
  // 60000 / 120 = 500 ms a beat, over 16 ticks 31.25, cut to 31.
  EXPECT_EQ(fenetre.intervalle_timer(), 31);
  // moved there and back: no step at all
  commande(commande_retablir);
  commande([&] { fenetre.set_position_tempo(200); });
  commande([&] { fenetre.set_position_tempo(160); });
  // Still the one step from 120 to 160.
  EXPECT_EQ(historique_nombre_etapes(), 1u);
  // another change in between ends the settled change
  commande([] { touche(VK_X); });
  commande([&] { fenetre.set_position_tempo(170); });
  // Tempo, X, tempo: the change to 170 cannot join the first step because the X lies between them.
  EXPECT_EQ(historique_nombre_etapes(), 3u);
}

TEST_F(Historique, UnNouveauDocumentPareilAuPrecedentNAjouteRienEtNeCoupePasLHistoire) {
  charger(AVANT, {2, 1, 6});
  const std::string debut = octets_document(dossier);
  commande(commande_nouveau);
  commande([] { touche(VK_NUMPAD0 + 5); });
  commande(commande_supprimer);  // back to an untouched new document, two steps later
  commande(commande_fermer);     // the same document again: no step
  // The new document, the fret and its erasure. Closing adds none because the erasure already left
  // the document as a new one.
  EXPECT_EQ(historique_nombre_etapes(), 3u);
  while (historique_peut_annuler()) commande(commande_annuler);
  EXPECT_EQ(octets_document(dossier), debut);
  EXPECT_EQ(position(), (Position{2, 1, 6}));
  while (historique_peut_retablir()) commande(commande_retablir);
  // All three steps can be redone, which shows that the closing without effect did not break the
  // chain.
  EXPECT_EQ(historique_position(), 3u);
}

TEST_F(Historique, MilleEtapesEtPlusSeDefontJusquAuDebut) {
  charger(AVANT, {1, 2, 1});
  const std::string debut = octets_document(dossier);
  for (int i = 0; i < 1200; ++i) {
    // The digit changes at every turn and Ctrl adds 10 on every third. A note met again six turns
    // later gets a digit shifted by 6, so it never receives the fret it already holds, which would
    // add no step.
    commande([&] { touche(VK_NUMPAD0 + i % 10, {.ctrl = i % 3 == 0}); });
    commande([] { touche(VK_DOWN); });  // frets in one note in a row would be one entry
  }
  EXPECT_EQ(historique_nombre_etapes(), 1200u);
  int annulees = 0;
  // Counts the undos instead of trusting the number of steps, so a limit on the history's length
  // would show here.
  while (historique_peut_annuler()) {
    commande(commande_annuler);
    ++annulees;
  }
  EXPECT_EQ(annulees, 1200);
  EXPECT_EQ(octets_document(dossier), debut);
  EXPECT_EQ(position(), (Position{1, 2, 1}));
}

TEST_F(Historique, UneNouvelleEtapeEffaceLesRetablissements) {
  charger(AVANT);
  commande([] { touche(VK_NUMPAD0 + 1); });
  commande([] { touche(VK_DOWN); });
  commande([] { touche(VK_NUMPAD0 + 2); });
  commande(commande_annuler);
  // The undo left one step to redo; this new one, made in the same note, takes its place.
  commande([] { touche(VK_X); });
  EXPECT_FALSE(historique_peut_retablir());
  commande(commande_annuler);
  // The first undo removes the X, this one the 1 typed before it.
  commande(commande_annuler);
  EXPECT_EQ(note_a({1, 1, 1})->Get_Texte(), "5");
}

TEST_F(Historique, LEnregistrementEstUnPointDeLHistoire) {
  charger(AVANT, {1, 2, 1});
  EXPECT_FALSE(historique_modifie());
  commande([] { touche(VK_NUMPAD0 + 3); });
  EXPECT_TRUE(historique_modifie());
  commande(commande_enregistrer);  // nom_fichier is the fixture's file
  EXPECT_FALSE(historique_modifie());
  EXPECT_TRUE(historique_peut_annuler());  // the history survives the save
  commande(commande_annuler);
  // Being modified means differing from the saved file, so undoing past the save counts as a
  // change.
  EXPECT_TRUE(historique_modifie());  // the file holds the fret now
  commande(commande_retablir);
  EXPECT_FALSE(historique_modifie());
  // Typed in the note that already got the 3, but it has to be a separate step: the next undo must
  // stop at the saved 3 and not pass over it.
  commande([] { touche(VK_NUMPAD0 + 4); });
  EXPECT_TRUE(historique_modifie());
  commande(commande_annuler);
  EXPECT_FALSE(historique_modifie());
  // Save As elsewhere: the state saved to the first file is not this file's.
  commande(commande_annuler);
  fenetre.reponses_dialogue.push_back(dossier.fichier("ailleurs.cvn"));
  // Saved here without the 3, so the saved point moves to the state before that step.
  commande(commande_enregistrer_sous);
  EXPECT_FALSE(historique_modifie());
  commande(commande_retablir);
  // Redo brings back the 3, which the first file holds but the new one does not.
  EXPECT_TRUE(historique_modifie());
}

TEST_F(Historique, UnNouveauDocumentNeContientRienAPerdre) {
  charger(AVANT, {1, 2, 1});
  commande([] { touche(VK_X); });
  commande(commande_nouveau);
  EXPECT_FALSE(historique_modifie());
  // Identifies the document across undo and redo: going back gives another number, and redo gives
  // this one again.
  const int nouveau = historique_document();
  commande(commande_annuler);
  EXPECT_TRUE(historique_modifie());  // back to the edited document, still unsaved
  EXPECT_NE(historique_document(), nouveau);
  EXPECT_EQ(note_courante->Get_Texte(), "X");
  commande(commande_retablir);
  EXPECT_EQ(historique_document(), nouveau);
}

TEST_F(Historique, AnnulerPendantLaLectureLArreteDAbord) {
  charger(AVANT, {1, 1, 1});
  commande([] { touche(VK_NUMPAD0 + 2); });
  commande(commande_lecture);
  // If playback had not started, the checks after the undo would pass without testing that it
  // stops.
  ASSERT_TRUE(en_lecture);
  commande(commande_annuler);
  EXPECT_FALSE(en_lecture);
  EXPECT_TRUE(fenetre.stop_enfonce());
  EXPECT_EQ(note_a({1, 1, 1})->Get_Texte(), "5");
  EXPECT_EQ(position(), (Position{1, 1, 1}));
}

TEST_F(Historique, AnnulerMontreLaDureeDuPaquetCourant) {
  charger(AVANT, {1, 3, 1});
  commande([] { touche(VK_ADD); });  // N -> B
  // Done outside commande(), so that selection and buttons are both wrong for the step about to be
  // undone and undo has to correct them.
  placer({1, 2, 1});                 // a "C." packet
  affiche_duree("C.");
  commande(commande_annuler);
  EXPECT_EQ(position(), (Position{1, 3, 1}));
  EXPECT_EQ(fenetre.bouton_duree(), BoutonDuree::noire);
  EXPECT_FALSE(fenetre.pointe());
  // Only a lower bound, because the count is not cleared and earlier commands may have added to
  // it.
  EXPECT_GE(fenetre.repeints, 1);
}

TEST_F(Historique, UnDocumentChangeHorsDeLHistoireNEstJamaisAbime) {
  charger(AVANT, {1, 1, 1});
  commande([] { touche(VK_NUMPAD0 + 9); });
  // changed by code that does not go through a command
  commande_supprimer_mesure();
  // Measure 1, which held the 9, is now gone, so the recorded step no longer matches the document.
  const std::string maintenant = octets_document(dossier);
  commande(commande_annuler);
  EXPECT_EQ(octets_document(dossier), maintenant);
  // The step that could not be applied must not be offered again.
  EXPECT_FALSE(historique_peut_annuler());
  verifier_selection_marquee();
}

TEST_F(Historique, UnePasEstQuelquesKiloOctets) {
  // A full measure of 64 packets: one fret costs two coded copies of it.
  charger({{paquets("4(1,2,3,4,5,6)", 64)}}, {1, 30, 3});
  commande([] { touche(VK_NUMPAD0 + 9); });
  // Two copies of 64 packets reach 8192 bytes at 64 bytes a packet, so a coded packet has to stay
  // below that.
  EXPECT_LT(historique_octets(), 8u * 1024);
}

}  // namespace
