// The layout kept between repaints never shows: after any mix of edits, by keys,
// commands, structural edits, changes made away from the selection and whole new
// tracks, with scrolling, resizing and partial sight, a repaint draws the same calls
// and records the same positions (once those out of sight are asked for, as the hit
// test does) as a repaint of a copy of the track that has never been drawn. And
// every operation of the model notes what it changes.
#include <random>
#include <sstream>

#include "document/commandes.h"
#include "document/etat.h"
#include "editor/Outils.h"
#include "editor/commandes_edition.h"
#include "editor/entrees.h"
#include "editor/mise_en_page.h"
#include "editor/navigation.h"
#include "model/duree.h"
#include "model/modifications.h"
#include "sound/lecture.h"
#include "sound/sortie_enregistreur.h"
#include "support/canevas_enregistreur.h"
#include "test_edition_outils.h"

namespace {

int au_hasard(std::mt19937& g, int bas, int haut) { return std::uniform_int_distribution<int>(bas, haut)(g); }

std::string code_au_hasard(std::mt19937& g) {
  const int t = au_hasard(g, 0, 20);
  if (t == 0) return "Z";  // unknown, from a file
  if (t == 1) return "";
  return std::string(CODES_DUREE[static_cast<std::size_t>(au_hasard(g, 0, 13))]);
}

std::string frette_au_hasard(std::mt19937& g) {
  const int t = au_hasard(g, 0, 9);
  if (t == 0) return "X";
  if (t < 4) return "";
  return std::to_string(au_hasard(g, 0, 29));
}

// Short and long tracks, wide and narrow measures, rests, packets with few or many
// notes, strings a file may give out of range.
std::shared_ptr<Cpiste> piste_au_hasard(std::mt19937& g) {
  const int cordes = au_hasard(g, 0, 5) == 0 ? au_hasard(g, 1, 12) : 6;
  auto piste = std::make_shared<Cpiste>(cordes);
  const int mesures = au_hasard(g, 0, 3) == 0 ? au_hasard(g, 1, 200) : au_hasard(g, 1, 40);
  for (int m = 0; m < mesures; ++m) {
    Cmesure* mesure = piste->ajouterMesure();
    const int nbr_paquets = au_hasard(g, 0, 10) == 0 ? au_hasard(g, 0, 64) : au_hasard(g, 1, 8);
    for (int p = 0; p < nbr_paquets; ++p) {
      CPaquet* paquet = mesure->ajouterPaquet("N");
      paquet->Set_Duree(code_au_hasard(g));
      const int notes = au_hasard(g, 0, 10) == 0 ? au_hasard(g, 0, 12) : cordes;
      for (int s = 1; s <= notes; ++s)
        paquet->ajouterNote(au_hasard(g, 0, 20) == 0 ? au_hasard(g, -3, 15) : s, frette_au_hasard(g));
    }
  }
  return piste;
}

// A copy made of new objects, which no drawing has seen; the selection's marks go
// along.
std::shared_ptr<Cpiste> copie(const Cpiste& source) {
  auto piste = std::make_shared<Cpiste>(source.Get_NbrCorde());
  for (int m = 1; m <= source.Get_NbrMesure(); ++m) {
    const Cmesure* sm = source.Get_Mesure(m);
    Cmesure* cm = piste->ajouterMesure();
    for (int p = 1; p <= sm->Get_NbrPaquet(); ++p) {
      const CPaquet* sp = sm->Get_Paquet(p);
      CPaquet* cp = cm->ajouterPaquet("N");
      cp->Set_Duree(sp->Get_Duree());
      for (int n = 1; n <= sp->Get_NbrNote(); ++n) {
        const Cnote* sn = sp->Get_Note(n);
        Cnote* cn = cp->ajouterNote(sn->Get_Corde(), sn->Get_Texte());
        cn->Set_Selection(sn->Get_Selection());
      }
    }
  }
  return piste;
}

// What a drawing did: its calls in order, the canvas it left, and the positions it
// recorded (those of a rest's notes left out: its drawing never records them).
std::vector<std::string> releve(const CanevasEnregistreur& c, const Cpiste& piste) {
  std::vector<std::string> r;
  for (const auto& l : c.lignes) {
    std::ostringstream o;
    o << "ligne " << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2 << " c" << l.couleur << " e" << l.epaisseur;
    r.push_back(o.str());
  }
  for (const auto& t : c.textes) {
    std::ostringstream o;
    o << "texte " << t.x << "," << t.y << " [" << t.texte << "] " << t.police << " " << t.taille << " c" << t.couleur
      << " f" << t.fond << " s" << static_cast<int>(t.style_fond);
    r.push_back(o.str());
  }
  std::ostringstream etat;
  etat << "etat " << c.couleur_stylo() << " " << c.epaisseur_stylo() << " " << c.couleur_brosse() << " "
       << static_cast<int>(c.style_brosse()) << " " << c.police() << " " << c.taille_police() << " "
       << c.couleur_police() << " " << c.appels;
  r.push_back(etat.str());
  for (int m = 1; m <= piste.Get_NbrMesure(); ++m) {
    const Cmesure* mesure = piste.Get_Mesure(m);
    std::ostringstream o;
    o << "mesure " << m << " " << mesure->Get_X() << "," << mesure->Get_Y() << ":";
    for (int p = 1; p <= mesure->Get_NbrPaquet(); ++p) {
      const CPaquet* paquet = mesure->Get_Paquet(p);
      o << " | " << paquet->Get_X() << "," << paquet->Get_Y();
      if (paquet->estVide()) continue;
      for (int n = 1; n <= paquet->Get_NbrNote(); ++n)
        o << " " << paquet->Get_Note(n)->Get_X() << "," << paquet->Get_Note(n)->Get_Y();
    }
    r.push_back(o.str());
  }
  return r;
}

// The positions of the notes of every rest: no drawing changes them.
std::vector<int> notes_des_silences(const Cpiste& piste) {
  std::vector<int> v;
  for (int m = 1; m <= piste.Get_NbrMesure(); ++m)
    for (int p = 1; p <= piste.Get_Mesure(m)->Get_NbrPaquet(); ++p) {
      const CPaquet* paquet = piste.Get_Mesure(m)->Get_Paquet(p);
      if (!paquet->estVide()) continue;
      for (int n = 1; n <= paquet->Get_NbrNote(); ++n) {
        v.push_back(paquet->Get_Note(n)->Get_X());
        v.push_back(paquet->Get_Note(n)->Get_Y());
      }
    }
  return v;
}

Cnote* note_au_hasard(std::mt19937& g) {
  Cmesure* m = piste_courante->Get_Mesure(au_hasard(g, 1, piste_courante->Get_NbrMesure()));
  if (m->Get_NbrPaquet() == 0) return nullptr;
  CPaquet* p = m->Get_Paquet(au_hasard(g, 1, m->Get_NbrPaquet()));
  return p->Get_NbrNote() ? p->Get_Note(au_hasard(g, 1, p->Get_NbrNote())) : nullptr;
}

// One step of what a user, a file or another command may do between two repaints.
std::string operation_au_hasard(std::mt19937& g, FenetreTest& fenetre, CanevasEnregistreur& canevas) {
  const int op = au_hasard(g, 0, 33);
  const Modificateurs aucun{};
  const Modificateurs ctrl{false, true, false};
  switch (op) {
    case 0:
      touche_enfoncee(VK_RIGHT, au_hasard(g, 0, 3) ? aucun : ctrl);
      return "Droite";
    case 1:
      touche_enfoncee(VK_LEFT, au_hasard(g, 0, 3) ? aucun : ctrl);
      return "Gauche";
    case 2:
      touche_enfoncee(VK_UP, aucun);
      return "Haut";
    case 3:
      touche_enfoncee(VK_DOWN, aucun);
      return "Bas";
    case 4:
      touche_enfoncee(VK_END, au_hasard(g, 0, 1) ? aucun : ctrl);
      return "Fin";
    case 5:
      touche_enfoncee(VK_HOME, au_hasard(g, 0, 1) ? aucun : ctrl);
      return "Debut";
    case 6:
      touche_enfoncee(VK_NUMPAD0 + au_hasard(g, 0, 9), {false, au_hasard(g, 0, 2) == 0, false});
      return "frette";
    case 7:
      touche_enfoncee(VK_X, aucun);
      return "X";
    case 8:
      touche_enfoncee(VK_R, aucun);
      return "R";
    case 9:
      touche_enfoncee(VK_C, aucun);
      return "C";
    case 10:
      touche_enfoncee(VK_ADD, aucun);
      return "+";
    case 11:
      touche_enfoncee(VK_SUBTRACT, aucun);
      return "-";
    case 12:
      touche_enfoncee(VK_MULTIPLY, aucun);
      return "*";
    case 13:
      touche_enfoncee(VK_INSERT, {true, au_hasard(g, 0, 2) == 0, false});
      return "Inser";
    case 14:
      commande_supprimer();
      return "Suppr";
    case 15:
      commande_supprimer_mesure();
      return "supprimer mesure";
    case 16:
      commande_ajouter_mesure();
      return "ajouter mesure";
    case 17:
      commande_ajouter_paquet();
      return "ajouter paquet";
    case 18:
      commande_inserer_mesure();
      return "inserer mesure";
    case 19:
      commande_duree("C");
      return "croche";
    case 20:
      touche_enfoncee(VK_SPACE, aucun);
      return "Espace";
    case 21:
      if (en_lecture) {
        paquet_suivant();
        if (en_lecture) lancer_lecture();
      }
      return "pas de lecture";
    // Changes away from the selection, as an undo or a file may bring them.
    case 22:
      if (Cnote* n = note_au_hasard(g)) n->Set_Texte(frette_au_hasard(g));
      return "texte ailleurs";
    case 23:
      if (Cnote* n = note_au_hasard(g)) n->Set_Corde(au_hasard(g, -3, 15));
      return "corde ailleurs";
    case 24: {
      Cmesure* m = piste_courante->Get_Mesure(au_hasard(g, 1, piste_courante->Get_NbrMesure()));
      if (m->Get_NbrPaquet()) m->Get_Paquet(au_hasard(g, 1, m->Get_NbrPaquet()))->Set_Duree(code_au_hasard(g));
      return "duree ailleurs";
    }
    case 25: {
      Cmesure* m = piste_courante->Get_Mesure(au_hasard(g, 1, piste_courante->Get_NbrMesure()));
      if (CPaquet* p = m->ajouterPaquet(code_au_hasard(g))) p->ajouterNote(1, frette_au_hasard(g));
      return "paquet ailleurs";
    }
    case 26: {
      Cmesure* m = piste_courante->Get_Mesure(au_hasard(g, 1, piste_courante->Get_NbrMesure()));
      if (m->Get_NbrPaquet()) {
        CPaquet* p = m->Get_Paquet(au_hasard(g, 1, m->Get_NbrPaquet()));
        p->ajouterNote(au_hasard(g, 1, 6), frette_au_hasard(g));
      }
      return "note ailleurs";
    }
    case 27:
      // A note drawn on its own somewhere else (as a test or another view may).
      if (Cnote* n = note_au_hasard(g)) n->dessiner(au_hasard(g, 0, 800), au_hasard(g, 0, 800));
      return "note dessinee seule";
    case 28: {
      // A new track in piste_1, as New and the reader put one.
      piste_1 = piste_au_hasard(g);
      reinitialiser_selection();
      return "nouvelle piste";
    }
    case 29:
      decalage_vertical += HAUTEUR_SYSTEME * au_hasard(g, -3, 3);
      return "defilement";
    case 30:
      fenetre.largeur_ = au_hasard(g, 0, 2) ? 872 : au_hasard(g, 100, 3000);
      return "largeur";
    case 31: {
      const int t = au_hasard(g, 0, 3);
      canevas.zone = t == 0   ? ZoneVisible{}
                     : t == 1 ? ZoneVisible{0, 0, 872, 566}
                              : ZoneVisible{au_hasard(g, -100, 400), au_hasard(g, -100, 600), au_hasard(g, 0, 1000),
                                            au_hasard(g, 0, 900)};
      return "zone";
    }
    case 32:
      verifier_mesures();
      return "verifier";
    default:
      dupliquer_paquet();
      return "dupliquer";
  }
}

class MiseEnPageGardee : public EditionTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    EditionTest::SetUp();
    installer_sortie_enregistreur();
  }

  void dessiner() {
    canevas.vider();
    initialiser_canevas(canevas);
    piste_1->dessiner(50, decalage_vertical);
  }

  // The same drawing of a copy never drawn, the selection pointing into the copy.
  std::vector<std::string> dessin_neuf() {
    auto neuve = copie(*piste_1);
    Cmesure* mesure = mesure_courante;
    CPaquet* paquet = paquet_courant;
    const int m = piste_1->Consulte_indice_mesure_selectionne(mesure_courante);
    const int p = m ? mesure_courante->Consulte_indice_paquet_selectionne(paquet_courant) : 0;
    if (p) {
      mesure_courante = neuve->Get_Mesure(m);
      paquet_courant = mesure_courante->Get_Paquet(p);
    }
    CanevasEnregistreur autre;
    autre.zone = canevas.zone;
    initialiser_canevas(autre);
    neuve->dessiner(50, decalage_vertical);
    mesure_courante = mesure;
    paquet_courant = paquet;
    return releve(autre, *neuve);
  }

  CanevasEnregistreur canevas;
};

TEST_P(MiseEnPageGardee, UnRepeintEgaleCeluiDuneCopieJamaisDessinee) {
  std::mt19937 g(GetParam());
  piste_1 = piste_au_hasard(g);
  ASSERT_TRUE(reinitialiser_selection());
  dessiner();
  std::string faits;
  for (int pas = 0; pas < 150 && !HasFatalFailure(); ++pas) {
    // One to three steps between two repaints.
    faits.clear();
    for (int k = au_hasard(g, 1, 3); k > 0; --k) {
      try {
        faits += operation_au_hasard(g, fenetre, canevas) + " ";
      } catch (const std::exception&) {
        faits += "(erreur) ";
      }
    }
    SCOPED_TRACE("step " + std::to_string(pas) + ": " + faits);
    const std::vector<int> silences = notes_des_silences(*piste_1);
    dessiner();
    positions_a_jour(*piste_1);
    const std::vector<std::string> garde = releve(canevas, *piste_1);
    EXPECT_EQ(notes_des_silences(*piste_1), silences);
    const std::vector<std::string> neuf = dessin_neuf();
    ASSERT_EQ(garde.size(), neuf.size());
    for (std::size_t i = 0; i < garde.size(); ++i) ASSERT_EQ(garde[i], neuf[i]) << "entry " << i;
    // The copy's objects flooded the journal: draw once more, so that the next
    // steps start from a layout that has everything kept.
    dessiner();
  }
}

INSTANTIATE_TEST_SUITE_P(Graines, MiseEnPageGardee, ::testing::Range(1u, 9u));

// On a long track, a repaint after a fret typed, here or away from the selection,
// places again only the measure that holds it, besides those in sight; after a
// scroll the measures out of sight are placed again when the hit test asks.
TEST_F(EditionTest, UnRepeintNeRefaitQueCeQuiAChange) {
  construire(repeter("N N N N", 300), {150, 2, 3});  // six measures a system
  for (int m = 1; m <= 300; ++m) piste_1->Get_Mesure(m)->Get_Paquet(1)->Get_Note(1)->Set_Texte("1");
  CanevasEnregistreur canevas;
  canevas.zone = ZoneVisible{0, 0, 872, 566};
  piste_1->dessiner(50, decalage_vertical);
  // Positions no drawing would give: only a measure placed again overwrites them.
  // Far below the window (from measure 61, y 1200) nothing is drawn.
  auto marquer = [] {
    for (int m = 61; m <= 300; ++m) piste_1->Get_Mesure(m)->Get_Paquet(1)->Get_Note(1)->placer(-1, -1);
  };
  auto replacees = [] {
    std::vector<int> v;
    for (int m = 61; m <= 300; ++m)
      if (piste_1->Get_Mesure(m)->Get_Paquet(1)->Get_Note(1)->Get_X() != -1) v.push_back(m);
    return v;
  };
  marquer();
  note_courante->Set_Texte("5");
  piste_1->dessiner(50, decalage_vertical);
  EXPECT_EQ(replacees(), std::vector<int>{150});

  // Away from the selection, when the hit test asks.
  marquer();
  piste_1->Get_Mesure(290)->Get_Paquet(3)->Get_Note(2)->Set_Texte("7");
  piste_1->dessiner(50, decalage_vertical);
  EXPECT_TRUE(replacees().empty());
  positions_a_jour(*piste_1);
  EXPECT_EQ(replacees(), std::vector<int>{290});

  // A wider measure moves those after it on its system (289 to 294), and only those.
  marquer();
  piste_1->Get_Mesure(290)->Get_Paquet(1)->Set_Duree("C");
  piste_1->dessiner(50, decalage_vertical);
  positions_a_jour(*piste_1);
  EXPECT_EQ(replacees(), (std::vector<int>{290, 291, 292, 293, 294}));

  marquer();
  piste_1->dessiner(50, decalage_vertical);
  positions_a_jour(*piste_1);
  EXPECT_TRUE(replacees().empty());

  marquer();
  decalage_vertical -= HAUTEUR_SYSTEME;
  piste_1->dessiner(50, decalage_vertical);
  EXPECT_EQ(replacees(), std::vector<int>{150});                       // the current measure's line is drawn
  EXPECT_EQ(piste_1->Get_Mesure(300)->Get_Y(), 100 + 110 * 49 - 110);  // measures have theirs
  souris_enfoncee(0, 0);
  EXPECT_EQ(replacees().size(), 240u);
  EXPECT_EQ(piste_1->Get_Mesure(300)->Get_Paquet(1)->Get_Note(1)->Get_Y(), 100 + 110 * 48);
}

// After scrolling back up, the measures that were in sight lower down are out of
// sight again: a click where they were selects what is there now.
TEST_F(EditionTest, UnClicApresUnDefilementChoisitCeQuiEstLa) {
  construire(repeter("N N N N", 60));  // six measures a system
  for (int m = 1; m <= 60; ++m) piste_1->Get_Mesure(m)->Get_Paquet(1)->Get_Note(1)->Set_Texte("1");
  CanevasEnregistreur canevas;
  canevas.zone = ZoneVisible{0, 0, 872, 566};
  decalage_vertical = 100 - 110 * 3;
  piste_1->dessiner(50, decalage_vertical);
  ASSERT_EQ(piste_1->Get_Mesure(37)->Get_Y(), 430);  // in sight
  decalage_vertical = 100;
  piste_1->dessiner(50, decalage_vertical);
  ASSERT_EQ(piste_1->Get_Mesure(19)->Get_Y(), 430);
  souris_enfoncee(82, 432);
  EXPECT_EQ(position(), (Position{19, 1, 1}));
  EXPECT_EQ(piste_1->Get_Mesure(37)->Get_Paquet(1)->Get_Note(1)->Get_Y(), 760);
}

// Every operation that changes what a note, a packet, a measure or a track holds
// notes that object; so does every new object.
TEST(JournalModifications, ChaqueOperationNoteLObjetChange) {
  EnregistreurMessages messages;
  FenetreTest fenetre;
  reinitialiser_etat();
  nouveau_document();
  Cpiste& piste = *piste_1;
  Cmesure* mesure = mesure_courante;
  CPaquet* paquet = paquet_courant;
  Cnote* note = note_courante;
  struct Cas {
    const char* nom;
    std::function<const void*()> faire;  // gives the object that must be noted
  };
  const Cas cas[] = {
      {"Cnote()", [] { return static_cast<const void*>(std::make_unique<Cnote>().get()); }},
      {"Set_Texte",
       [&] {
         note->Set_Texte("3");
         return note;
       }},
      {"Set_Corde",
       [&] {
         note->Set_Corde(2);
         return note;
       }},
      {"CPaquet()", [] { return static_cast<const void*>(std::make_unique<CPaquet>().get()); }},
      {"Set_Duree",
       [&] {
         paquet->Set_Duree("C");
         return paquet;
       }},
      {"ajouterNote",
       [&] {
         paquet->ajouterNote(6, "");
         return paquet;
       }},
      {"Cmesure()", [] { return static_cast<const void*>(std::make_unique<Cmesure>().get()); }},
      {"ajouterPaquet",
       [&] {
         mesure->ajouterPaquet("N");
         return mesure;
       }},
      {"insererPaquet",
       [&] {
         mesure->insererPaquet();
         return mesure;
       }},
      {"supprimerPaquet",
       [&] {
         mesure->supprimerPaquet(mesure->Get_Paquet(2));
         return mesure;
       }},
      {"Cpiste()", [] { return static_cast<const void*>(std::make_unique<Cpiste>(6).get()); }},
      {"ajouterMesure",
       [&] {
         piste.ajouterMesure();
         return &piste;
       }},
      {"insererMesure",
       [&] {
         piste.insererMesure(mesure_courante);
         return &piste;
       }},
      {"supprimerMesure",
       [&] {
         piste.supprimerMesure(piste.Get_Mesure(piste.Get_NbrMesure()));
         return &piste;
       }},
  };
  for (const Cas& c : cas) {
    const std::uint64_t avant = journal_modifications.version();
    const void* attendu = c.faire();
    bool vu = false;
    ASSERT_TRUE(journal_modifications.depuis(avant, [&](const void* o) { vu |= o == attendu; })) << c.nom;
    EXPECT_TRUE(vu) << c.nom;
  }
  // Too far behind: the reader is told so instead of being given part of the changes.
  const std::uint64_t avant = journal_modifications.version();
  for (std::size_t i = 0; i <= JournalModifications::TAILLE; ++i) note_courante->Set_Texte("1");
  int vus = 0;
  EXPECT_FALSE(journal_modifications.depuis(avant, [&](const void*) { ++vus; }));
  EXPECT_EQ(vus, 0);
  EXPECT_TRUE(journal_modifications.depuis(avant + 1, [&](const void*) { ++vus; }));
  EXPECT_EQ(vus, static_cast<int>(JournalModifications::TAILLE));
  reinitialiser_etat();
}

}  // namespace
