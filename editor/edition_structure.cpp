// The structural edits at the selection: operations of the model classes that
// change a packet, a measure or the track and move the selection with the change.
#include <exception>
#include <utility>

#include "document/commandes.h"
#include "document/etat.h"
#include "editor/navigation.h"
#include "platform/message.h"

namespace {

const char* const MESSAGE_NOTE = "erreur : Consulte_indice_note_selectionne n'a retourné d'indice pour la note";
const char* const MESSAGE_PAQUET = "erreur : Consulte_indice_paquet_selectionne n'a retourné d'indice pour le paquet";

int indice_note_courante() {
  return paquet_courant && note_courante ? paquet_courant->Consulte_indice_note_selectionne(note_courante) : 0;
}

// A packet of the given duration with one empty note per string of the track.
std::unique_ptr<CPaquet> nouveau_paquet(const std::string& code) {
  auto paquet = std::make_unique<CPaquet>();
  paquet->Set_Duree(code);
  const int n = notes_par_paquet();
  for (int s = 1; s <= n; ++s) paquet->ajouterNote(s, "");
  return paquet;
}

}  // namespace

void CPaquet::effacerNotes() {
  const int k = Consulte_indice_note_selectionne(note_courante);
  if (k == 0) afficher_message("tr");
  for (int i = 0; i < NbrNote; ++i) {
    Cnote& note = *notes[static_cast<std::size_t>(i)];
    note.Set_Texte("");
    note.Set_Selection(false);
  }
  if (k != 0) notes[static_cast<std::size_t>(k - 1)]->Set_Selection(true);
}

void Cmesure::insererPaquet() {
  const int i = Consulte_indice_paquet_selectionne(paquet_courant);
  if (i == 0) {
    afficher_message(MESSAGE_PAQUET);
    return;
  }
  const int k = indice_note_courante();
  if (k == 0) {
    afficher_message(MESSAGE_NOTE);
    return;
  }
  if (NbrPaquet >= MAX_PAQUETS) {
    afficher_message("Cmesure.ajouterPaquet : Nbr maxi de paquet atteind");
    return;
  }
  auto nouveau = nouveau_paquet(paquet_courant->Get_Duree());
  CPaquet* p = nouveau.get();
  for (int j = NbrPaquet; j >= i; --j) {
    paquets[static_cast<std::size_t>(j)] = std::move(paquets[static_cast<std::size_t>(j - 1)]);
  }
  paquets[static_cast<std::size_t>(i - 1)] = std::move(nouveau);
  ++NbrPaquet;
  noter_modification(this);
  selectionner(this, p, k);
}

void Cmesure::supprimerPaquet(CPaquet* p) {
  const int k = indice_note_courante();
  const int i = Consulte_indice_paquet_selectionne(p);
  if (i == 0) {
    afficher_message(MESSAGE_PAQUET);
    return;
  }
  const bool etait_courant = p == paquet_courant;
  for (int j = i; j < NbrPaquet; ++j) {
    paquets[static_cast<std::size_t>(j - 1)] = std::move(paquets[static_cast<std::size_t>(j)]);
  }
  paquets[static_cast<std::size_t>(NbrPaquet - 1)].reset();
  --NbrPaquet;
  noter_modification(this);
  if (etait_courant) {
    // The old current note went with the packet: there is no mark to clear.
    paquet_courant = nullptr;
    note_courante = nullptr;
    const int m = piste_courante ? piste_courante->Consulte_indice_mesure_selectionne(this) : 0;
    bool place = false;
    if (m == 0) {
      // Not a measure of the current track: stay inside it if possible.
      if (NbrPaquet > 0) {
        selectionner(this, Get_Paquet(i <= NbrPaquet ? i : NbrPaquet), k);
        place = note_courante != nullptr;
      }
    } else if (NbrPaquet == 0) {
      // The measure's only packet: the selection goes to a neighbouring measure.
      place = selectionner_proche(m + 1, 1, +1, k) || selectionner_proche(m - 1, MAX_PAQUETS, -1, k);
    } else if (i <= NbrPaquet) {
      place = selectionner_proche(m, i, +1, k);
    } else {
      place = selectionner_proche(m, i - 1, -1, k);
    }
    if (!place) {
      // Nothing left to select in the track (it holds no note): start afresh.
      nouveau_document();
      return;
    }
  }
  if (k == 0) afficher_message(MESSAGE_NOTE);
}

void dupliquer_paquet() {
  CPaquet* source = paquet_courant;
  if (!source) return;
  const int k = indice_note_courante();
  if (!ajouter_paquet_en_fin()) return;
  CPaquet* copie = paquet_courant;
  copie->Set_Duree(source->Get_Duree());
  // A text that is not a fret (from a file) makes Set_Texte throw: the selection is
  // completed first, then the error goes on to the general handler.
  std::exception_ptr erreur;
  try {
    for (int j = 1; j <= source->Get_NbrNote(); ++j) {
      const Cnote* original = source->Get_Note(j);
      if (j <= copie->Get_NbrNote()) {
        // The string first: the pitch is then the original's, and a text that only
        // a string without pitch may hold ("9 abc" from a file) stays on that string,
        // where the reader takes it back, instead of failing on string j.
        Cnote* note = copie->Get_Note(j);
        note->Set_Corde(original->Get_Corde());
        note->Set_Texte(original->Get_Texte());
      } else {
        // A packet from a file may hold more notes than the track has strings:
        // the copy gets them too, so that it equals the original.
        copie->ajouterNote(original->Get_Corde(), original->Get_Texte());
      }
    }
  } catch (...) {
    erreur = std::current_exception();
  }
  selectionner(mesure_courante, copie, k);
  if (erreur) std::rethrow_exception(erreur);
}

void Cpiste::insererMesure(Cmesure* m) {
  const int i = Consulte_indice_mesure_selectionne(m);
  if (i == 0) {
    afficher_message("erreur : Consulte_indice_Mesure_selectionne n'a retourné d'indice pour le Mesure");
    return;
  }
  const int k = indice_note_courante();
  if (k == 0) {
    afficher_message(MESSAGE_NOTE);
    return;
  }
  if (NbrMesure >= MAX_MESURES) {
    afficher_message("Cpiste.ajouterMesure : Nbr maxi de mesure atteind");
    return;
  }
  auto nouvelle = std::make_unique<Cmesure>();
  CPaquet* p = nouvelle->ajouterPaquet("N");
  const int n = notes_par_paquet();
  for (int s = 1; s <= n; ++s) p->ajouterNote(s, "");
  Cmesure* mesure = nouvelle.get();
  for (int j = NbrMesure; j >= i; --j) {
    mesures[static_cast<std::size_t>(j)] = std::move(mesures[static_cast<std::size_t>(j - 1)]);
  }
  mesures[static_cast<std::size_t>(i - 1)] = std::move(nouvelle);
  ++NbrMesure;
  noter_modification(this);
  selectionner(mesure, p, k);
}

void Cpiste::supprimerMesure(Cmesure* m) {
  const int k = indice_note_courante();
  const int i = Consulte_indice_mesure_selectionne(m);
  if (i == 0) {
    afficher_message("erreur : Consulte_indice_mesure_selectionne n'a retourné d'indice pour la mesure");
    return;
  }
  const bool etait_courante = m == mesure_courante;
  for (int j = i; j < NbrMesure; ++j) {
    mesures[static_cast<std::size_t>(j - 1)] = std::move(mesures[static_cast<std::size_t>(j)]);
  }
  mesures[static_cast<std::size_t>(NbrMesure - 1)].reset();
  --NbrMesure;
  noter_modification(this);
  if (etait_courante) {
    // The old current measure, packet and note are gone: a repaint before the
    // selection is placed again (the tempo bar's, in nouveau_document) must not see them.
    mesure_courante = nullptr;
    paquet_courant = nullptr;
    note_courante = nullptr;
  }
  const bool courante = piste_courante.get() == this;
  if (NbrMesure == 0) {
    // Keep this track alive until we have left it: nouveau_document releases it.
    std::shared_ptr<Cpiste> garde = piste_courante;
    nouveau_document();
    return;
  }
  if (!etait_courante) return;
  const bool place =
      courante && (i <= NbrMesure ? selectionner_proche(i, 1, +1, k) : selectionner_proche(i - 1, MAX_PAQUETS, -1, k));
  if (!place) {
    // No note left to select (only measures without packets remain): start afresh.
    std::shared_ptr<Cpiste> garde = piste_courante;
    nouveau_document();
    return;
  }
  if (k == 0) afficher_message(MESSAGE_NOTE);
}
