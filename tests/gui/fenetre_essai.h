#pragma once
// The real main window with its file dialogs answered from a queue, and a fixture
// that gives every test a fresh editing state, a MIDI recorder and a message recorder.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/etat.h"
#include "editor/main.h"
#include "sound/sortie_enregistreur.h"
#include "support/dossier_temporaire.h"
#include "support/enregistreur_messages.h"

class TForm1Essai : public TForm1 {
 public:
  using TForm1::TForm1;

  std::optional<std::string> dialogue_ouvrir(const OptionsDialogue& o) override { return repondre(o); }
  std::optional<std::string> dialogue_enregistrer(const OptionsDialogue& o) override { return repondre(o); }

  std::deque<std::optional<std::string>> reponses;  // nothing (cancel) when empty
  std::vector<OptionsDialogue> montres;

 private:
  std::optional<std::string> repondre(const OptionsDialogue& o) {
    montres.push_back(o);
    if (reponses.empty()) return std::nullopt;
    auto r = reponses.front();
    reponses.pop_front();
    return r;
  }
};

inline const std::string INVALIDE = "Erreur à l'ouverture : ce n'est pas un fichier valable";

class FenetreReelle : public ::testing::Test {
 protected:
  void SetUp() override {
    reinitialiser_etat();
    sortie = &installer_sortie_enregistreur();
  }
  void TearDown() override {
    fenetre.reset();
    reinitialiser_etat();
  }

  // Creates the window (FormCreate runs), shows it and paints it once.
  TForm1Essai& ouvrir(const std::vector<std::string>& documents = {}) {
    fenetre = std::make_unique<TForm1Essai>(documents);
    fenetre->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));
    fenetre->repeindre();
    return *fenetre;
  }

  QAction* action(const char* nom) const {
    auto* a = fenetre->findChild<QAction*>(nom);
    EXPECT_NE(a, nullptr) << nom;
    return a;
  }
  std::string panneau(int i) const { return fenetre->StatusBar1.at(i)->text().toStdString(); }

  // A document file as the writer makes it.
  std::string document(const std::string& nom, int instrument, int tempo_fichier, const std::string& duree) {
    Cpiste p(6);
    p.instrument = instrument;
    CPaquet* paquet = p.ajouterMesure()->ajouterPaquet(duree);
    for (int s = 1; s <= 6; ++s) paquet->ajouterNote(s, s == 3 ? "5" : "");
    const int ancien = tempo;
    tempo = tempo_fichier;
    const std::string f = dossier.fichier(nom);
    p.enregistrer(f);
    tempo = ancien;
    return f;
  }

  EnregistreurMessages messages;
  DossierTemporaire dossier;
  SortieEnregistreur* sortie = nullptr;
  std::unique_ptr<TForm1Essai> fenetre;
};
