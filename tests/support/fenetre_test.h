#pragma once
// A main window without a screen: records what the core asks of it and keeps the
// track bar's behaviour (clamp to 1..400, change handler on a new position).
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/fenetre.h"

class FenetreTest : public Fenetre {
 public:
  FenetreTest();  // installs itself as Form1
  ~FenetreTest() override;

  void repeindre() override { ++repeints; }
  int largeur() const override { return largeur_; }
  std::string titre() const override { return titre_; }
  void set_titre(const std::string& t) override { titre_ = t; }
  void set_bouton_duree(BoutonDuree b) override { bouton_ = b; }
  BoutonDuree bouton_duree() const override { return bouton_; }
  void set_pointe(bool e) override { pointe_ = e; }
  bool pointe() const override { return pointe_; }
  void set_lecture_enfoncee(bool l) override { lecture_ = l; }
  bool stop_enfonce() const override { return !lecture_; }
  void set_intervalle_timer(int ms) override { intervalle_ = ms; }
  int intervalle_timer() const override { return intervalle_; }
  void set_position_tempo(int position) override;
  int position_tempo() const override { return position_; }
  void montrer_barre_tempo(bool v) override { barre_visible_ = v; }
  bool barre_tempo_visible() const override { return barre_visible_; }
  std::optional<std::string> dialogue_ouvrir(const OptionsDialogue& o) override;
  std::optional<std::string> dialogue_enregistrer(const OptionsDialogue& o) override;
  void bip() override { ++bips; }

  // Test controls.
  int repeints = 0;
  int bips = 0;
  int largeur_ = 872;
  // Answers of the next dialogs, in order; nothing (cancel) when empty.
  std::deque<std::optional<std::string>> reponses_dialogue;
  std::vector<OptionsDialogue> dialogues_montres;

 private:
  std::string titre_ = "Corvane";
  BoutonDuree bouton_ = BoutonDuree::noire;
  bool pointe_ = false;
  bool lecture_ = false;
  int intervalle_ = 500;
  int position_ = 120;
  bool barre_visible_ = false;
  Fenetre* precedente_ = nullptr;
};
