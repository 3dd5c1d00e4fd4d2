#pragma once
// Runs the built program as a user runs it, bounded: it is killed after a time limit
// (a call that blocks fails the test rather than hanging it), and outside the
// sanitizer builds, whose shadow memory no address-space limit allows, its address
// space is limited too (a reading without end fails rather than eats the machine).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/dossier_temporaire.h"

struct LimitesProgramme {
  unsigned secondes = 20;
  rlim_t memoire = rlim_t{1} << 30;  // address space, bytes
  bool sans_droits = false;          // run as uid and gid 65534 when root
  std::string programme = {};        // the program of the build's folder to run; empty: corvane
};

struct SortieProgramme {
  int statut = -1;  // exit status, or 128 + the signal that ended it
  std::string sortie;
  std::string erreurs;
};

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool LIMITE_MEMOIRE_POSSIBLE = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool LIMITE_MEMOIRE_POSSIBLE = false;
#else
inline constexpr bool LIMITE_MEMOIRE_POSSIBLE = true;
#endif
#else
inline constexpr bool LIMITE_MEMOIRE_POSSIBLE = true;
#endif

// The program of the build, or, for an unprivileged run, a copy in the folder (the
// build folder may lie where that user cannot go).
inline SortieProgramme lancer_programme(const std::vector<std::string>& arguments, const DossierTemporaire& dossier,
                                        const LimitesProgramme& limites = {}) {
  std::string programme =
      std::string(CORVANE_BINARY_DIR) + "/" + (limites.programme.empty() ? "corvane" : limites.programme);
  if (limites.sans_droits) {
    const std::string copie = dossier.fichier("programme-corvane");
    if (!std::filesystem::exists(copie)) {
      std::filesystem::copy_file(programme, copie);
      std::filesystem::permissions(copie, std::filesystem::perms(0755));
    }
    programme = copie;
  }
  const std::string config = dossier.fichier("config-programme");
  std::filesystem::create_directories(config);
  std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config, "HOME=" + config, "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = arguments;
  args.insert(args.begin(), programme);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  char f_sortie[] = "/tmp/corvane-sortie-XXXXXX";
  char f_erreurs[] = "/tmp/corvane-erreurs-XXXXXX";
  const int o = ::mkstemp(f_sortie);
  const int e = ::mkstemp(f_erreurs);
  SortieProgramme r;
  if (o < 0 || e < 0) return r;

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::close(0);  // no standard input, as in CI
    if (limites.sans_droits && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
    if (LIMITE_MEMOIRE_POSSIBLE) {
      const rlimit l{limites.memoire, limites.memoire};
      ::setrlimit(RLIMIT_AS, &l);
    }
    ::alarm(limites.secondes);  // kept across execve
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  int statut = 0;
  if (pid > 0 && ::waitpid(pid, &statut, 0) == pid)
    r.statut = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
  ::close(o);
  ::close(e);
  r.sortie = lire_octets(f_sortie);
  r.erreurs = lire_octets(f_erreurs);
  ::unlink(f_sortie);
  ::unlink(f_erreurs);
  return r;
}
