// The document reader on arbitrary bytes: it must neither crash, nor hang, nor leak,
// and the messages of one reading stay bounded by the lines of the file.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/commandes.h"
#include "document/etat.h"
#include "document/lecture.h"
#include "platform/erreurs.h"
#include "platform/message.h"

namespace {
std::size_t messages = 0;

// An anonymous in-memory file, so that nothing is left behind whatever the end.
int fichier() {
  static int fd = [] {
    int f = ::memfd_create("fuzz_lecture", MFD_CLOEXEC);
    if (f < 0) std::abort();
    installer_gestionnaire_message([](const std::string&) { ++messages; });
    return f;
  }();
  return fd;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  int fd = fichier();
  if (::ftruncate(fd, 0) != 0) std::abort();
  for (std::size_t fait = 0; fait < taille;) {
    ssize_t n = ::pwrite(fd, donnees + fait, taille - fait, static_cast<off_t>(fait));
    if (n <= 0) std::abort();
    fait += static_cast<std::size_t>(n);
  }
  const std::string nom = "/proc/self/fd/" + std::to_string(fd);

  reinitialiser_etat();
  tempo = 120;
  nouveau_document();
  messages = 0;
  try {
    lire_document(nom);
    reinitialiser_selection();
  } catch (const ErreurConversion&) {
  } catch (const ErreurES&) {
  }
  // At most three values per line, one surplus note per line, and a closing message.
  const std::size_t lignes = static_cast<std::size_t>(std::count(donnees, donnees + taille, '\n')) + 1;
  if (messages > 3 * (lignes + 2)) std::abort();
  if (tempo < 1 || tempo > 400) std::abort();
  if (piste_1 && (piste_1->Get_NbrCorde() < 1 || piste_1->Get_NbrCorde() > 12)) std::abort();
  reinitialiser_etat();
  return 0;
}
