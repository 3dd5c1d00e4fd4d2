/*
 * Joins the program name, the version and, only when one is set, the commit in brackets.
 */
#include "editor/version.h"

#include "corvane_version.h"

std::string ligne_version() {
  std::string ligne = std::string("Corvane ") + CORVANE_VERSION;
  const std::string commit = CORVANE_COMMIT;
  if (!commit.empty()) ligne += " (" + commit + ")";
  return ligne;
}

const char* licence_corvane() { return CORVANE_LICENCE; }
