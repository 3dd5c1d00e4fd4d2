#pragma once
// Nothing lost, in the window: the "Édition" menu with undo and redo, the recovery
// copy written a short time after each change, "Fichier > Récupérer" and the notice
// at start-up that copies are waiting there. The program installs it on its window
// (app/corvane.cpp); the history itself is document/historique.*, the store of
// copies and versions document/recuperation.*.
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/historique.h"
#include "document/recuperation.h"

class QAction;
class QMenu;
class QTimer;
class TForm1;

// Undo and redo as commands: playback stops first; then the step goes back (or comes
// again), the instrument reaches the MIDI output if it changed, the duration buttons
// show the current packet and the window repaints.
void commande_annuler();
void commande_retablir();

// The caption of an entry of "Récupérer" ("tab.cvn — 14/03/2025 14:32 — 5 mesures",
// "Version précédente de tab.cvn, 14:32"); now is the time it is shown at.
QString legende_copie(const CopieGardee& copie, std::int64_t maintenant);

class RienNeSePerd : public QObject {
  Q_OBJECT

 public:
  // Debounce of the recovery copy: written once the document has rested this long
  // after a change, and never later than the longest wait after the first change
  // not yet written.
  static constexpr std::chrono::milliseconds REPOS{1000};
  static constexpr std::chrono::milliseconds ATTENTE_MAX{4000};
  // Past the longest wait, a copy that takes long to write (a very large document)
  // waits for the first pause in the typing this long rather than delay a key.
  static constexpr std::chrono::milliseconds PAUSE{200};
  static constexpr std::chrono::milliseconds ECRITURE_LONGUE{15};

  RienNeSePerd(TForm1& fenetre, const std::string& dossier);
  ~RienNeSePerd() override;

  // Writes the pending copy now (before the program ends, before the document is
  // replaced).
  void ecrire_en_attente();
  // The same, from exit() while the window still runs: no Qt, no exception.
  void ecrire_avant_sortie() noexcept;
  bool copie_en_attente() const { return attente_depuis_.has_value(); }
  // Fills "Récupérer" from the store (done each time it opens).
  void remplir_recuperer();
  void actualiser_edition();

  QAction* annuler = nullptr;
  QAction* retablir = nullptr;
  QMenu* edition = nullptr;
  QMenu* recuperer = nullptr;
  QPointer<QLabel> avis;  // the start-up notice; null when there was nothing to say
  // Asks before "Tout effacer" removes every kept file (tests answer it).
  std::function<bool(const QString& question)> confirmer;

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void sur_historique(bool avant_remplacement);
  void planifier();
  void ecrire();
  void surveiller_sortie();
  void tout_effacer();
  void placer_avis();

  TForm1& fenetre_;
  // The drawing area, which the window destroys before this object: events of its
  // end still come through the filter.
  QPointer<QWidget> zone_;
  QTimer* minuterie_ = nullptr;
  std::optional<std::chrono::steady_clock::time_point> attente_depuis_;
  int document_en_attente_ = 0;
  std::chrono::steady_clock::duration duree_ecriture_{};  // of the last copy written
  bool erreur_dite_ = false;
  ObservateurHistorique precedent_;
};

// Installs it on the window, with the state folder (dossier_etat_corvane() by
// default) as the store's folder. The object belongs to the window.
RienNeSePerd* installer_historique(TForm1& fenetre, const std::string& dossier = dossier_etat_corvane());
