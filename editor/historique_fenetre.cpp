#include "editor/historique_fenetre.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "document/commandes.h"
#include "document/etat.h"
#include "editor/main.h"
#include "platform/fenetre.h"
#include "sound/LittleMidi.h"
#include "sound/lecture.h"

namespace {

RienNeSePerd* rien_ne_se_perd = nullptr;
std::thread::id fil_fenetre;

// exit() called while the window still runs (Qt's own when the X server goes away,
// at a logout or a crash of the desktop) skips the event loop's end: the pending copy
// is written here, on the window's thread only, without asking Qt anything.
void ecrire_a_la_sortie() {
  if (rien_ne_se_perd && std::this_thread::get_id() == fil_fenetre) {
    RienNeSePerd* r = rien_ne_se_perd;
    rien_ne_se_perd = nullptr;  // once, even if the write itself ends the program
    r->ecrire_avant_sortie();
  }
}

QString q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// A menu caption shows "&" as a shortcut mark unless doubled.
QString dans_menu(QString texte) { return texte.replace('&', "&&"); }

void annuler_ou_retablir(bool (*pas)()) {
  // Playback runs along the selection that the step is about to move.
  if (en_lecture) arreter_lecture();
  const int instrument = piste_courante ? piste_courante->instrument : -1;
  if (pas()) {
    if (piste_courante && piste_courante->instrument != instrument) {
      midi_changer_instrument(static_cast<std::uint8_t>(piste_courante->instrument));
    }
    if (paquet_courant) affiche_duree(paquet_courant->Get_Duree());
  }
  repeindre_fenetre();
}

int nombre_de_copies(const std::vector<CopieGardee>& liste) {
  int n = 0;
  for (const CopieGardee& c : liste) n += c.sorte != SorteCopie::version;
  return n;
}

}  // namespace

void commande_annuler() { annuler_ou_retablir(historique_annuler); }
void commande_retablir() { annuler_ou_retablir(historique_retablir); }

QString legende_copie(const CopieGardee& copie, std::int64_t maintenant) {
  namespace fs = std::filesystem;
  const QString nom =
      copie.fichier.empty() ? QStringLiteral("Sans titre") : dans_menu(q(fs::path(copie.fichier).filename().string()));
  const QDateTime quand = QDateTime::fromSecsSinceEpoch(copie.date);
  const QDateTime ici = QDateTime::fromSecsSinceEpoch(maintenant);
  const QString date_heure = quand.toString("dd/MM/yyyy HH:mm");
  switch (copie.sorte) {
    case SorteCopie::copie: {
      QString t = nom + QString::fromUtf8(" — ") + date_heure;
      if (copie.mesures == 1) t += QString::fromUtf8(" — 1 mesure");
      if (copie.mesures > 1) t += QString::fromUtf8(" — %1 mesures").arg(copie.mesures);
      return t;
    }
    case SorteCopie::version:
      return QString::fromUtf8("Version précédente de ") + nom + ", " +
             (quand.date() == ici.date() ? quand.toString("HH:mm") : date_heure);
    case SorteCopie::endommagee:
      break;
  }
  return QString::fromUtf8("Copie endommagée : ") + dans_menu(q(fs::path(copie.chemin).filename().string()));
}

RienNeSePerd::RienNeSePerd(TForm1& fenetre, const std::string& dossier)
    : QObject(&fenetre), fenetre_(fenetre), zone_(fenetre.zone) {
  setObjectName("RienNeSePerd");
  installer_magasin_recuperation(std::make_unique<MagasinRecuperation>(dossier, identite_processus()));
  // The document the window shows now is the base of the history.
  historique_activer(true);
  precedent_ = historique_observer([this](bool avant_remplacement) { sur_historique(avant_remplacement); });

  edition = new QMenu(QString::fromUtf8("Édition"), &fenetre);
  edition->setObjectName("Edition1");
  // Between "Fichier" and "Piste", where desktop programs put it.
  auto* piste = fenetre.findChild<QMenu*>("Piste1");
  fenetre.menuBar()->insertMenu(piste ? piste->menuAction() : nullptr, edition);
  annuler =
      fenetre.ajouter_action(edition, "Annuler1", "Annuler", commande_annuler, QKeySequence(Qt::CTRL | Qt::Key_Z));
  retablir = fenetre.ajouter_action(edition, "Retablir1", QString::fromUtf8("Rétablir"), commande_retablir);
  retablir->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

  if (auto* fichier = fenetre.findChild<QMenu*>("Fichier1")) {
    recuperer = new QMenu(QString::fromUtf8("Récupérer"), fichier);
    recuperer->setObjectName("Recuperer1");
    // After "Exporter " (and "Importer..." when there is one), so that the designed
    // items keep their places.
    QAction* avant = nullptr;
    const QList<QAction*> actions = fichier->actions();
    for (const char* apres : {"Exporter1", "Importer_menu"}) {
      for (qsizetype i = 0; i + 1 < actions.size(); ++i) {
        if (actions[i]->objectName() == apres) avant = actions[i + 1];
      }
    }
    QAction* a = fichier->insertMenu(avant, recuperer);
    a->setObjectName("Recuperer1");
    a->setProperty(AJOUT_HORS_MENUS_CONCUS, true);
    connect(recuperer, &QMenu::aboutToShow, this, [this] { remplir_recuperer(); });
    remplir_recuperer();
  }

  minuterie_ = new QTimer(this);
  minuterie_->setSingleShot(true);
  connect(minuterie_, &QTimer::timeout, this, [this] { ecrire(); });
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { ecrire_en_attente(); });

  confirmer = [this](const QString& question) {
    return QMessageBox::question(&fenetre_, "Corvane", question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  };

  // Copies left by a program that ended without saving: say so where the tablature
  // leaves room, without taking the keyboard, until the first key or click.
  const int copies = nombre_de_copies(magasin_recuperation()->lister(historique_document()));
  if (copies > 0) {
    avis = new QLabel(fenetre.zone);
    avis->setObjectName("AvisRecuperation");
    avis->setText(
        copies == 1 ? QString::fromUtf8("Une copie de travail non enregistré a été gardée : voir Fichier > Récupérer.")
                    : QString::fromUtf8("%1 copies de travail non enregistré ont été gardées : voir "
                                        "Fichier > Récupérer.")
                          .arg(copies));
    avis->setStyleSheet("background: #FFFFE1; color: black; border: 1px solid #A0A0A0; padding: 2px 6px;");
    avis->setFocusPolicy(Qt::NoFocus);
    avis->setAttribute(Qt::WA_TransparentForMouseEvents);
    avis->adjustSize();
    placer_avis();
    avis->show();
    fenetre.zone->installEventFilter(this);
    qApp->installEventFilter(this);
  }
  actualiser_edition();
}

RienNeSePerd::~RienNeSePerd() {
  // The window is gone already: only the editing state is used from here.
  ecrire_en_attente();
  // After that last write, which registers this object for exit() once more.
  if (rien_ne_se_perd == this) rien_ne_se_perd = nullptr;
  historique_observer(std::move(precedent_));
  historique_activer(false);
  installer_magasin_recuperation(nullptr);
}

void RienNeSePerd::actualiser_edition() {
  const std::string a = historique_libelle_annuler();
  const std::string r = historique_libelle_retablir();
  annuler->setText(a.empty() ? QStringLiteral("Annuler") : "Annuler " + q(a));
  annuler->setEnabled(!a.empty());
  retablir->setText(r.empty() ? QString::fromUtf8("Rétablir") : QString::fromUtf8("Rétablir ") + q(r));
  retablir->setEnabled(!r.empty());
}

void RienNeSePerd::sur_historique(bool avant_remplacement) {
  if (avant_remplacement) {
    // The document about to go keeps its latest copy.
    ecrire_en_attente();
    return;
  }
  actualiser_edition();
  if (historique_modifie()) {
    planifier();
  } else {
    // Saved, or undone back to its saved state: nothing left to recover.
    minuterie_->stop();
    attente_depuis_.reset();
    if (MagasinRecuperation* m = magasin_recuperation()) m->supprimer_copie(historique_document());
  }
}

void RienNeSePerd::planifier() {
  using namespace std::chrono;
  const auto maintenant = steady_clock::now();
  const int document = historique_document();
  if (!attente_depuis_ || document_en_attente_ != document) attente_depuis_ = maintenant;
  document_en_attente_ = document;
  const auto reste = duration_cast<milliseconds>(ATTENTE_MAX - (maintenant - *attente_depuis_));
  milliseconds delai = std::max(milliseconds(0), std::min(REPOS, reste));
  if (delai < PAUSE && duree_ecriture_ > ECRITURE_LONGUE) delai = PAUSE;
  minuterie_->start(delai);
}

void RienNeSePerd::ecrire() {
  // Inside a message box a command is still running: its changes are not complete.
  if (historique_commande_en_cours()) {
    minuterie_->start(100);
    return;
  }
  ecrire_en_attente();
}

// Registered after a copy was written once: every object that writing uses was made
// before, so none of them is destroyed before the handler runs.
void RienNeSePerd::surveiller_sortie() {
  static const bool enregistre = std::atexit(ecrire_a_la_sortie) == 0;
  if (enregistre) {
    rien_ne_se_perd = this;
    fil_fenetre = std::this_thread::get_id();
  }
}

// At exit() nothing of Qt is used: its objects may be gone already.
void RienNeSePerd::ecrire_avant_sortie() noexcept {
  if (!attente_depuis_) return;
  attente_depuis_.reset();
  MagasinRecuperation* m = magasin_recuperation();
  try {
    if (m && historique_modifie()) m->ecrire_copie(historique_document());
  } catch (...) {
    // Nothing more can be done on the way out.
  }
}

void RienNeSePerd::ecrire_en_attente() {
  if (minuterie_) minuterie_->stop();
  if (!attente_depuis_) return;
  attente_depuis_.reset();
  MagasinRecuperation* m = magasin_recuperation();
  if (!m || !historique_modifie()) return;
  try {
    const auto debut = std::chrono::steady_clock::now();
    m->ecrire_copie(historique_document());
    duree_ecriture_ = std::chrono::steady_clock::now() - debut;
    surveiller_sortie();
  } catch (const std::exception& e) {
    // Said once: a full disk must not interrupt the typing with boxes. The next change
    // tries again.
    if (!erreur_dite_) std::fprintf(stderr, "Corvane : copie de récupération impossible : %s\n", e.what());
    erreur_dite_ = true;
  }
}

void RienNeSePerd::remplir_recuperer() {
  if (!recuperer) return;
  recuperer->clear();
  MagasinRecuperation* m = magasin_recuperation();
  const std::vector<CopieGardee> liste = m ? m->lister(historique_document()) : std::vector<CopieGardee>{};
  const std::int64_t maintenant = QDateTime::currentSecsSinceEpoch();
  if (liste.empty()) recuperer->addAction(QString::fromUtf8("Aucune copie gardée"))->setEnabled(false);
  int i = 0;
  for (const CopieGardee& copie : liste) {
    QAction* a = recuperer->addAction(legende_copie(copie, maintenant));
    a->setObjectName(QString("Recuperer_%1").arg(++i));
    connect(a, &QAction::triggered, this, [copie] { proteger([&copie] { ::recuperer(copie); }); });
  }
  recuperer->addSeparator();
  QAction* tout = recuperer->addAction("Tout effacer");
  tout->setObjectName("ToutEffacer1");
  tout->setEnabled(!liste.empty());
  connect(tout, &QAction::triggered, this, [this] { proteger([this] { tout_effacer(); }); });
}

void RienNeSePerd::tout_effacer() {
  MagasinRecuperation* m = magasin_recuperation();
  if (!m) return;
  const std::vector<CopieGardee> liste = m->lister(historique_document());
  if (liste.empty()) return;
  const QString question =
      QString::fromUtf8("Effacer les %1 copies et versions gardées ? Elles ne pourront plus être récupérées.")
          .arg(liste.size());
  if (confirmer && !confirmer(question)) return;
  for (const CopieGardee& c : liste) m->effacer(c);
  if (avis) avis->hide();
}

void RienNeSePerd::placer_avis() {
  if (!avis || !zone_) return;
  // Low in the drawing area, above the measure light, clear of the spin button.
  const int bas = zone_->height() - 17 - 6;
  avis->move(8, std::max(90, bas - avis->height()));
}

bool RienNeSePerd::eventFilter(QObject* objet, QEvent* evenement) {
  if (zone_ && objet == zone_ && evenement->type() == QEvent::Resize) placer_avis();
  if (avis && !avis->isHidden() &&
      (evenement->type() == QEvent::KeyPress || evenement->type() == QEvent::MouseButtonPress)) {
    avis->hide();
    qApp->removeEventFilter(this);
  }
  return false;
}

RienNeSePerd* installer_historique(TForm1& fenetre, const std::string& dossier) {
  return new RienNeSePerd(fenetre, dossier);
}
