#include "editor/demarrage.h"

#include <QEvent>
#include <QFontDatabase>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <thread>
#include <utility>

#include "editor/main.h"

namespace {

// Goes with the window: the thread ends before the application can.
class FilPolices : public QObject {
 public:
  explicit FilPolices(QObject* parent) : QObject(parent), fil_([] { QFontDatabase::families(); }) {}
  ~FilPolices() override { fil_.join(); }

 private:
  std::thread fil_;
};

class ApresPeinture : public QObject {
 public:
  ApresPeinture(QWidget* w, std::function<void()> f) : QObject(w), f_(std::move(f)) { w->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && o == parent()) {
      o->removeEventFilter(this);
      // posted now, run once this paint and the window's display of it are done
      QTimer::singleShot(0, parent(), std::move(f_));
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> f_;
};

}  // namespace

void preparer_demarrage(TForm1& fenetre) { new FilPolices(&fenetre); }

void apres_premiere_peinture(QWidget* w, std::function<void()> f) { new ApresPeinture(w, std::move(f)); }
