#pragma once
// Small documents and selection probes shared by the editing tests.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "document/commandes.h"
#include "document/etat.h"
#include "support/enregistreur_messages.h"
#include "support/fenetre_test.h"

struct Position {
  int mesure = 0;
  int paquet = 0;
  int note = 0;
  bool operator==(const Position&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Position& p) {
  return os << "(" << p.mesure << ", " << p.paquet << ", " << p.note << ")";
}

// Where the selection is, by position; a part that is not found is 0.
inline Position position() {
  Position p;
  if (piste_courante && mesure_courante) p.mesure = piste_courante->Consulte_indice_mesure_selectionne(mesure_courante);
  if (p.mesure && paquet_courant) p.paquet = mesure_courante->Consulte_indice_paquet_selectionne(paquet_courant);
  if (p.paquet && note_courante) p.note = paquet_courant->Consulte_indice_note_selectionne(note_courante);
  return p;
}

// Every marked note of the current track, by position.
inline std::vector<Position> notes_marquees() {
  std::vector<Position> marques;
  if (!piste_courante) return marques;
  for (int m = 1; m <= piste_courante->Get_NbrMesure(); ++m) {
    const Cmesure* mesure = piste_courante->Get_Mesure(m);
    for (int p = 1; p <= mesure->Get_NbrPaquet(); ++p) {
      const CPaquet* paquet = mesure->Get_Paquet(p);
      for (int n = 1; n <= paquet->Get_NbrNote(); ++n) {
        if (paquet->Get_Note(n)->Get_Selection()) marques.push_back({m, p, n});
      }
    }
  }
  return marques;
}

// Moves the selection (and the mark) to a position of the current track.
inline void placer(Position pos) {
  if (note_courante) note_courante->Set_Selection(false);
  mesure_courante = piste_courante->Get_Mesure(pos.mesure);
  paquet_courant = mesure_courante->Get_Paquet(pos.paquet);
  note_courante = paquet_courant->Get_Note(pos.note);
  note_courante->Set_Selection(true);
}

// A six-string document in piste_1 made of measures written as their packets'
// codes separated by spaces ("N N C."); "N/3" holds three notes instead of six,
// "N/0" none; "" is a measure without packets. Notes are empty, on strings 1, 2, ...
// The selection goes to depart.
inline void construire(const std::vector<std::string>& mesures, Position depart = {1, 1, 1}) {
  mesure_courante = nullptr;
  paquet_courant = nullptr;
  note_courante = nullptr;
  piste_1 = std::make_shared<Cpiste>(6);
  piste_courante = piste_1;
  for (const std::string& texte : mesures) {
    Cmesure* mesure = piste_1->ajouterMesure();
    std::istringstream mots(texte);
    std::string mot;
    while (mots >> mot) {
      int nombre = 6;
      if (auto barre = mot.find('/'); barre != std::string::npos) {
        nombre = std::stoi(mot.substr(barre + 1));
        mot = mot.substr(0, barre);
      }
      CPaquet* paquet = mesure->ajouterPaquet(mot);
      for (int s = 1; s <= nombre; ++s) paquet->ajouterNote(s, "");
    }
  }
  placer(depart);
}

inline std::vector<std::string> repeter(const std::string& mesure, int fois) {
  return std::vector<std::string>(static_cast<std::size_t>(fois), mesure);
}

inline std::string paquets(const std::string& code, int fois) {
  std::string texte;
  for (int i = 0; i < fois; ++i) texte += (i ? " " : "") + code;
  return texte;
}

// The codes of measure m, as construire takes them (note counts left out).
inline std::string codes(int m) {
  const Cmesure* mesure = piste_courante->Get_Mesure(m);
  std::string texte;
  for (int p = 1; p <= mesure->Get_NbrPaquet(); ++p) texte += (p > 1 ? " " : "") + mesure->Get_Paquet(p)->Get_Duree();
  return texte;
}

inline Cnote* note_a(Position pos) {
  return piste_courante->Get_Mesure(pos.mesure)->Get_Paquet(pos.paquet)->Get_Note(pos.note);
}

// A fresh editing state with a test window and a message recorder.
class EditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reinitialiser_etat();
    decalage_vertical = 100;
    nouveau_document();
    fenetre.repeints = 0;
  }
  void TearDown() override { reinitialiser_etat(); }

  // The selection invariant: the four references exist and contain one another, and
  // the current note is the one marked note.
  void verifier_selection_marquee() {
    ASSERT_TRUE(piste_courante);
    Position p = position();
    ASSERT_NE(p.mesure, 0) << "mesure_courante is not in the track";
    ASSERT_NE(p.paquet, 0) << "paquet_courant is not in mesure_courante";
    ASSERT_NE(p.note, 0) << "note_courante is not in paquet_courant";
    EXPECT_EQ(notes_marquees(), std::vector<Position>{p});
  }

  FenetreTest fenetre;
  EnregistreurMessages messages;
};
