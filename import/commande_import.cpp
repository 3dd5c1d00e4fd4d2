/*
 * Builds a whole new document from a foreign file in two stages. Reading, track choice and
 * conversion work on local values only; the globals piste_1, tempo and the document's names change
 * after those have succeeded. Everything that can refuse the file during these steps must
 * therefore stay ahead of the history call.
 */
#include "import/commande_import.h"

#include <algorithm>
#include <filesystem>

#include "document/commandes.h"
#include "document/commandes_fichier.h"
#include "document/etat.h"
#include "document/historique.h"
#include "import/importation.h"
#include "platform/fenetre.h"

using namespace importation;

namespace {
// Borrowed, not owned: nothing here deletes it, so whoever installs an object must put back the
// pointer returned before that object dies.
ReponsesImport* reponses_ = nullptr;
}  // namespace

ReponsesImport* installer_reponses_import(ReponsesImport* reponses) {
  ReponsesImport* ancien = reponses_;
  reponses_ = reponses;
  return ancien;
}

std::string texte_resume(const ResultatImport& r, const PartitionSource& p) {
  std::string t = "Piste importée : " + legende_piste(p, r.indice_piste) + ", " +
                  std::to_string(r.piste->Get_NbrMesure()) + " mesure" + (r.piste->Get_NbrMesure() > 1 ? "s" : "") +
                  ", tempo " + std::to_string(r.tempo) + ".\n";
  if (r.pertes.empty()) return t + "Rien n'a été perdu.";
  t += "Ce qui n'a pas pu être gardé :";
  for (const std::string& l : r.pertes) t += "\n- " + l;
  return t;
}

bool importer_document(const std::string& nom) {
  const PartitionSource partition = lire_fichier(nom);
  const std::vector<int> possibles = pistes_importables(partition);
  if (possibles.empty()) throw ErreurImport(nom + " : aucune piste de guitare à importer");
  int indice = piste_par_defaut(partition);
  if (possibles.size() > 1 && reponses_) {
    std::vector<std::string> legendes;
    for (int i : possibles) legendes.push_back(legende_piste(partition, i));
    // The dialog speaks in positions within possibles, not in track numbers. With possibles {1, 3}
    // and default track 3, defaut is 1, and an answer of 0 means track 1.
    const int defaut = static_cast<int>(std::find(possibles.begin(), possibles.end(), indice) - possibles.begin());
    auto choix = reponses_->choisir_piste(legendes, defaut);
    // An answer out of range counts as a cancel, which keeps the lookup below within bounds.
    if (!choix || *choix < 0 || static_cast<std::size_t>(*choix) >= possibles.size()) return false;
    indice = possibles[static_cast<std::size_t>(*choix)];
  }
  ResultatImport r = convertir(partition, indice);

  // As New does, then the imported track in its place: one step of the history,
  // holding work that no file holds yet.
  historique_document_remplace("l'import du document", true);
  nouveau_document();
  // After nouveau_document, which would otherwise leave its own track here; the selection is then
  // reset against the imported one.
  piste_1 = r.piste;
  reinitialiser_selection();
  tempo = r.tempo;
  appliquer_intervalle_timer();
  if (Form1) Form1->set_position_tempo(tempo);
  // Not the source's name: Save asks for one, proposing the import's own.
  nom_fichier.clear();
  nom_propose_document = nom_cvn(nom);
  repeindre_fenetre();
  if (reponses_)
    reponses_->montrer_resume("Import de " + std::filesystem::path(nom).filename().string(),
                              texte_resume(r, partition));
  return true;
}

void commande_importer() {
  if (!Form1) return;
  OptionsDialogue o;
  o.titre = "Importer";
  o.filtre = FILTRE_IMPORT;
  o.dossier_initial = dossier_initial_dialogue();
  o.doit_exister = true;
  auto choisi = Form1->dialogue_ouvrir(o);
  if (!choisi) return;
  importer_document(*choisi);
}
