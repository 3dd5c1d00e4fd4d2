#include "document/commandes.h"

#include <cstdlib>
#include <filesystem>

#include "document/etat.h"
#include "model/duree.h"
#include "platform/fenetre.h"

bool reinitialiser_selection() {
  // Look the start up before moving anything: the getters' messages let the window
  // repaint, and it must still find the old selection alive.
  std::shared_ptr<Cpiste> piste = piste_1;
  Cmesure* m = piste ? piste->Get_Mesure(1) : nullptr;
  CPaquet* p = m ? m->Get_Paquet(1) : nullptr;
  Cnote* n = p ? p->Get_Note(1) : nullptr;
  if (!n && piste) {
    // The getter has said what is missing; start on the first note the track has,
    // so that a document the editor saved (an empty measure brought to the front
    // by a removal, say) still opens with all it holds.
    for (int im = 1; !n && im <= piste->Get_NbrMesure(); ++im) {
      Cmesure* mesure = piste->Get_Mesure(im);
      for (int ip = 1; !n && ip <= mesure->Get_NbrPaquet(); ++ip) {
        CPaquet* paquet = mesure->Get_Paquet(ip);
        if (paquet->Get_NbrNote() > 0) {
          m = mesure;
          p = paquet;
          n = paquet->Get_Note(1);
        }
      }
    }
  }
  if (!n) {
    // Not a note anywhere: never leave the selection on a missing object.
    nouveau_document();
    return false;
  }
  piste_courante = piste;
  mesure_courante = m;
  paquet_courant = p;
  note_courante = n;
  note_courante->Set_Selection(true);
  affiche_duree(paquet_courant->Get_Duree());
  return true;
}

void nouveau_document() {
  tempo = 120;
  if (Form1) Form1->set_position_tempo(120);
  appliquer_intervalle_timer();
  auto piste = std::make_shared<Cpiste>(6);
  piste_1 = piste;
  Cmesure* m = piste->ajouterMesure();
  CPaquet* p = m->ajouterPaquet("N");
  for (int s = 1; s <= piste->Get_NbrCorde(); ++s) p->ajouterNote(s, "");
  reinitialiser_selection();
}

void affiche_duree(const std::string& code) {
  if (!Form1) return;
  int p = position_code(code);
  if (p == 0) return;
  Form1->set_bouton_duree(static_cast<BoutonDuree>((p - 1) / 2));
  Form1->set_pointe(p % 2 == 0);
}

std::string dossier_initial_dialogue() {
  std::error_code ec;
  if (std::filesystem::is_directory("/Demo Files/", ec)) return "/Demo Files/";
  if (!nom_fichier.empty()) {
    auto dossier = std::filesystem::path(nom_fichier).parent_path();
    if (!dossier.empty() && std::filesystem::is_directory(dossier, ec)) return dossier.string();
  }
  const char* home = std::getenv("HOME");
  return home ? home : "/";
}
