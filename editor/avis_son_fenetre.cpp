#include "editor/avis_son_fenetre.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "sound/avis_son.h"

namespace {

constexpr int DUREE_MS = 8000;
constexpr int X = 8;
constexpr int Y = 96;  // just below the tool panel

}  // namespace

void installer_avis_son_fenetre(QWidget* zone) {
  auto* avis = new QLabel(zone);
  avis->setObjectName("avis_son");
  avis->setFocusPolicy(Qt::NoFocus);
  avis->setAttribute(Qt::WA_TransparentForMouseEvents);
  avis->setWordWrap(true);
  avis->setStyleSheet("QLabel { background: #fff3c4; color: black; border: 1px solid #b08800; padding: 3px 6px; }");
  avis->hide();
  auto* minuterie = new QTimer(avis);
  minuterie->setSingleShot(true);
  minuterie->setInterval(DUREE_MS);
  QObject::connect(minuterie, &QTimer::timeout, avis, &QWidget::hide);

  QPointer<QLabel> garde(avis);
  installer_avis_son([garde, minuterie](const std::string& texte) {
    if (!garde) return;  // the window is gone
    QWidget* zone = garde->parentWidget();
    garde->setText(QString::fromStdString(texte));
    garde->setMaximumWidth(std::max(100, zone->width() - 2 * X));
    garde->adjustSize();
    garde->move(X, Y);
    garde->raise();
    garde->show();
    minuterie->start();
  });
}
