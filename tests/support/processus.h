#pragma once
// Runs a piece of a test in a child process: bounded in time (a call that blocks
// fails the test instead of hanging it) and, on demand, as an unprivileged user,
// so that permission bits hold for root too.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

struct ResultatFils {
  std::optional<std::string> texte;  // what the child gave back; nothing if it died
  int signal = 0;                    // the signal that ended it (SIGALRM: out of time)
  bool sans_droits_impossible = false;
};

inline constexpr uid_t UID_SANS_DROITS = 65534;

// f's result comes back through a pipe; the child ends with _exit, so that nothing
// of the test program's own ending runs twice.
inline ResultatFils dans_un_fils(const std::function<std::string()>& f, unsigned secondes = 10,
                                 bool sans_droits = false) {
  ResultatFils r;
  int tube[2];
  if (::pipe(tube) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(tube[0]);
    ::alarm(secondes);
    if (sans_droits && ::geteuid() == 0 && (::setgid(UID_SANS_DROITS) != 0 || ::setuid(UID_SANS_DROITS) != 0))
      ::_exit(77);
    std::string texte;
    try {
      texte = f();
    } catch (const std::exception& e) {
      texte = std::string("exception : ") + e.what();
    }
    std::size_t fait = 0;
    while (fait < texte.size()) {
      const ssize_t n = ::write(tube[1], texte.data() + fait, texte.size() - fait);
      if (n <= 0) break;
      fait += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(tube[1]);
  std::string lu;
  char bloc[4096];
  ssize_t n;
  while ((n = ::read(tube[0], bloc, sizeof bloc)) > 0) lu.append(bloc, static_cast<std::size_t>(n));
  ::close(tube[0]);
  int statut = 0;
  if (pid < 0 || ::waitpid(pid, &statut, 0) != pid) return r;
  if (WIFSIGNALED(statut)) {
    r.signal = WTERMSIG(statut);
  } else if (WEXITSTATUS(statut) == 77) {
    r.sans_droits_impossible = true;
  } else if (WEXITSTATUS(statut) == 0) {
    r.texte = lu;
  }
  return r;
}
