// A signal that ends the editor (a shutdown, the terminal closed, Ctrl+C): the event
// loop quits as Quit does, so the way out writes the recovery copy; a second signal,
// or an event loop that does not answer, still ends the program. Each case runs in a
// child process of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstdlib>

#include "editor/arret_signal.h"

namespace {

class ArretParSignal : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Whatever the test runner left them as.
void signaux_par_defaut() {
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGALRM}) ::signal(s, SIG_DFL);
}

TEST_F(ArretParSignal, LaBoucleSeTermineCommeQuitter) {
  for (int s : {SIGTERM, SIGHUP, SIGINT}) {
    EXPECT_EXIT(
        {
          signaux_par_defaut();
          installer_arret_par_signal();
          QTimer::singleShot(0, [s] { ::raise(s); });
          QTimer::singleShot(4000, [] { std::_Exit(3); });  // the signal did not end the loop
          const int statut = QCoreApplication::exec();
          std::_Exit(statut == 0 && arret_demande() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "")
        << "signal " << s;
  }
}

TEST_F(ArretParSignal, UnSecondSignalFinitAussitot) {
  EXPECT_EXIT(
      {
        signaux_par_defaut();
        installer_arret_par_signal();
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

TEST_F(ArretParSignal, UneBoucleQuiNeRepondPlusFinitQuandMeme) {
  EXPECT_EXIT(
      {
        signaux_par_defaut();
        installer_arret_par_signal();
        ::raise(SIGTERM);
        ::sleep(30);  // the window's thread stuck, its event loop never runs
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGALRM), "");
}

TEST_F(ArretParSignal, UnSignalIgnoreResteIgnore) {
  EXPECT_EXIT(
      {
        signaux_par_defaut();
        ::signal(SIGHUP, SIG_IGN);  // as nohup leaves it
        installer_arret_par_signal();
        ::raise(SIGHUP);
        QTimer::singleShot(300, [] { std::_Exit(arret_demande() ? 2 : 0); });
        QCoreApplication::exec();
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
