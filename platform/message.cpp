/*
 * Sends each text to the handler installed at that moment, with standard error as the last resort.
 * Plain and detailed messages have separate slots, and a detailed message that its slot cannot
 * take continues down the plain path. Each slot is a static built on first use, so a handler may
 * be installed even before main starts.
 */
#include "platform/message.h"

#include <cstdio>
#include <new>
#include <utility>

#include "platform/erreurs.h"
#include "platform/texte.h"

namespace {
GestionnaireMessage& gestionnaire_courant() {
  static GestionnaireMessage g;
  return g;
}

GestionnaireDetail& gestionnaire_detail() {
  static GestionnaireDetail g;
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

void afficher_message(const std::string& texte, const std::string& detail) {
  auto& g = gestionnaire_detail();
  if (g && !detail.empty()) {
    g(texte, detail);
  } else {
    afficher_message(texte);
  }
}

GestionnaireDetail installer_gestionnaire_detail(GestionnaireDetail gestionnaire) {
  return std::exchange(gestionnaire_detail(), std::move(gestionnaire));
}

void afficher_erreur(const std::exception& e) {
  // An ErreurES with an empty file name fails this test as well, so its text is shown without a
  // detail.
  if (const auto* es = dynamic_cast<const ErreurES*>(&e); es && !es->fichier().empty()) {
    afficher_message(es->what(), "Fichier : " + nom_pour_message(es->fichier()));
  } else if (dynamic_cast<const std::bad_alloc*>(&e)) {
    afficher_message("Mémoire insuffisante");
  } else {
    afficher_message(e.what());
  }
}
