// Whether anything is heard, bringing a lost output back, and saying once that
// playback has no sound, through the recorder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/commandes.h"
#include "document/etat.h"
#include "editor/commandes_edition.h"
#include "sound/LittleMidi.h"
#include "sound/avis_son.h"
#include "sound/lecture.h"
#include "sound/pratique.h"
#include "sound/sortie_enregistreur.h"
#include "support/enregistreur_messages.h"
#include "support/fenetre_test.h"

namespace {

class EtatSon_ : public ::testing::Test {
 protected:
  void SetUp() override {
    reinitialiser_etat();
    nouveau_document();
    sortie = &installer_sortie_enregistreur();
    midi_erreur.clear();
    installer_console_son([this](const std::string& t) { console.push_back(t); });
    installer_avis_son([this](const std::string& t) { avis.push_back(t); });
  }
  void TearDown() override {
    aides_pratique = {};
    reinitialiser_pratique();
    installer_console_son({});
    installer_avis_son({});
    midi_choisir_sortie(nullptr);
    reinitialiser_etat();
    EXPECT_TRUE(boites.messages.empty());  // never a message box
  }

  FenetreTest fenetre;
  EnregistreurMessages boites;
  SortieEnregistreur* sortie = nullptr;
  std::vector<std::string> console, avis;
};

TEST_F(EtatSon_, CeQueDitLaSortie) {
  // nothing tried yet: no verdict (the timer ticks before the window is active)
  EXPECT_EQ(midi_etat_son(), EtatSon::en_attente);
  sortie->faire_echouer(2, 0, 0, "Pas de périphérique");
  midi_ouvrir();
  EXPECT_EQ(midi_etat_son(), EtatSon::muet);
  EXPECT_EQ(midi_erreur, "Pas de périphérique (2)");

  sortie->code_ouvrir = 0;
  midi_ouvrir();
  ASSERT_TRUE(midi_ouvert);
  struct Cas {
    int code;
    EtatSon attendu;
    const char* erreur;
  };
  const Cas cas[] = {
      {0, EtatSon::joue, "avant"},
      {SortieMidi::EN_ATTENTE, EtatSon::en_attente, "avant"},
      {4, EtatSon::muet, "Perdue (4)"},
  };
  sortie->texte_erreur = "Perdue";
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.code);
    midi_erreur = "avant";
    sortie->code_etat = c.code;
    EXPECT_EQ(midi_etat_son(), c.attendu);
    EXPECT_EQ(midi_erreur, c.erreur);
  }
}

TEST_F(EtatSon_, UneSortieOuverteEstRepriseALActivationEtAuDepartDeLaLecture) {
  midi_reprendre();  // closed: nothing
  EXPECT_EQ(sortie->nbr_reprises, 0);
  midi_ouvrir();
  EXPECT_EQ(sortie->nbr_reprises, 0);
  midi_ouvrir();  // the window becomes active again
  EXPECT_EQ(sortie->nbr_ouvertures, 1);
  EXPECT_EQ(sortie->nbr_reprises, 1);

  paquet_courant->Get_Note(1)->Set_Texte("3");
  commande_lecture();  // a start
  EXPECT_EQ(sortie->nbr_reprises, 2);
  lancer_lecture();    // a strike of the timer: en_lecture is set
  commande_lecture();  // Lecture again while playing
  EXPECT_EQ(sortie->nbr_reprises, 2);
  commande_stop();
  commande_lecture();
  EXPECT_EQ(sortie->nbr_reprises, 3);
}

TEST_F(EtatSon_, PasDeSonDitUneFoisJusquAuRetourDuSon) {
  midi_ouvrir();
  sortie->texte_erreur = "Serveur parti";
  // Steps: the output's state, then a tick while stopped or a start.
  struct Pas {
    int code;
    bool lecture;
    int console, avis;  // lines said so far
  };
  const Pas pas[] = {
      {SortieMidi::EN_ATTENTE, false, 0, 0},  // still opening: nothing to say yet
      {SortieMidi::EN_ATTENTE, true, 0, 0},
      {7, false, 1, 0},                      // known while stopped: the terminal only
      {7, false, 1, 0},                      // every tick: said once
      {7, true, 1, 1},                       // playback: the notice
      {7, true, 1, 1},                       // next strike, next start: not again
      {SortieMidi::EN_ATTENTE, true, 1, 1},  // opened anew, not there yet
      {7, true, 1, 1},
      {0, false, 1, 1},  // sound is back
      {7, true, 2, 2},   // and lost again: said again
  };
  for (std::size_t i = 0; i < std::size(pas); ++i) {
    SCOPED_TRACE(i);
    sortie->code_etat = pas[i].code;
    if (pas[i].lecture) {
      commande_lecture();
    } else {
      commande_stop();
    }
    EXPECT_EQ(console.size(), static_cast<std::size_t>(pas[i].console));
    EXPECT_EQ(avis.size(), static_cast<std::size_t>(pas[i].avis));
  }
  EXPECT_EQ(console.back(), "Pas de son : Serveur parti (7)");
  EXPECT_EQ(avis.back(), "Pas de son : Serveur parti (7)");
}

TEST_F(EtatSon_, SansSortieOuverteLaRaisonEstCelleDeLOuverture) {
  sortie->faire_echouer(3, 0, 0, "Port MIDI introuvable : Synthé");
  midi_ouvrir();
  ASSERT_FALSE(midi_ouvert);
  commande_lecture();
  EXPECT_EQ(avis, std::vector<std::string>{"Pas de son : Port MIDI introuvable : Synthé (3)"});
  EXPECT_EQ(console, avis);
  EXPECT_TRUE(sortie->messages.empty());
  EXPECT_TRUE(en_lecture);  // playback runs on, silently
}

TEST_F(EtatSon_, UnDepartParUnDecompteEstSurveilleAussi) {
  midi_ouvrir();
  sortie->code_etat = 4;
  aides_pratique.decompte = true;
  commande_lecture();                  // the count-in's first click; the strike comes later
  EXPECT_EQ(sortie->nbr_reprises, 1);  // a start
  EXPECT_EQ(avis, std::vector<std::string>{"Pas de son : Erreur de la sortie d'essai (4)"});
}

}  // namespace
