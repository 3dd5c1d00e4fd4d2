#include "editor/menu_exports.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <filesystem>
#include <memory>

#include "document/commandes.h"
#include "document/etat.h"
#include "editor/arret_signal.h"
#include "editor/main.h"
#include "export/audio.h"
#include "export/document_exporte.h"
#include "export/midi.h"
#include "export/musicxml.h"
#include "export/pdf.h"
#include "platform/erreurs.h"
#include "platform/fenetre.h"
#include "platform/message.h"

namespace {

QWidget* parent_dialogue() { return dynamic_cast<QWidget*>(Form1); }

// The name the dialog proposes: the document's, else the one Save As proposes.
std::string nom_propose() {
  const std::string nom = std::filesystem::path(nom_fichier).stem().string();
  return nom.empty() ? "tab" : nom;
}

// While a long export runs, the pointer says so.
class CurseurAttente {
 public:
  CurseurAttente() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      actif_ = true;
    }
  }
  ~CurseurAttente() {
    if (actif_) QApplication::restoreOverrideCursor();
  }
  CurseurAttente(const CurseurAttente&) = delete;
  CurseurAttente& operator=(const CurseurAttente&) = delete;

 private:
  bool actif_ = false;
};

using Ecrivain = void (*)(const DocumentExporte&, const std::string&);

void exporter(const char* filtre, const char* extension, Ecrivain ecrire) {
  if (!piste_courante || !Form1) return;
  OptionsDialogue o;
  o.filtre = filtre;
  o.extension_defaut = extension;
  o.dossier_initial = dossier_initial_dialogue();
  o.nom_propose = nom_propose();
  o.confirmer_ecrasement = true;
  auto nom = Form1->dialogue_enregistrer(o);
  if (!nom) return;
  // Keeps the track alive even if a message box lets something replace it.
  std::shared_ptr<Cpiste> piste = piste_courante;
  try {
    CurseurAttente attente;
    ecrire(DocumentExporte{*piste, tempo, titre_document(nom_fichier)}, *nom);
  } catch (const ErreurES& e) {
    afficher_erreur(e);
  } catch (const ErreurExport& e) {
    afficher_message(e.what());
  }
}

// Rendering a long piece takes a while: a progress box says how far it is and can
// stop it, and the window keeps repainting meanwhile. The box is application-modal
// so that nothing edits the document while it is being read.
void wav(const DocumentExporte& d, const std::string& nom) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    ecrire_wav(d, nom);
    return;
  }
  constexpr int PAS = 1000;
  QProgressDialog progres(QString::fromUtf8("Export audio en cours…"), "Annuler", 0, PAS, parent_dialogue());
  progres.setObjectName("ProgresWav");
  progres.setWindowTitle("Corvane");
  progres.setWindowModality(Qt::ApplicationModal);
  progres.setMinimumDuration(500);
  progres.setAutoReset(false);
  progres.setAutoClose(false);
  progres.setValue(0);
  // The pointer may point at "Annuler": busy, not waiting.
  if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(Qt::BusyCursor);
  try {
    ecrire_wav(d, nom, OptionsSynthetiseur{}, [&](long long ecrites, long long total) {
      progres.setValue(total > 0 ? static_cast<int>(ecrites * PAS / total) : PAS);
      // Once shown, the modal box processes events in setValue and keeps input from
      // the window; before that, only repaints and timers run.
      if (!progres.isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      return !progres.wasCanceled() && !arret_demande();
    });
  } catch (const ExportWavAnnule&) {
    // Stopped by the user: nothing written, nothing to say.
  }
}

// A printer set up as the exports are: the default page, the document's name.
void preparer(QPrinter& imprimante) {
  imprimante.setPageLayout(mise_en_page_par_defaut());
  imprimante.setDocName(QString::fromStdString(titre_document(nom_fichier)));
}

void peindre(QPrinter& imprimante) {
  if (!piste_courante) return;
  std::shared_ptr<Cpiste> piste = piste_courante;
  try {
    peindre_pages(imprimante, DocumentExporte{*piste, tempo, titre_document(nom_fichier)});
  } catch (const ErreurExport& e) {
    afficher_message(e.what());
  }
}

}  // namespace

DialoguesImpression& dialogues_impression() {
  static DialoguesImpression d{
      [](QPrinter& imprimante) {
        QPrintDialog dialogue(&imprimante, parent_dialogue());
        return dialogue.exec() == QDialog::Accepted;
      },
      [](QPrinter& imprimante, const std::function<void(QPrinter&)>& peindre_pages_demandees) {
        QPrintPreviewDialog apercu(&imprimante, parent_dialogue());
        QObject::connect(&apercu, &QPrintPreviewDialog::paintRequested,
                         [&](QPrinter* p) { peindre_pages_demandees(*p); });
        apercu.exec();
      },
  };
  return d;
}

void exporter_midi() { exporter("Fichiers MIDI (*.mid)|*.mid", "mid", ecrire_midi); }
void exporter_musicxml() { exporter("Fichiers MusicXML (*.musicxml)|*.musicxml", "musicxml", ecrire_musicxml); }
void exporter_pdf() { exporter("Fichiers PDF (*.pdf)|*.pdf", "pdf", ecrire_pdf); }
void exporter_wav() { exporter("Fichiers WAV (*.wav)|*.wav", "wav", wav); }

void imprimer() {
  if (!piste_courante) return;
  QPrinter imprimante(QPrinter::HighResolution);
  preparer(imprimante);
  if (dialogues_impression().imprimer(imprimante)) peindre(imprimante);
}

void apercu_impression() {
  if (!piste_courante) return;
  QPrinter imprimante(QPrinter::HighResolution);
  preparer(imprimante);
  dialogues_impression().apercu(imprimante, peindre);
}

void ajouter_menus_exports(TForm1& fenetre) {
  if (auto* midi = fenetre.findChild<QAction*>("Midi1"))
    QObject::connect(midi, &QAction::triggered, &fenetre, [] { proteger(exporter_midi); });
  if (auto* exporter = fenetre.findChild<QMenu*>("Exporter1")) {
    fenetre.ajouter_action(exporter, "MusicXML1", "MusicXML", exporter_musicxml);
    fenetre.ajouter_action(exporter, "PDF1", "PDF", exporter_pdf);
    fenetre.ajouter_action(exporter, "AudioWAV1", "Audio (WAV)", exporter_wav);
  }
  if (auto* fichier = fenetre.findChild<QMenu*>("Fichier1")) {
    // A group of their own before "Fermer": the designed items keep their places,
    // and the items other features put beside "Exporter " keep theirs.
    QAction* fermer = fenetre.findChild<QAction*>("Fermer_menu");
    QAction* separateur = fichier->insertSeparator(fermer);
    separateur->setProperty(AJOUT_HORS_MENUS_CONCUS, true);
    fenetre.ajouter_action(fichier, "ApercuImpression1", QString::fromUtf8("Aperçu avant impression..."),
                           apercu_impression, {}, separateur);
    fenetre.ajouter_action(fichier, "Imprimer1", "Imprimer...", imprimer, QKeySequence("Ctrl+P"), separateur);
  }
}
