/*
 * Builds one hidden label with its own single-shot timer, then registers a callback that fills,
 * places and shows the label for each message until the timer hides it.
 */
#include "editor/avis_son_fenetre.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "sound/avis_son.h"

namespace {

constexpr int DUREE_MS = 8000;
// Right of the play and stop buttons, under the row of the fretboard button,
// down to the panel's foot.
constexpr int X = 448;
constexpr int Y = 40;
constexpr int HAUTEUR = 46;

}  // namespace

void installer_avis_son_fenetre(QWidget* panneau) {
  auto* avis = new QLabel(panneau);
  avis->setObjectName("avis_son");
  avis->setFocusPolicy(Qt::NoFocus);
  avis->setAttribute(Qt::WA_TransparentForMouseEvents);
  avis->setWordWrap(true);
  avis->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  avis->setStyleSheet("QLabel { background: #fff3c4; color: black; border: 1px solid #b08800; padding: 3px 6px; }");
  avis->hide();
  auto* minuterie = new QTimer(avis);
  minuterie->setSingleShot(true);
  minuterie->setInterval(DUREE_MS);
  QObject::connect(minuterie, &QTimer::timeout, avis, &QWidget::hide);

  // Becomes null when the panel deletes the label; the timer is the label's child, so this one
  // test also covers the raw minuterie pointer.
  QPointer<QLabel> garde(avis);
  installer_avis_son([garde, minuterie](const std::string& texte) {
    if (!garde) return;  // the window is gone
    const QString texte_qt = QString::fromStdString(texte);
    garde->setText(texte_qt);
    // Measured again for each message, so it follows the panel's current width: 1000 gives 544,
    // and below 556 the floor of 100 applies.
    garde->setGeometry(X, Y, std::max(100, garde->parentWidget()->width() - X - 8), HAUTEUR);
    garde->raise();
    garde->show();
    // Restarts a running countdown, so a message arriving while another shows gets the full delay.
    minuterie->start();
  });
}
