/*
 * Moves the shared selection (mesure_courante, paquet_courant, note_courante) and grows the track
 * when a forward step runs out of room. A move first turns the selected objects into 1-based
 * indices, giving up with a message when one is not found, then looks for a packet that holds a
 * note and hands it to selectionner, which changes the three pointers and the note marks together.
 * The note index is carried along, so the selection keeps its place from packet to packet. The
 * functions that append leave note_courante alone, so a move that uses them still ends in
 * selectionner.
 */
#include "editor/navigation.h"

#include <algorithm>

#include "document/etat.h"
#include "platform/fenetre.h"
#include "platform/message.h"
#include "sound/lecture.h"

namespace {

const char* const MESSAGE_NOTE = "erreur : Consulte_indice_note_selectionne n'a retourné d'indice pour la note";
const char* const MESSAGE_PAQUET = "erreur : Consulte_indice_paquet_selectionne n'a retourné d'indice pour le paquet";
const char* const MESSAGE_MESURE = "erreur : Consulte_indice_mesure_selectionne n'a retourné d'indice pour la Mesure";

// The three lookups of the selection; each shows its message when it finds nothing.
bool trouver_note(int& k) {
  // Indices count from 1, which leaves 0 free to mean "not found", also when there is no packet or
  // note to look up.
  k = paquet_courant && note_courante ? paquet_courant->Consulte_indice_note_selectionne(note_courante) : 0;
  if (k == 0) afficher_message(MESSAGE_NOTE);
  return k != 0;
}

bool trouver_paquet(int& p) {
  p = mesure_courante && paquet_courant ? mesure_courante->Consulte_indice_paquet_selectionne(paquet_courant) : 0;
  if (p == 0) afficher_message(MESSAGE_PAQUET);
  return p != 0;
}

bool trouver_mesure(int& m) {
  m = piste_courante && mesure_courante ? piste_courante->Consulte_indice_mesure_selectionne(mesure_courante) : 0;
  if (m == 0) afficher_message(MESSAGE_MESURE);
  return m != 0;
}

// A move that cannot go anywhere leaves the selection, mark included, as it was.
void remarquer() {
  if (note_courante) note_courante->Set_Selection(true);
}

// The first packet holding a note from position p of the measure, in direction sens.
CPaquet* chercher_dans_mesure(const Cmesure* mesure, int p, int sens) {
  const int n = mesure->Get_NbrPaquet();
  // Only the near end is clamped: backwards in a measure of 4 packets, MAX_PAQUETS starts at 4,
  // while forwards from 5 the loop does not run and the result is null.
  for (int q = sens > 0 ? std::max(p, 1) : std::min(p, n); q >= 1 && q <= n; q += sens) {
    CPaquet* c = mesure->Get_Paquet(q);
    if (c->Get_NbrNote() > 0) return c;
  }
  return nullptr;
}

// Common end of the moves: the target, or no move when there is none.
void aller(bool trouve, Cmesure* m, CPaquet* p, int k) {
  if (trouve) {
    selectionner(m, p, k);
  } else {
    remarquer();
  }
}

}  // namespace

Cnote* note_pour_indice(const CPaquet* paquet, int k) {
  const int n = paquet->Get_NbrNote();
  if (n == 0) return nullptr;
  return paquet->Get_Note(std::clamp(k, 1, n));
}

void selectionner(Cmesure* m, CPaquet* p, int k) {
  // The old mark goes first, while note_courante still points to the old note; when both notes are
  // the same, it ends up marked.
  if (note_courante) note_courante->Set_Selection(false);
  mesure_courante = m;
  paquet_courant = p;
  note_courante = note_pour_indice(p, k);
  if (note_courante) note_courante->Set_Selection(true);
}

bool chercher_paquet(int m, int p, int sens, Cmesure*& mesure, CPaquet*& paquet) {
  if (!piste_courante) return false;
  const int nm = piste_courante->Get_NbrMesure();
  for (; m >= 1 && m <= nm; m += sens) {
    Cmesure* candidate = piste_courante->Get_Mesure(m);
    if (CPaquet* c = chercher_dans_mesure(candidate, p, sens)) {
      mesure = candidate;
      paquet = c;
      return true;
    }
    // p counts only in the first measure searched; the following ones are entered at their near
    // end, packet 1 going forward or the last one going back.
    p = sens > 0 ? 1 : MAX_PAQUETS;
  }
  return false;
}

bool selectionner_proche(int m, int p, int sens, int k) {
  Cmesure* mesure = nullptr;
  CPaquet* paquet = nullptr;
  // The second search can reuse the same outputs because chercher_paquet writes them only on
  // success.
  if (!chercher_paquet(m, p, sens, mesure, paquet) && !chercher_paquet(m, p, -sens, mesure, paquet)) return false;
  selectionner(mesure, paquet, k);
  return true;
}

int notes_par_paquet() { return piste_courante ? std::clamp(piste_courante->Get_NbrCorde(), 1, MAX_NOTES) : 1; }

void premier_paquet() {
  int k;
  if (!trouver_note(k)) return;
  CPaquet* cible = chercher_dans_mesure(mesure_courante, 1, +1);
  aller(cible != nullptr, mesure_courante, cible, k);
}

void dernier_paquet() {
  int k;
  if (!trouver_note(k)) return;
  CPaquet* cible = chercher_dans_mesure(mesure_courante, mesure_courante->Get_NbrPaquet(), -1);
  aller(cible != nullptr, mesure_courante, cible, k);
}

void paquet_precedent() {
  int k, p, m;
  if (!trouver_note(k) || !trouver_paquet(p)) return;
  // When the earlier packets of this measure hold no note, control falls through to the measures
  // before it.
  if (p > 1) {
    if (CPaquet* cible = chercher_dans_mesure(mesure_courante, p - 1, -1)) {
      selectionner(mesure_courante, cible, k);
      return;
    }
  }
  if (!trouver_mesure(m)) return;
  Cmesure* mesure = mesure_courante;
  CPaquet* paquet = paquet_courant;
  // From the track's first packet there is nowhere to go: stay.
  if (m > 1) chercher_paquet(m - 1, MAX_PAQUETS, -1, mesure, paquet);
  // A failed search leaves both locals at the current measure and packet, so this simply selects
  // the same note again.
  selectionner(mesure, paquet, k);
}

void paquet_suivant() {
  int k, p, m;
  if (!trouver_note(k) || !trouver_paquet(p)) return;
  // The mark is cleared before a target is known, so each later exit must select or call
  // remarquer, except the end of playback, which wants no mark.
  note_courante->Set_Selection(false);
  Cmesure* mesure = mesure_courante;
  if (p < mesure->Get_NbrPaquet()) {
    if (CPaquet* cible = chercher_dans_mesure(mesure, p + 1, +1)) {
      selectionner(mesure, cible, k);
      return;
    }
  }
  if (!en_lecture && !mesure->estCorrecte() && !mesure->estDepassee()) {
    // While editing, an unfilled measure grows by one packet of the same duration.
    const bool ajoute = ajouter_paquet_en_fin();
    // By now paquet_courant is the packet just appended, so note k is chosen there; on failure
    // aller only restores the mark.
    aller(ajoute, mesure_courante, paquet_courant, k);
    return;
  }
  if (!trouver_mesure(m)) {
    remarquer();
    return;
  }
  Cmesure* mesure_cible = nullptr;
  CPaquet* paquet_cible = nullptr;
  if (chercher_paquet(m + 1, 1, +1, mesure_cible, paquet_cible)) {
    selectionner(mesure_cible, paquet_cible, k);
    return;
  }
  if (en_lecture) {
    // End of the track: playback stops on the last packet, with no note marked.
    arreter_lecture();
    return;
  }
  const bool ajoute = ajouter_mesure_en_fin();
  aller(ajoute, mesure_courante, paquet_courant, k);
}

void premiere_mesure() {
  int k;
  if (!trouver_note(k)) return;
  Cmesure* mesure = nullptr;
  CPaquet* paquet = nullptr;
  bool trouve = chercher_paquet(1, 1, +1, mesure, paquet);
  aller(trouve, mesure, paquet, k);
}

void derniere_mesure() {
  int k;
  if (!trouver_note(k)) return;
  Cmesure* mesure = nullptr;
  CPaquet* paquet = nullptr;
  bool trouve = chercher_paquet(piste_courante->Get_NbrMesure(), MAX_PAQUETS, -1, mesure, paquet);
  aller(trouve, mesure, paquet, k);
}

void mesure_precedente() {
  int k, p, m;
  if (!trouver_note(k) || !trouver_paquet(p) || !trouver_mesure(m)) return;
  Cmesure* mesure = nullptr;
  CPaquet* paquet = nullptr;
  // With no earlier measure to go to, the move falls back to the track's first packet holding a
  // note: from packet 3 of measure 1, usually packet 1.
  bool trouve = m > 1 && chercher_paquet(m - 1, MAX_PAQUETS, -1, mesure, paquet);
  if (!trouve) trouve = chercher_paquet(1, 1, +1, mesure, paquet);
  aller(trouve, mesure, paquet, k);
}

void mesure_suivante() {
  int k, p, m;
  if (!trouver_note(k) || !trouver_paquet(p) || !trouver_mesure(m)) return;
  const int n = piste_courante->Get_NbrMesure();
  Cmesure* mesure = nullptr;
  CPaquet* paquet = nullptr;
  // No measure is added: past the last one, its last packet.
  bool trouve = m < n && chercher_paquet(m + 1, 1, +1, mesure, paquet);
  if (!trouve) trouve = chercher_paquet(n, MAX_PAQUETS, -1, mesure, paquet);
  aller(trouve, mesure, paquet, k);
}

void corde_precedente() {
  int k;
  if (!trouver_note(k)) return;
  // Wraps round: with 6 notes, 1 leads to 6, and corde_suivante leads from 6 back to 1.
  selectionner(mesure_courante, paquet_courant, k > 1 ? k - 1 : paquet_courant->Get_NbrNote());
}

void corde_suivante() {
  int k;
  if (!trouver_note(k)) return;
  selectionner(mesure_courante, paquet_courant, k < paquet_courant->Get_NbrNote() ? k + 1 : 1);
}

namespace {

// Appends a packet of the current duration, one empty note per string, and makes it
// paquet_courant. note_courante is left to the caller.
bool ajouter_paquet_a(Cmesure* mesure) {
  // Read before paquet_courant is replaced below, since the new packet takes over the old one's
  // duration.
  const std::string code = paquet_courant ? paquet_courant->Get_Duree() : std::string();
  CPaquet* paquet = mesure->ajouterPaquet(code);
  if (!paquet) return false;
  paquet_courant = paquet;
  const int n = notes_par_paquet();
  for (int s = 1; s <= n; ++s) paquet->ajouterNote(s, "");
  repeindre_fenetre();
  return true;
}

}  // namespace

bool ajouter_mesure_en_fin() {
  if (!piste_courante) {
    afficher_message("Aucune piste n'a ete creee");
    return false;
  }
  Cmesure* mesure = piste_courante->ajouterMesure();
  if (!mesure) return false;
  mesure_courante = mesure;
  // paquet_courant still belongs to the former measure here, so the new measure opens with that
  // packet's duration.
  return ajouter_paquet_a(mesure);
}

bool ajouter_paquet_en_fin() {
  if (!piste_courante || !mesure_courante) {
    afficher_message("Aucune piste n'a ete creee");
    return false;
  }
  return ajouter_paquet_a(mesure_courante);
}
