#pragma once
// Common ground of the document tests: a fresh editing state as after start-up, a
// recorder for the messages and a temporary folder.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "document/commandes.h"
#include "document/etat.h"
#include "support/dossier_temporaire.h"
#include "support/enregistreur_messages.h"
#include "support/fenetre_test.h"

using Messages = std::vector<std::string>;

inline const std::string INVALIDE = "Erreur à l'ouverture : ce n'est pas un fichier valable";

// The lines joined with the given line end, one after the last line too.
inline std::string lignes(std::initializer_list<std::string> l, const std::string& fin = "\r\n") {
  std::string s;
  for (const auto& x : l) s += x + fin;
  return s;
}

// The state that the window's creation handler leaves.
inline void etat_de_depart() {
  reinitialiser_etat();
  decalage_vertical = 100;
  tempo = 120;
  reglage_tempo = false;
  appliquer_intervalle_timer();
  if (Form1) Form1->set_position_tempo(tempo);
  nouveau_document();
}

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { etat_de_depart(); }
  void TearDown() override { reinitialiser_etat(); }

  DossierTemporaire dossier;
  EnregistreurMessages messages;
};

// The same with a window double installed as Form1.
class DocumentFenetreTest : public DocumentTest {
 protected:
  FenetreTest fenetre;
};
