// The `corvane` command as installed. The editor and most batch commands need Qt's
// widgets, the synthesizer and the sound server's libraries: loading them costs
// more than the whole of `--version` or of a `--check`. Those two are answered here,
// by a program that needs only the C++ library; everything else runs the full
// program (the same process: it is exec'ed with the same arguments).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/batch.h"
#include "document/lecture_lot.h"
#include "editor/version.h"

namespace {

std::string dossier_du_programme() {
  std::string chemin(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", chemin.data(), chemin.size() - 1);
  if (n <= 0) return {};
  chemin.resize(static_cast<std::size_t>(n));
  const std::size_t barre = chemin.rfind('/');
  return barre == std::string::npos ? std::string() : chemin.substr(0, barre);
}

bool meme_fichier(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The full program: installed beside this one's prefix, at its configured place, or
// (in the build tree) right beside it. Never this program itself.
std::string programme_complet() {
  const std::string ici = dossier_du_programme();
  struct stat moi {};
  const bool moi_connu = ::stat("/proc/self/exe", &moi) == 0;
  const std::vector<std::string> candidats = {
      ici + "/../" CORVANE_LIBEXEC_RELATIF "/corvane/corvane-editeur",
      CORVANE_EDITEUR_INSTALLE,
      ici + "/corvane",
  };
  for (const std::string& c : candidats) {
    struct stat s {};
    if (::stat(c.c_str(), &s) != 0 || !S_ISREG(s.st_mode) || ::access(c.c_str(), X_OK) != 0) continue;
    if (moi_connu && meme_fichier(s, moi)) continue;
    return c;
  }
  return {};
}

bool est_option(const std::string& a) { return a.size() >= 2 && a.compare(0, 2, "--") == 0; }

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    if (arguments.size() == 1 && arguments[0] == "--version") {
      std::cout << ligne_version() << '\n';
      return LOT_REUSSI;
    }
    if (arguments.size() == 2 && arguments[0] == "--check" && !est_option(arguments[1]))
      return verifier_lot(arguments[1], std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cerr << "corvane : Mémoire insuffisante\n";
    return LOT_LECTURE;
  }

  const std::string complet = programme_complet();
  if (complet.empty()) {
    std::cerr << "corvane : le programme complet (corvane-editeur) est introuvable\n";
    return 127;
  }
  ::execv(complet.c_str(), argv);
  std::cerr << "corvane : " << complet << " : " << std::strerror(errno) << '\n';
  return 126;
}
