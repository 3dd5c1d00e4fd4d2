#include "platform/message.h"

#include <cstdio>
#include <utility>

namespace {
GestionnaireMessage& gestionnaire_courant() {
  static GestionnaireMessage g;
  return g;
}
}  // namespace

void afficher_message(const std::string& texte) {
  auto& g = gestionnaire_courant();
  if (g) {
    g(texte);
  } else {
    std::fprintf(stderr, "%s\n", texte.c_str());
  }
}

GestionnaireMessage installer_gestionnaire_message(GestionnaireMessage gestionnaire) {
  return std::exchange(gestionnaire_courant(), std::move(gestionnaire));
}
