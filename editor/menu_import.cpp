/*
 * Brings foreign music files into the main window by three ways in: a menu item, a file dropped on
 * the window, and a hook that tries a file name as an import. One object, created by the
 * installation function, serves both as the window's event filter for drops and as the answerer of
 * the import code's questions. While an import runs, that code calls back into it to choose a
 * track or show a summary. The window and its File menu must exist before installation.
 */
#include "editor/menu_import.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "document/commandes_fichier.h"
#include "editor/clavier_fenetre.h"
#include "editor/main.h"
#include "import/commande_import.h"
#include "import/importation.h"

namespace {

QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The local files of a drop that can be imported.
QStringList fichiers_importables(const QMimeData* donnees) {
  QStringList r;
  if (!donnees || !donnees->hasUrls()) return r;
  for (const QUrl& u : donnees->urls())
    if (u.isLocalFile() && importation::est_importable(u.toLocalFile().toStdString())) r << u.toLocalFile();
  return r;
}

// The window owns this object as a QObject child, so nothing deletes it by hand. It is destroyed
// when the TForm1 part of the window is already gone, so the destructor must not use fenetre_; it
// just puts back the answerer that was installed before.
class ImportFenetre : public QObject, public ReponsesImport {
 public:
  explicit ImportFenetre(TForm1* fenetre) : QObject(fenetre), fenetre_(fenetre) {
    precedentes_ = installer_reponses_import(this);
  }
  ~ImportFenetre() override { installer_reponses_import(precedentes_); }

  std::optional<int> choisir_piste(const std::vector<std::string>& legendes, int defaut) override {
    QStringList l;
    for (const std::string& s : legendes) l << q(s);
    bool ok = false;
    const QString choisi = QInputDialog::getItem(fenetre_, "Importer", "Piste à importer :", l, defaut, false, &ok);
    // Comes before the test of ok, so it runs after a cancelled choice too.
    rendre_clavier();
    if (!ok) return std::nullopt;
    return static_cast<int>(l.indexOf(choisi));
  }

  // One note at a time beside the window; it never takes the keyboard, so typing
  // goes on into the tablature.
  void montrer_resume(const std::string& titre, const std::string& texte) override {
    // Closing the note deletes it (WA_DeleteOnClose) and the QPointer turns null, so the next
    // summary builds a new one. A note still open is reused with its title and text replaced.
    if (!resume_) {
      resume_ = new QWidget(fenetre_, Qt::Tool);
      resume_->setObjectName("ResumeImport");
      resume_->setAttribute(Qt::WA_ShowWithoutActivating);
      resume_->setAttribute(Qt::WA_DeleteOnClose);
      resume_->setFocusPolicy(Qt::NoFocus);
      auto* pile = new QVBoxLayout(resume_);
      auto* etiquette = new QLabel(resume_);
      etiquette->setObjectName("ResumeImportTexte");
      etiquette->setTextInteractionFlags(Qt::NoTextInteraction);
      etiquette->setWordWrap(true);
      etiquette->setMinimumWidth(360);
      etiquette->setMaximumWidth(480);
      pile->addWidget(etiquette);
      auto* fermer = new QPushButton("Fermer", resume_);
      fermer->setFocusPolicy(Qt::NoFocus);
      QObject::connect(fermer, &QPushButton::clicked, resume_, &QWidget::close);
      pile->addWidget(fermer, 0, Qt::AlignRight);
    }
    resume_->setWindowTitle(q(titre));
    resume_->findChild<QLabel*>("ResumeImportTexte")->setText(q(texte));
    // The placement reads the note's size, so the new text must be laid out first.
    resume_->adjustSize();
    if (fenetre_->isVisible()) {
      placer_et_montrer();
    } else {
      // At start-up the window is not shown yet: the note follows it, above it.
      QTimer::singleShot(0, this, [this] { placer_et_montrer(); });
    }
  }

  // Beside the window when the screen has room, else below it, else over its lower
  // right corner.
  void placer_et_montrer() {
    // The deferred call can arrive after the note is gone.
    if (!resume_) return;
    const QRect f = fenetre_->frameGeometry();
    const QSize taille = resume_->frameGeometry().size();
    QPoint coin = f.topRight() + QPoint(8, 0);
    if (const QScreen* ecran = fenetre_->screen()) {
      const QRect libre = ecran->availableGeometry();
      // With a free area of 1920 by 1080, a window at (100, 100) sized 1600 by 900 and a note of
      // 400 by 100, the right side needs 1707 + 400, too wide. Below starts at 1039 and needs
      // 1139, too low, so the note lands at (1275, 851).
      if (coin.x() + taille.width() > libre.right()) coin = f.bottomLeft() + QPoint(0, 40);
      if (coin.y() + taille.height() > libre.bottom())
        coin = f.bottomRight() - QPoint(taille.width() + 24, taille.height() + 48);
      // Applied last, so the left and top edges win when the note doesn't fit.
      coin.setX(std::max(coin.x(), libre.left()));
      coin.setY(std::max(coin.y(), libre.top()));
    }
    resume_->move(coin);
    resume_->show();
  }

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override {
    if (objet != fenetre_) return false;
    if (e->type() == QEvent::DragEnter) {
      auto* d = static_cast<QDragEnterEvent*>(e);
      if (!fichiers_importables(d->mimeData()).isEmpty()) d->acceptProposedAction();
      // Consumed even when nothing is importable; the drag is then simply not accepted.
      return true;
    }
    if (e->type() == QEvent::Drop) {
      auto* d = static_cast<QDropEvent*>(e);
      const QStringList f = fichiers_importables(d->mimeData());
      if (f.isEmpty()) return true;
      d->acceptProposedAction();
      // A drop of several files imports just the first importable one.
      const std::string nom = f.front().toStdString();
      proteger([&] { importer_document(nom); });
      return true;
    }
    return false;
  }

 private:
  TForm1* fenetre_;
  QPointer<QWidget> resume_;
  ReponsesImport* precedentes_ = nullptr;
};

}  // namespace

void installer_import(TForm1* fenetre) {
  auto* import = new ImportFenetre(fenetre);
  fenetre->installEventFilter(import);
  fenetre->setAcceptDrops(true);
  // Beside "Exporter", after the designed items that keys and habits count down to.
  QMenu* fichier = fenetre->findChild<QMenu*>("Fichier1");
  if (fichier) {
    const QList<QAction*> actions = fichier->actions();
    // Stays null when "Exporter1" is absent or last, and the item then goes at the end of the
    // menu.
    QAction* apres_exporter = nullptr;
    for (qsizetype i = 0; i + 1 < actions.size(); ++i)
      if (actions[i]->objectName() == "Exporter1") apres_exporter = actions[i + 1];
    fenetre->ajouter_action(
        fichier, "Importer_menu", "Importer...", [] { commande_importer(); }, {}, apres_exporter);
  }
  // False tells the caller that the name is not importable; true means the import was run here.
  // Nothing is captured, so the hook does not depend on the window's lifetime.
  ouvrir_fichier_etranger = [](const std::string& nom) {
    if (!importation::est_importable(nom)) return false;
    importer_document(nom);
    return true;
  };
}
