// Without libFuzzer: runs a harness once over every file of the folders (or files)
// given on the command line, so that the seed corpus is an ordinary test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille);

namespace {
void rejouer(const std::filesystem::path& f) {
  std::ifstream flux(f, std::ios::binary);
  std::vector<char> octets((std::istreambuf_iterator<char>(flux)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size());
}
}  // namespace

int main(int argc, char** argv) {
  std::size_t nombre = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p = argv[i];
    if (std::filesystem::is_directory(p)) {
      std::vector<std::filesystem::path> fichiers;
      for (const auto& e : std::filesystem::directory_iterator(p)) {
        if (e.is_regular_file()) fichiers.push_back(e.path());
      }
      std::sort(fichiers.begin(), fichiers.end());
      for (const auto& f : fichiers) {
        rejouer(f);
        ++nombre;
      }
    } else {
      rejouer(p);
      ++nombre;
    }
  }
  std::printf("%zu inputs replayed\n", nombre);
  // An empty corpus proves nothing.
  return nombre > 0 ? 0 : 1;
}
