// Start-up work put off until the window is drawn.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include "editor/demarrage.h"

namespace {

class WidgetCompte : public QWidget {
 public:
  int peintures = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++peintures; }
};

TEST(ApresPremierePeinture, RunsOnceWhenTheFirstPaintIsOver) {
  WidgetCompte w;
  w.resize(60, 40);
  std::vector<int> appels;  // the paints done at each call
  apres_premiere_peinture(&w, [&] { appels.push_back(w.peintures); });
  QCoreApplication::processEvents();
  EXPECT_TRUE(appels.empty()) << "before any paint";

  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !appels.empty(); }, 5000));
  EXPECT_EQ(appels, std::vector<int>{1});  // not inside the paint, right after it

  w.repaint();
  w.update();
  QCoreApplication::processEvents();
  EXPECT_EQ(appels.size(), 1u);
  EXPECT_GE(w.peintures, 2);
}

TEST(ApresPremierePeinture, NothingRunsForAWidgetGoneBeforeItsPaint) {
  int appels = 0;
  {
    QWidget w;
    apres_premiere_peinture(&w, [&] { ++appels; });
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(appels, 0);
}

}  // namespace
