#pragma once
// A private folder under the system's temporary folder, removed with all it holds.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

class DossierTemporaire {
 public:
  DossierTemporaire() {
    std::string modele = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
    if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
    chemin_ = modele;
  }
  ~DossierTemporaire() {
    std::error_code ec;
    // a test may have made it read-only
    std::filesystem::permissions(chemin_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(chemin_, ec);
  }
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }
  std::string fichier(const std::string& nom) const { return (chemin_ / nom).string(); }

  // Writes the bytes as they stand and gives the file's name.
  std::string ecrire(const std::string& nom, const std::string& octets) const {
    std::string f = fichier(nom);
    std::ofstream(f, std::ios::binary) << octets;
    return f;
  }

  // Names of the files in the folder, sorted.
  std::string contenu() const {
    std::vector<std::string> noms;
    for (const auto& e : std::filesystem::directory_iterator(chemin_)) noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    std::string liste;
    for (const auto& n : noms) liste += n + ";";
    return liste;
  }

 private:
  std::filesystem::path chemin_;
};

inline std::string lire_octets(const std::string& nom) {
  std::ifstream f(nom, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
