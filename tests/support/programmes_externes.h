#pragma once
// The real programs that check the exports (python3-mido, MuseScore 3, poppler,
// sox): found on the PATH, run with their output captured.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/dossier_temporaire.h"

struct ResultatProgramme {
  int statut = -1;
  std::string sortie;  // standard output and error together
};

// A word for the shell, whatever it holds.
inline std::string citer(const std::string& mot) {
  std::string r = "'";
  for (char c : mot) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// Runs the words as one command, with extra "NAME=value" settings of its environment.
inline ResultatProgramme executer(const std::vector<std::string>& mots, const std::vector<std::string>& env = {}) {
  std::string commande = "env";
  for (const auto& e : env) commande += " " + citer(e);
  for (const auto& m : mots) commande += " " + citer(m);
  commande += " 2>&1";
  ResultatProgramme r;
  FILE* f = ::popen(commande.c_str(), "r");
  if (!f) return r;
  char tampon[4096];
  std::size_t n;
  while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0) r.sortie.append(tampon, n);
  const int s = ::pclose(f);
  r.statut = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

// The program's path on the PATH, empty when absent.
inline std::string trouver_programme(const std::string& nom) {
  const char* chemin = std::getenv("PATH");
  std::string dossiers = chemin ? chemin : "/usr/bin:/bin";
  std::size_t debut = 0;
  while (debut <= dossiers.size()) {
    std::size_t fin = dossiers.find(':', debut);
    if (fin == std::string::npos) fin = dossiers.size();
    const std::filesystem::path p = std::filesystem::path(dossiers.substr(debut, fin - debut)) / nom;
    if (::access(p.c_str(), X_OK) == 0) return p.string();
    debut = fin + 1;
  }
  return {};
}

// Debian's own Python, which has python3-mido (another python3 may come first on the PATH).
inline std::string python_debian() {
  if (::access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
  return trouver_programme("python3");
}

// Whether Debian's Python can import the module; raison says why not.
inline bool module_python(const std::string& module, std::string& raison) {
  const std::string python = python_debian();
  if (python.empty()) {
    raison = "python3 is not installed";
    return false;
  }
  ResultatProgramme r = executer({python, "-c", "import " + module});
  if (r.statut != 0) raison = "python3 cannot import " + module + " (Debian package python3-" + module + ")";
  return r.statut == 0;
}

// MuseScore 3 run for conversions, with a home and temporary folder of its own
// (it keeps a single-instance lock in the temporary folder).
class MuseScore {
 public:
  MuseScore() {
    programme_ = trouver_programme("mscore3");
    std::filesystem::create_directory(prive_.chemin() / "run");
    std::filesystem::permissions(prive_.chemin() / "run", std::filesystem::perms::owner_all);
  }

  // Whether it converts at all: a small MusicXML file of its own to MIDI. raison
  // says why not.
  bool demarre(std::string& raison) {
    if (programme_.empty()) {
      raison = "mscore3 is not installed (Debian package musescore3)";
      return false;
    }
    const std::string essai = prive_.ecrire(
        "essai.musicxml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><part-list><score-part "
        "id=\"P1\"><part-name>x</part-name></score-part></part-list><part id=\"P1\"><measure "
        "number=\"1\"><attributes><divisions>1</divisions></attributes><note><pitch><step>C</step><octave>4</"
        "octave></pitch><duration>4</duration><type>whole</type></note></measure></part></score-partwise>\n");
    const std::string sortie = prive_.fichier("essai.mid");
    ResultatProgramme r = convertir(essai, sortie);
    if (r.statut != 0 || !std::filesystem::exists(sortie)) {
      raison = "mscore3 cannot convert a file here: " + r.sortie.substr(0, 400);
      return false;
    }
    return true;
  }

  // mscore3 -o sortie entree (the format from sortie's extension).
  ResultatProgramme convertir(const std::string& entree, const std::string& sortie) {
    const std::string p = prive_.chemin().string();
    return executer({programme_, "-o", sortie, entree}, {"QT_QPA_PLATFORM=offscreen", "HOME=" + p, "TMPDIR=" + p,
                                                         "XDG_RUNTIME_DIR=" + p + "/run", "XDG_CONFIG_HOME=" + p});
  }

 private:
  std::string programme_;
  DossierTemporaire prive_;
};
