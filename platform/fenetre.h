#pragma once
// What the core (document, sound, navigation) asks of the main window. TForm1
// implements it with Qt; tests implement it with a recorder. Texts are UTF-8.
#include <optional>
#include <string>

struct OptionsDialogue {
  std::string titre;
  std::string filtre;            // "Fichiers Corvane (*.cvn)|*.cvn"
  std::string extension_defaut;  // added to a name typed without one; empty for none
  std::string dossier_initial;
  std::string nom_propose;
  bool doit_exister = false;
  bool confirmer_ecrasement = false;
};

// Duration tool buttons of group 1, in the order of the panel.
enum class BoutonDuree { quadruple_croche, triple_croche, double_croche, croche, noire, blanche, ronde };

class Fenetre {
 public:
  virtual ~Fenetre() = default;

  virtual void repeindre() = 0;     // synchronous: the paint handler has run on return
  virtual int largeur() const = 0;  // the window's outer width (872 as designed)
  virtual std::string titre() const = 0;
  virtual void set_titre(const std::string& titre) = 0;

  // Group 1: putting one down puts the six others up.
  virtual void set_bouton_duree(BoutonDuree b) = 0;
  virtual BoutonDuree bouton_duree() const = 0;
  virtual void set_pointe(bool enfonce) = 0;
  virtual bool pointe() const = 0;
  // Group 3: SpeedButtonon down while playing, SpeedButtonoff down otherwise.
  virtual void set_lecture_enfoncee(bool lecture) = 0;
  virtual bool stop_enfonce() const = 0;

  virtual void set_intervalle_timer(int ms) = 0;
  virtual int intervalle_timer() const = 0;

  // The tempo track bar, range 1..400: a position outside it is brought into range,
  // and a position different from the shown one runs TrackBartempoChange.
  virtual void set_position_tempo(int position) = 0;
  virtual int position_tempo() const = 0;
  virtual void montrer_barre_tempo(bool visible) = 0;  // shown with the focus
  virtual bool barre_tempo_visible() const = 0;

  // The chosen file name, nothing when cancelled.
  virtual std::optional<std::string> dialogue_ouvrir(const OptionsDialogue& options) = 0;
  virtual std::optional<std::string> dialogue_enregistrer(const OptionsDialogue& options) = 0;

  virtual void bip() = 0;
};

// The main window; null in batch mode and in tests that need none.
extern Fenetre* Form1;

// Repaints the main window when there is one.
void repeindre_fenetre();
