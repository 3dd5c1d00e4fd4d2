#include "editor/arret_signal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace {

constexpr unsigned DELAI_SORTIE = 5;  // seconds
int tube[2] = {-1, -1};
bool arret = false;

// Only what is safe in a signal handler: one byte into the pipe.
void au_signal(int) {
  const int erreur = errno;
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(tube[1], &c, 1);
  // A window that no longer runs its event loop would never end: the alarm's own
  // default action ends it a few seconds later, as the signal would have at once.
  ::alarm(DELAI_SORTIE);
  errno = erreur;
}

}  // namespace

void installer_arret_par_signal() {
  if (tube[0] >= 0 || !QCoreApplication::instance()) return;
  if (::pipe2(tube, O_CLOEXEC | O_NONBLOCK) != 0) {
    tube[0] = tube[1] = -1;
    return;
  }
  auto* notification = new QSocketNotifier(tube[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notification, &QSocketNotifier::activated, notification, [notification] {
    char octets[16];
    while (::read(tube[0], octets, sizeof octets) > 0) {
    }
    notification->setEnabled(false);
    arret = true;
    // Leaves every event loop, a dialog's too: the way out then writes the copy.
    QCoreApplication::quit();
  });

  struct sigaction action {};
  action.sa_handler = au_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int s : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction avant {};
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (::sigaction(s, nullptr, &avant) == 0 && avant.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

bool arret_demande() { return arret; }
