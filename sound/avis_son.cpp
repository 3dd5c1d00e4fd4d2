/*
 * Polls the state of the sound and reports a silence once on each of two paths, the console and
 * the notice. A flag per path remembers what was said; sound coming back clears both, while
 * waiting changes neither.
 */
#include "sound/avis_son.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "sound/LittleMidi.h"

namespace {

std::function<void(const std::string&)> avis;
std::function<void(const std::string&)> console;
bool dit_console = false;
bool dit_avis = false;

void ecrire_console(const std::string& texte) {
  if (console) {
    console(texte);
  } else if (::isatty(STDERR_FILENO) == 1) {
    std::fprintf(stderr, "%s\n", texte.c_str());
  }
}

}  // namespace

// A new listener has been told nothing yet.
void installer_avis_son(std::function<void(const std::string&)> afficher) {
  avis = std::move(afficher);
  dit_avis = false;
}

void installer_console_son(std::function<void(const std::string&)> ecrire) {
  console = std::move(ecrire);
  dit_console = false;
}

void surveiller_son(bool lecture) {
  switch (midi_etat_son()) {
    case EtatSon::joue:
      dit_console = dit_avis = false;  // a later loss is said again
      return;
    case EtatSon::en_attente:
      return;
    case EtatSon::muet:
      break;
  }
  const std::string texte = "Pas de son : " + midi_erreur;
  if (!dit_console) {
    dit_console = true;
    ecrire_console(texte);
  }
  if (lecture && !dit_avis) {
    // Set even when no listener is there to be told; installer_avis_son clears it, so one
    // installed later still gets the message.
    dit_avis = true;
    if (avis) avis(texte);
  }
}
